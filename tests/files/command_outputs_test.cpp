// What the commands write, tried as a careless user would: onto their own inputs,
// two runs into one folder, onto another file system, stopped by any signal, with
// names as long as a file system takes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/command_fixture.h"

namespace fs = std::filesystem;

namespace {

// Runs the panelhost program on files laid out in a test's own folder, then checks its exit
// status, its messages and what is left on disk. The parameterized suites describe a case as a
// struct: its setUp or command line is turned into arguments, the state of the folder is taken,
// the command runs, and the state is compared again. That order matters, since a state taken too
// early would miss the files the case itself makes. The last suite forks the program directly
// instead, so that it can send it signals.
std::string scenario(int heading, int seconds) {
    return "[[legs]]\nkind = \"straight\"\nseconds = " + std::to_string(seconds) +
           "\n[start]\nlatitude = 50\nheading = " + std::to_string(heading) + "\nspeed = 300\n";
}

// Follows symbolic links, as stat does, and gives 0 for a path that cannot be looked up. A file
// replaced by renaming another over it has a new number even when the bytes are equal, which
// comparing the text would not show.
ino_t inode(const fs::path& p) {
    struct stat s {};
    return ::stat(p.c_str(), &s) == 0 ? s.st_ino : 0;
}

// Lists one level, subfolders by name alone. Names that start with a dot are included, so a
// leftover temporary or lock file makes a comparison with the expected set fail. The set also
// makes the order in which the folder is read irrelevant.
std::set<std::string> names(const fs::path& folder) {
    std::set<std::string> found;
    for (const auto& e : fs::directory_iterator(folder)) found.insert(e.path().filename().string());
    return found;
}

// A command whose output is one of its inputs, reached by its own name or another.
struct OntoInput {
    // Becomes the end of the test's name, so it must be unique in the suite and made of letters,
    // digits and underscores, as GoogleTest requires.
    const char* name;
    // Lays the files out in the folder; returns the command's arguments.
    std::function<std::string(const fs::path& dir)> setUp;
    const char* input;  // the input that must stay as it was, in the folder
    const char* error;  // after "panelhost: error: "
};

class OutputsOntoInputs : public CommandFixture, public testing::WithParamInterface<OntoInput> {};

// What the commands write, beside other runs and onto other file systems.
struct CommandOutputs : CommandFixture {};

// Refused before anything is read or written: the input stays the very same file.
TEST_P(OutputsOntoInputs, AreRefusedAndTheInputStays) {
    // The input does not exist until setUp has run, so its text and inode are read after this and
    // before the command.
    const std::string args = GetParam().setUp(dir);
    const fs::path input = dir / GetParam().input;
    const std::string before = slurp(input);
    const ino_t was = inode(input);
    const CommandResult r = panelhost(args);
    EXPECT_EQ(r.status, 1) << r.err;
    // The expected text begins with a file name, so joining it to the folder as a path gives the
    // full message. Searching backwards from position 0 can match at the start alone, which makes
    // this a prefix check: the text ends at the opening parenthesis and what follows there is left
    // open.
    EXPECT_EQ(r.err.rfind("panelhost: error: " + (dir / GetParam().error).string(), 0), 0u) << r.err;
    EXPECT_EQ(slurp(input), before);
    EXPECT_EQ(inode(input), was);
    // Searches subfolders too, since an output such as a frame goes below the folder named on the
    // command line. The whole path is searched, so the test's own folder must not have either word
    // in its name.
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        EXPECT_EQ(e.path().string().find("partial"), std::string::npos) << e.path();
        EXPECT_EQ(e.path().string().find(".lock"), std::string::npos) << e.path();
    }
}

const std::string kFlight = "tick,mag_heading\n1,90\n2,91\n";

// The case names the module as an output, so it works on a copy: should the refusal fail, the
// built module that other tests load is not overwritten.
std::string copyModule(const fs::path& dir) {
    fs::copy_file(GAUGE_MODULE_PATH, dir / "module.so");
    return (dir / "module.so").string();
}

// A 2 x 2 bitmap file, 24 bits a pixel, all grey.
std::string tinyBitmap() {
    // The two headers take 14 + 40 = 54 bytes. A row of two pixels is 2 x 3 = 6 bytes, padded to a
    // multiple of four, so 8; two rows make the other 16.
    std::string b(54 + 16, '\0');
    // Stores a number low byte first, as the bitmap format wants whatever the machine's own order:
    // the file size 70 becomes 46 00 00 00 in hexadecimal.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, uint32_t(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, 2);
    put32(22, 2);
    // The plane count and the bits a pixel are 16-bit fields. Both values fit the low byte, and
    // the high byte is already zero from the fill above.
    b[26] = 1;
    b[28] = 24;
    for (size_t i = 54; i < b.size(); ++i) b[i] = char(0x80);
    return b;
}

// Makes the folders on the way, so a case can name out/p.cfg directly. The stream is a temporary
// that closes at the end of its statement, so the file is complete before a command reads it.
void put(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputsOntoInputs,
    testing::Values(
        OntoInput{"ReplayTraceOntoItsFlight",
                  [](const fs::path& d) {
                      put(d / "f.csv", kFlight);
                      return "replay " + (d / "f.csv").string() + " --trace " + (d / "f.csv").string();
                  },
                  "f.csv", "f.csv: the output would replace the flight it is made from ("},
        OntoInput{"ReplayTraceThroughALinkToItsFlight",
                  [](const fs::path& d) {
                      put(d / "f.csv", kFlight);
                      // The relative target is resolved from the link's own folder. The two
                      // arguments now differ as text, so the clash shows only once the link is
                      // followed.
                      fs::create_symlink("f.csv", d / "link.csv");
                      return "replay " + (d / "f.csv").string() + " --trace " + (d / "link.csv").string();
                  },
                  "f.csv", "link.csv: the output would replace the flight it is made from ("},
        OntoInput{"ReplayTraceOntoAHardLinkOfItsFlight",
                  [](const fs::path& d) {
                      put(d / "f.csv", kFlight);
                      // A hard link has nothing to follow: both names are equal entries for one
                      // file, so resolving paths would not reveal the clash and the identity of
                      // the file itself has to be compared.
                      fs::create_hard_link(d / "f.csv", d / "same.csv");
                      return "replay " + (d / "f.csv").string() + " --trace " + (d / "same.csv").string();
                  },
                  "f.csv", "same.csv: the output would replace the flight it is made from ("},
        OntoInput{"ReplayTraceOntoItsModule",
                  [](const fs::path& d) {
                      put(d / "f.csv", kFlight);
                      const std::string module = copyModule(d);
                      return "replay " + (d / "f.csv").string() + " --module " + module + " --trace " + module;
                  },
                  "module.so", "module.so: the output would replace the module it is made from ("},
        OntoInput{"SnapshotOntoItsPanelFile",
                  [](const fs::path& d) {
                      put(d / "p.cfg", "[Window00]\ngauge00=remote_compass!DMK, 0, 0, 200\n");
                      return "snapshot --panel " + (d / "p.cfg").string() + " --out " + (d / "p.cfg").string();
                  },
                  "p.cfg", "p.cfg: the output would replace the panel file it is made from ("},
        OntoInput{"SnapshotOntoTheBackgroundItsPanelNames",
                  [](const fs::path& d) {
                      put(d / "bg.bmp", tinyBitmap());
                      // The bitmap appears nowhere among the arguments. The command has to read
                      // the panel file to learn of this input before it can tell that the output
                      // would replace it.
                      put(d / "p.cfg", "[Window00]\nfile=bg.bmp\nsize_mm=400,400\ngauge00=remote_compass!DMK, 0, 0, 200\n");
                      return "snapshot --panel " + (d / "p.cfg").string() + " --out " + (d / "bg.bmp").string();
                  },
                  "bg.bmp", "bg.bmp: the output would replace the background bitmap it is made from ("},
        OntoInput{"RenderTraceOntoTheBackgroundItsPanelNames",
                  [](const fs::path& d) {
                      put(d / "f.csv", kFlight);
                      put(d / "out" / "bg.bmp", tinyBitmap());
                      // The user names just a folder here, and trace.csv is a name that render
                      // chooses itself. Linking it to the bitmap beforehand shows that the files a
                      // command derives from --out are checked as well.
                      fs::create_hard_link(d / "out" / "bg.bmp", d / "out" / "trace.csv");
                      put(d / "out" / "p.cfg", "[Window00]\nfile=bg.bmp\nsize_mm=400,400\ngauge00=remote_compass!DMK, 0, 0, 200\n");
                      return "render " + (d / "f.csv").string() + " --panel " + (d / "out" / "p.cfg").string() +
                             " --out " + (d / "out").string();
                  },
                  "out/bg.bmp", "out/trace.csv: the output would replace the background bitmap it is made from ("},
        OntoInput{"RenderTraceOntoItsFlight",
                  [](const fs::path& d) {
                      put(d / "out" / "f.csv", kFlight);
                      fs::create_hard_link(d / "out" / "f.csv", d / "out" / "trace.csv");
                      return "render " + (d / "out" / "f.csv").string() + " --out " + (d / "out").string();
                  },
                  "out/f.csv", "out/trace.csv: the output would replace the flight it is made from ("},
        OntoInput{"FlyInputsOntoItsScenario",
                  [](const fs::path& d) {
                      put(d / "s.toml", scenario(10, 5));
                      fs::create_directories(d / "out");
                      fs::create_symlink(d / "s.toml", d / "out" / "inputs.csv");
                      return "fly " + (d / "s.toml").string() + " --out " + (d / "out").string();
                  },
                  "s.toml", "out/inputs.csv: the output would replace the scenario it is made from ("},
        OntoInput{"FlyFrameOntoItsPanelFile",
                  [](const fs::path& d) {
                      put(d / "s.toml", scenario(10, 5));
                      put(d / "p.cfg", "[Window00]\ngauge00=remote_compass!DMK, 0, 0, 200\n");
                      fs::create_directories(d / "out" / "frames");
                      // Frames are numbered 18 to the second, as the names in the mount point test
                      // show, so 36 falls two seconds into this five-second scenario. The clash is
                      // with a single file in a subfolder, and the whole run must still be
                      // refused.
                      fs::create_hard_link(d / "p.cfg", d / "out" / "frames" / "frame_000036.png");
                      return "fly " + (d / "s.toml").string() + " --panel " + (d / "p.cfg").string() +
                             " --out " + (d / "out").string();
                  },
                  "p.cfg",
                  "out/frames/frame_000036.png: the output would replace the panel file it is made from ("}),
    [](const auto& param) { return std::string(param.param.name); });

// A link standing where one of fly's files goes keeps pointing where it did, and the
// file it names stays: the run stops naming it.
TEST_F(CommandOutputs, FlyStopsAtALinkWhereItsTraceGoes) {
    const fs::path s = write("s.toml", scenario(10, 5));
    const fs::path out = dir / "out";
    ASSERT_EQ(panelhost("fly " + s.string() + " --out " + out.string()).status, 0);
    write("kept.csv", "the user's trace");
    // The first run left a regular file of this name, and a symbolic link cannot be made where
    // something already stands.
    fs::remove(out / "trace.csv");
    fs::create_symlink(dir / "kept.csv", out / "trace.csv");
    const std::string flight = slurp(out / "flight.csv");
    // The heading goes from 10 to 20 so that a second flight would differ from the first. With the
    // same scenario, a flight.csv that had been rewritten would look untouched.
    write("s.toml", scenario(20, 5));
    const CommandResult r = panelhost("fly " + s.string() + " --out " + out.string());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "panelhost: error: " + (out / "trace.csv").string() +
                         ": a symbolic link stands where the file goes; move it away and run again\n");
    // Reads the target stored in the link without following it, so a link replaced by a regular
    // file would be noticed here.
    EXPECT_EQ(fs::read_symlink(out / "trace.csv"), dir / "kept.csv");
    EXPECT_EQ(slurp(dir / "kept.csv"), "the user's trace");
    EXPECT_EQ(slurp(out / "flight.csv"), flight) << "the earlier flight stays whole";
}

// Two flights of different scenarios into one folder at once: the second waits for
// the first, and the folder holds all the files of one of them.
TEST_F(CommandOutputs, OfFlightsSideBySideNeverMix) {
    const fs::path a = write("a.toml", scenario(10, 400));
    const fs::path b = write("b.toml", scenario(200, 400));
    const std::string options = " --frames --frame-seconds 20";
    // Each scenario is first flown alone into its own folder. These two results are what the
    // shared folder is compared with, file by file.
    ASSERT_EQ(panelhost("fly " + a.string() + " --out " + (dir / "a").string() + options).status, 0);
    ASSERT_EQ(panelhost("fly " + b.string() + " --out " + (dir / "b").string() + options).status, 0);
    const char* files[] = {"flight.csv", "inputs.csv", "trace.csv", "data.js", "frames/frame_000360.png"};
    const fs::path shared = dir / "shared";
    bool waited = false;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const std::string fly = std::string(PANELHOST_PATH) + " fly ";
        // Both runs start in the background of one shell. Waiting for each by job number passes on
        // its exit status, so the line gives 0 when both succeed; a single wait without numbers
        // would hide a failure. The line is put between single quotes below, so the paths must
        // contain none.
        const std::string both = fly + a.string() + " --out " + shared.string() + options + " >/dev/null 2>" +
                                 (dir / "a.err").string() + " & " + fly + b.string() + " --out " +
                                 shared.string() + options + " >/dev/null 2>" + (dir / "b.err").string() +
                                 " & wait %1 && wait %2";
        ASSERT_EQ(std::system(("sh -c '" + both + "'").c_str()), 0) << slurp(dir / "a.err") << slurp(dir / "b.err");
        // Either run may get the folder first, so the message is looked for in both error files.
        // An attempt in which the runs happen not to overlap proves nothing about waiting, hence
        // several attempts of which one has to show it.
        waited = waited || (slurp(dir / "a.err") + slurp(dir / "b.err")).find("waiting for it to end") != std::string::npos;
        // flight.csv decides which run finished last, and the other files must then come from that
        // same run. If it matches neither, b is assumed and the comparison of flight.csv itself
        // fails.
        const fs::path one = slurp(shared / "flight.csv") == slurp(dir / "a" / "flight.csv") ? "a" : "b";
        for (const char* file : files) EXPECT_EQ(slurp(shared / file), slurp(dir / one / file)) << file;
        // The complete listing shows that no lock file or temporary stays beside the shared
        // folder. The last two names are where the fixture keeps a command's output.
        EXPECT_EQ(names(dir), (std::set<std::string>{"a", "b", "a.toml", "b.toml", "shared", "a.err", "b.err",
                                                      "stdout", "stderr"}));
    }
    EXPECT_TRUE(waited) << "the runs overlapped at least once";
}

// A place an option names for output that cannot take it: refused with what stands in
// the way, before the flight (nothing said of one, no folder of output made), and
// nothing left where it was named.
struct UnfitPlace {
    const char* name;
    // Lays the folder out; returns the command's arguments.
    std::function<std::string(const fs::path& dir, const std::string& flight, const std::string& scenario)> setUp;
    const char* error;  // after "panelhost: error: ", @ for the test's folder
};

class UnfitPlaces : public CommandFixture, public testing::WithParamInterface<UnfitPlace> {};

TEST_P(UnfitPlaces, AreRefusedBeforeTheFlight) {
    const fs::path flight = write("f.csv", kFlight);
    const fs::path s = write("s.toml", scenario(10, 5));
    std::string args = GetParam().setUp(dir, flight.string(), s.string());
    // A flight that got as far as flying would stop at its first leg with that instead.
    if (args.starts_with("fly ")) args += " --max-updates 1";
    // Taken after setUp, so that the case's own files and links count as already there, and before
    // the command, so that anything it makes shows as a difference.
    const std::set<std::string> before = names(dir);
    const CommandResult r = panelhost(args);
    EXPECT_EQ(r.status, 1) << r.err;
    std::string said = "panelhost: error: " + std::string(GetParam().error);
    // The mark can occur more than once: the message for a looping link names the requested folder
    // and then the link itself.
    for (size_t at = said.find('@'); at != std::string::npos; at = said.find('@', at + 1)) {
        said.replace(at, 1, dir.string());
    }
    // Compares no more than the expected length, because some cases end at an opening parenthesis
    // and leave the system's reason open.
    EXPECT_EQ(r.err.substr(0, said.size()), said) << r.err;
    EXPECT_EQ(r.err.find("update"), std::string::npos) << "flown first: " << r.err;
    EXPECT_EQ(r.out, "");
    std::set<std::string> after = names(dir);
    // The fixture's output files appear with the first command, which runs after the earlier
    // listing was taken, so they are removed before comparing.
    after.erase("stdout");
    after.erase("stderr");
    EXPECT_EQ(after, before);
}

std::string at(const fs::path& d, const char* name) { return (d / name).string(); }

INSTANTIATE_TEST_SUITE_P(
    Cases, UnfitPlaces,
    testing::Values(
        UnfitPlace{"RecordingsThatAreAFile",
                   [](const fs::path& d, const std::string& f, const std::string&) {
                       put(d / "file", "x");
                       return "replay " + f + " --recordings " + at(d, "file");
                   },
                   "@/file: not a folder"},
        UnfitPlace{"RecordingsThatAreADevice",
                   [](const fs::path&, const std::string&, const std::string& s) {
                       return "fly " + s + " --recordings /dev/null";
                   },
                   "/dev/null: not a folder"},
        UnfitPlace{"RecordingsThroughADanglingLink",
                   [](const fs::path& d, const std::string& f, const std::string&) {
                       // The target is not created, so the link exists as an entry while following
                       // it finds nothing.
                       fs::create_symlink(d / "nowhere", d / "dangling");
                       // The pictures folder is a fit place given beside an unfit one. It must not
                       // be made either, which the comparison of names in the test checks.
                       return "render " + f + " --out " + at(d, "pictures") + " --recordings " + at(d, "dangling");
                   },
                   "@/dangling: a symbolic link to nothing, not a folder"},
        UnfitPlace{"RecordingsInsideAFile",
                   [](const fs::path& d, const std::string&, const std::string& s) {
                       put(d / "file", "x");
                       return "fly " + s + " --out " + at(d, "out") + " --recordings " + at(d, "file/rec");
                   },
                   "@/file/rec: cannot make the folder (Not a directory)"},
        UnfitPlace{"RecordingsBehindALinkThatLoops",
                   [](const fs::path& d, const std::string& f, const std::string&) {
                       // The link points at itself, so any path through it fails to resolve,
                       // however often it is followed.
                       fs::create_symlink(d / "loop", d / "loop");
                       return "replay " + f + " --recordings " + at(d, "loop/rec");
                   },
                   "@/loop/rec: cannot make the folder (the symbolic link @/loop loops)"},
        UnfitPlace{"RecordingsInAFolderNothingCanBeWrittenInto",
                   [](const fs::path&, const std::string&, const std::string& s) {
                       // The kernel's /proc takes no new files even from root. A folder closed by
                       // permission bits would not stop a test run as root.
                       return "fly " + s + " --recordings /proc";
                   },
                   "/proc: cannot write into the folder ("},
        UnfitPlace{"OutThroughALinkThatLoops",
                   [](const fs::path& d, const std::string&, const std::string& s) {
                       fs::create_symlink(d / "loop", d / "loop");
                       return "fly " + s + " --out " + at(d, "loop/out");
                   },
                   "@/loop/out: cannot make the folder (the symbolic link @/loop loops)"},
        UnfitPlace{"OutThroughADanglingLink",
                   [](const fs::path& d, const std::string&, const std::string& s) {
                       fs::create_symlink(d / "nowhere", d / "dangling");
                       return "fly " + s + " --out " + at(d, "dangling");
                   },
                   "@/dangling: a symbolic link to nothing, not a folder"},
        UnfitPlace{"OutThatIsAFile",
                   [](const fs::path& d, const std::string&, const std::string& s) {
                       put(d / "file", "x");
                       return "fly " + s + " --out " + at(d, "file");
                   },
                   "@/file: not a folder"},
        UnfitPlace{"OutInAFolderNothingCanBeWrittenInto",
                   [](const fs::path&, const std::string&, const std::string& s) {
                       // The lock is named after the output folder and lies beside it, as a dot,
                       // the name and .lock, so it is the parent folder that has to be writable.
                       return "fly " + s + " --out /proc/out";
                   },
                   "/proc/out: cannot make its lock file /proc/.out.lock ("},
        UnfitPlace{"ALivePageInAFolderNothingCanBeWrittenInto",
                   [](const fs::path&, const std::string&, const std::string& s) {
                       return "live " + s + " --out /proc/page";
                   },
                   "/proc/page: cannot make its lock file /proc/.page.lock ("},
        UnfitPlace{"TraceInAFolderThatIsNotThere",
                   [](const fs::path& d, const std::string& f, const std::string&) {
                       return "replay " + f + " --trace " + at(d, "none/trace.csv");
                   },
                   "@/none/trace.csv: cannot write the trace (No such file or directory)"},
        UnfitPlace{"PictureInAFolderThatIsNotThere",
                   [](const fs::path& d, const std::string&, const std::string&) {
                       return "snapshot --out " + at(d, "none/p.png");
                   },
                   "@/none/p.png: cannot write the picture (No such file or directory)"}),
    [](const auto& param) { return std::string(param.param.name); });

// One command's output folder given to another: refused, the folder as it was, where the
// second would replace a file of the first's; both whole where it replaces none.
struct IntoAnothersFolder {
    const char* name;
    const char* first;   // the command that made the folder; FLIGHT, SCENARIO and OUT stand for
    const char* second;  // the test's files and the folder
    const char* refused;  // "COMMAND, whose FILE this SECOND would replace"; empty: both whole
};

class IntoAnotherCommandsFolder : public CommandFixture, public testing::WithParamInterface<IntoAnothersFolder> {
protected:
    // Writes the input files again at each call, with the same text and outside the output folder,
    // so calling it for the second command does not disturb the listing taken after the first.
    std::string args(std::string line) {
        const std::pair<const char*, std::string> names[] = {
            {"FLIGHT", write("f.csv", kFlight).string()},
            {"SCENARIO", write("s.toml", scenario(10, 5)).string()},
            {"OUT", (dir / "out").string()}};
        for (const auto& [word, value] : names) {
            // Goes on searching behind the inserted value, so a path that happens to contain the
            // word it replaced is not expanded again.
            for (size_t at = line.find(word); at != std::string::npos; at = line.find(word, at + value.size())) {
                line.replace(at, std::string_view(word).size(), value);
            }
        }
        return line;
    }
    // Keys are paths relative to the output folder, subfolders included, and values are whole
    // contents. Comparing two such maps therefore shows a file added, removed or changed.
    std::map<std::string, std::string> files() {
        std::map<std::string, std::string> found;
        for (const auto& e : fs::recursive_directory_iterator(dir / "out")) {
            if (e.is_regular_file()) found[e.path().lexically_relative(dir / "out").string()] = slurp(e.path());
        }
        return found;
    }
};

TEST_P(IntoAnotherCommandsFolder, IsRefusedOrKeepsBothWhole) {
    const IntoAnothersFolder& c = GetParam();
    const bool live = std::string_view(c.first).starts_with("live") || std::string_view(c.second).starts_with("live");
    if (live && !REPORT_HAS_PLAYER) GTEST_SKIP() << "live writes its page with the WebAssembly build's module";
    ASSERT_EQ(panelhost(args(c.first)).status, 0) << slurp(dir / "stderr");
    const std::map<std::string, std::string> before = files();
    const CommandResult r = panelhost(args(c.second));
    const std::map<std::string, std::string> after = files();
    // An empty text selects the other outcome: the second command succeeds and may add files of
    // its own.
    if (*c.refused != '\0') {
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "panelhost: error: " + (dir / "out").string() + ": holds the output of panelhost " +
                             c.refused + "; write it elsewhere, or remove that first\n");
        EXPECT_EQ(after, before);
        return;
    }
    EXPECT_EQ(r.status, 0) << r.err;
    for (const auto& [file, text] : before) {
        // Stops the test here when a file is gone, since at() below would throw for a missing key.
        ASSERT_TRUE(after.contains(file)) << file;
        EXPECT_EQ(after.at(file), text) << file << " of the first was replaced";
    }
}

// What counts is the files and not which commands meet: render into a live page is accepted while
// it writes pictures, but refused with --report, because then it would write an index.html as
// well.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntoAnotherCommandsFolder,
    testing::Values(
        IntoAnothersFolder{"LiveIntoAFlightsReport", "fly SCENARIO --out OUT", "live --out OUT",
                           "fly, whose index.html this live would replace"},
        IntoAnothersFolder{"FlyIntoALivePage", "live --out OUT", "fly SCENARIO --out OUT",
                           "live, whose index.html this fly would replace"},
        IntoAnothersFolder{"RenderIntoAFlightsReport", "fly SCENARIO --out OUT", "render FLIGHT --out OUT",
                           "fly, whose trace.csv this render would replace"},
        IntoAnothersFolder{"FlyIntoPictures", "render FLIGHT --out OUT", "fly SCENARIO --out OUT",
                           "render, whose trace.csv this fly would replace"},
        IntoAnothersFolder{"AReportIntoALivePage", "live --out OUT", "render FLIGHT --report --out OUT",
                           "live, whose index.html this render would replace"},
        IntoAnothersFolder{"ThePreviewBesideAFlightsReport", "fly SCENARIO --out OUT", "live --preview --out OUT", ""},
        IntoAnothersFolder{"PicturesBesideALivePage", "live --out OUT", "render FLIGHT --out OUT", ""}),
    [](const auto& param) { return std::string(param.param.name); });

// Names as long as a file system takes: the temporaries beside them fit too.
TEST_F(CommandOutputs, TakeNamesOf254Bytes) {
    const fs::path flight = write("f.csv", kFlight);
    // 250 + 4 = 254 bytes, one below the usual limit of 255. A temporary named by adding a dot in
    // front and a suffix behind would be too long, so the name has to be shortened for it.
    const fs::path trace = dir / std::string(250, 't').append(".csv");
    CommandResult r = panelhost("replay " + flight.string() + " --trace " + trace.string());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(trace));
    const fs::path folder = dir / std::string(254, 'r');
    r = panelhost("render " + flight.string() + " --out " + folder.string());
    EXPECT_EQ(r.status, 0) << r.err;
    // The flight has two rows, with ticks 1 and 2, and each gives one picture numbered by its
    // tick.
    EXPECT_EQ(names(folder), (std::set<std::string>{"trace.csv", "panel_000001.png", "panel_000002.png"}));
    EXPECT_EQ(names(dir), (std::set<std::string>{"f.csv", trace.filename().string(), folder.filename().string(),
                                                  "stdout", "stderr"}));
}

// fly onto a file system of its own (a tmpfs, as a volume or a USB disk is): onto the
// empty mount point, over an earlier flight there, through a link to it.
TEST_F(CommandOutputs, OfFlyGoOntoAMountPointOrThroughALinkIntoIt) {
    // A folder cannot be renamed over a mount point, nor can a rename cross file systems, so
    // output prepared beside the disk could not simply be moved into place.
    const fs::path disk = dir / "disk";
    fs::create_directories(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=8m") != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << ")";
    }
    // Unmounts however the test is left, including by a failed assertion that returns early.
    // Without it the mount would stay behind and keep the test's folder from being removed.
    // Detaching works even while something still uses the disk.
    const struct Unmount {
        const fs::path& disk;
        ~Unmount() { ::umount2(disk.c_str(), MNT_DETACH); }
    } unmount{disk};
    const fs::path s = write("s.toml", scenario(10, 3));
    fs::create_directory_symlink(disk, dir / "link");
    struct Run {
        fs::path out;
        const char* frameSeconds;
        std::set<std::string> frames;
    };
    // At 18 updates a second, three seconds end at update 54: a frame each second gives 0, 18, 36
    // and 54, every two seconds 0 and 36, every three 0 and 54. The runs share one disk, so the
    // second must also clear away frames 18 and 54 of the first.
    const Run runs[] = {
        {disk, "1", {"frame_000000.png", "frame_000018.png", "frame_000036.png", "frame_000054.png"}},
        {disk, "2", {"frame_000000.png", "frame_000036.png"}},
        {dir / "link", "3", {"frame_000000.png", "frame_000054.png"}},
    };
    std::ofstream(disk / "notes.txt") << "the user's";
    for (const Run& run : runs) {
        SCOPED_TRACE(run.out.string() + " every " + run.frameSeconds);
        // The heading becomes 11, 12 and 13 in turn, so a file left over from the run before would
        // differ from the reference.
        write("s.toml", scenario(10 + std::stoi(run.frameSeconds), 3));
        const CommandResult r = panelhost("fly " + s.string() + " --out " + run.out.string() +
                                          " --frames --frame-seconds " + run.frameSeconds + " --max-frames 10");
        EXPECT_EQ(r.status, 0) << r.err;
        ASSERT_TRUE(fs::is_directory(disk / "frames"));
        EXPECT_EQ(names(disk / "frames"), run.frames);
        // The same scenario flown into an ordinary folder is the reference for this run. It is
        // removed after the comparison so that the next one starts afresh.
        const CommandResult alone = panelhost("fly " + s.string() + " --out " + (dir / "alone").string() +
                                              " --frames --frame-seconds " + run.frameSeconds);
        ASSERT_EQ(alone.status, 0) << alone.err;
        for (const char* file : {"flight.csv", "inputs.csv", "trace.csv", "data.js"}) {
            EXPECT_EQ(slurp(disk / file), slurp(dir / "alone" / file)) << file;
        }
        fs::remove_all(dir / "alone");
        EXPECT_EQ(slurp(disk / "notes.txt"), "the user's");
        std::set<std::string> written{"data.js",    "flight.csv", "frames",    "index.html",        "inputs.csv",
                                      "notes.txt",  "report.css", "report.js", "trace.csv",         "uPlot.iife.min.js",
                                      "uPlot.min.css"};
        if (REPORT_HAS_PLAYER) written.insert("live.js");  // the built live.wasm and its scripts
        EXPECT_EQ(names(disk), written);
    }
}

// A command stopped by any signal but SIGKILL while it waits for more of its flight:
// it ends as the signal ends it, and nothing of its own is left.
struct Stop {
    const char* command;  // "replay" or "render"
    int signal;
};

class StoppedCommands : public CommandFixture, public testing::WithParamInterface<Stop> {};

TEST_P(StoppedCommands, LeaveNoTemporary) {
    const fs::path flight = dir / "flight.fifo";
    // A FIFO lets the test hold the command in the middle of its input: it gets two rows and then
    // has to wait, because the writing end stays open.
    ASSERT_EQ(mkfifo(flight.c_str(), 0600), 0);
    const std::string command = GetParam().command;
    const fs::path out = dir / "out";
    const pid_t child = fork();
    if (child == 0) {
        const char* option = command == "replay" ? "--trace" : "--out";
        // Replaces the child without a shell between, so the child's process number is the
        // command's own. The signal then reaches it directly, and the number can be used to find
        // its temporary.
        execl(PANELHOST_PATH, PANELHOST_PATH, command.c_str(), flight.c_str(), option, out.c_str(),
              static_cast<char*>(nullptr));
        // Reached when the program cannot be started; leaves at once, without running the exit
        // handlers the child inherited from the test.
        _exit(127);
    }
    // Blocks until the command opens the FIFO for reading. It is closed after the command has
    // ended, since closing it earlier would end the flight and let the command finish normally.
    const int feed = open(flight.c_str(), O_WRONLY);
    ASSERT_GE(feed, 0);
    const std::string rows = "tick,mag_heading\n1,90\n2,90\n";
    ASSERT_EQ(::write(feed, rows.data(), rows.size()), ssize_t(rows.size()));
    const fs::path partial = dir / (".out.partial-" + std::to_string(child));
    // Waits up to 2000 x 5 ms = 10 seconds for the temporary to appear. A signal sent before that
    // would find nothing to clean up, and the test would prove nothing.
    for (int i = 0; i < 2000 && !fs::exists(partial); ++i) usleep(5000);
    EXPECT_TRUE(fs::exists(partial));
    usleep(50000);
    kill(child, GetParam().signal);
    int status = 0;
    waitpid(child, &status, 0);
    close(feed);
    // The command must really die of the signal. Catching it, cleaning up and then exiting with a
    // status of its own would not pass, as a shell or a parent process could not tell that it was
    // interrupted.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam().signal) << status;
    // The fixture did not run this command, so its output files are absent and the FIFO alone may
    // remain.
    EXPECT_EQ(names(dir), (std::set<std::string>{"flight.fifo"}));
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedCommands,
                         testing::Values(Stop{"replay", SIGHUP}, Stop{"replay", SIGTERM}, Stop{"replay", SIGINT},
                                         Stop{"replay", SIGPIPE}, Stop{"render", SIGHUP},
                                         Stop{"render", SIGPIPE}),
                         [](const auto& param) {
                             // Gives the signal's short name without SIG, as in replay_HUP, which
                             // keeps the cases of one command apart.
                             return std::string(param.param.command) + "_" + sigabbrev_np(param.param.signal);
                         });

}  // namespace
