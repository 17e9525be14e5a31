// A folder of output published into a folder that already holds things: the user's
// files stay the very same files, the earlier run's output goes, nothing is left beside.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/errors.h"
#include "host/files/files.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void put(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

ino_t inode(const fs::path& p) {
    struct stat s {};
    EXPECT_EQ(::lstat(p.c_str(), &s), 0) << p;
    return s.st_ino;
}

// Everything under the folder, by relative path: a file's text, "->TARGET" for a
// link, "/" for a folder, "|" for a FIFO.
std::map<std::string, std::string> tree(const fs::path& root) {
    std::map<std::string, std::string> found;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string relative = it->path().lexically_relative(root).string();
        if (it->is_symlink()) {
            found[relative] = "->" + fs::read_symlink(it->path()).string();
        } else if (it->is_directory()) {
            found[relative] = "/";
        } else if (it->is_fifo()) {
            found[relative] = "|";
        } else {
            found[relative] = slurp(it->path());
        }
    }
    return found;
}

// The fly command's rule: numbered frames in frames/ are its own.
bool isEarlierFrame(const fs::path& p) {
    const std::string name = p.filename().string();
    return p.parent_path() == "frames" && name.starts_with("frame_") && name.ends_with(".png");
}

struct OutputFolders : testing::Test {
    fs::path dir = fs::temp_directory_path() /
                   ("output-folder-test-" + std::to_string(getpid()) + "-" +
                    testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path out = dir / "report";

    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The earlier run's report with the user's things among it.
    void earlierReport() {
        put(out / "index.html", "earlier page");
        put(out / "frames" / "frame_000000.png", "earlier frame 0");
        put(out / "frames" / "frame_000036.png", "earlier frame 36");
        put(out / "frames" / "photo_000001.png", "the user's photo");
        put(out / "frames" / "album" / "frame_000001.png", "the user's, in a folder of theirs");
        put(out / "notes.txt", "the user's notes");
        put(out / "frame_000002.png", "the user's, outside frames/");
        fs::create_directories(out / "empty");
        fs::create_symlink("notes.txt", out / "notes.link");
        ASSERT_EQ(::mkfifo((out / "pipe").c_str(), 0600), 0);
        fs::permissions(out / "frames" / "album", fs::perms(0750));
    }

    // This run's report: a new page and one frame.
    void write(OutputFolder& folder) {
        put(folder.path() / "index.html", "new page");
        put(folder.path() / "frames" / "frame_000000.png", "new frame 0");
    }

    std::set<std::string> beside() {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
        return names;
    }
};

TEST_F(OutputFolders, ReplaceTheirOwnFilesAndEarlierOutputAndKeepTheUsersAsTheyWere) {
    earlierReport();
    const ino_t notes = inode(out / "notes.txt");
    const ino_t photo = inode(out / "frames" / "photo_000001.png");
    {
        OutputFolder folder(out, isEarlierFrame);
        write(folder);
        folder.commit();
    }
    EXPECT_EQ(tree(out), (std::map<std::string, std::string>{
                             {"index.html", "new page"},
                             {"frames", "/"},
                             {"frames/frame_000000.png", "new frame 0"},
                             {"frames/photo_000001.png", "the user's photo"},
                             {"frames/album", "/"},
                             {"frames/album/frame_000001.png", "the user's, in a folder of theirs"},
                             {"notes.txt", "the user's notes"},
                             {"frame_000002.png", "the user's, outside frames/"},
                             {"empty", "/"},
                             {"notes.link", "->notes.txt"},
                             {"pipe", "|"},
                         }));
    EXPECT_EQ(inode(out / "notes.txt"), notes) << "the user's file itself, not a copy";
    EXPECT_EQ(inode(out / "frames" / "photo_000001.png"), photo);
    EXPECT_EQ(fs::status(out / "frames" / "album").permissions(), fs::perms(0750));
    EXPECT_EQ(beside(), (std::set<std::string>{"report"})) << "nothing left beside the folder";
}

// A link to the folder keeps pointing at it; the folder it names is the one written.
TEST_F(OutputFolders, WrittenThroughALinkToTheFolder) {
    const fs::path real = dir / "elsewhere";
    put(real / "notes.txt", "the user's notes");
    put(real / "frames" / "frame_000036.png", "earlier frame 36");
    fs::create_directory_symlink(real, out);
    {
        OutputFolder folder(out, isEarlierFrame);
        write(folder);
        folder.commit();
    }
    EXPECT_EQ(fs::read_symlink(out), real);
    EXPECT_EQ(tree(real), (std::map<std::string, std::string>{
                              {"index.html", "new page"},
                              {"frames", "/"},
                              {"frames/frame_000000.png", "new frame 0"},
                              {"notes.txt", "the user's notes"},
                          }));
    EXPECT_EQ(beside(), (std::set<std::string>{"report", "elsewhere"}));
}

// A folder of ours that is a link to a folder elsewhere cannot be exchanged whole with
// the rest: the files go in one by one, through the link.
TEST_F(OutputFolders, WrittenThroughALinkedFolderOfTheirsFileByFile) {
    const fs::path frames = dir / "frames-on-another-disk";
    put(frames / "frame_000036.png", "earlier frame 36");
    put(frames / "photo_000001.png", "the user's photo");
    put(out / "index.html", "earlier page");
    fs::create_directory_symlink(frames, out / "frames");
    {
        OutputFolder folder(out, isEarlierFrame);
        write(folder);
        folder.commit();
    }
    EXPECT_EQ(fs::read_symlink(out / "frames"), frames);
    EXPECT_EQ(tree(frames), (std::map<std::string, std::string>{
                                {"frame_000000.png", "new frame 0"},
                                {"photo_000001.png", "the user's photo"},
                            }));
    EXPECT_EQ(slurp(out / "index.html"), "new page");
    EXPECT_EQ(beside(), (std::set<std::string>{"report", "frames-on-another-disk"}));
}

// Written into the working folder (--out .), the files go in one by one: the working
// folder stays where it is, the very same folder, not one removed under the caller.
TEST_F(OutputFolders, WrittenIntoTheWorkingFolderFileByFile) {
    earlierReport();
    const ino_t folder = inode(out);
    const fs::path before = fs::current_path();
    fs::current_path(out);
    {
        OutputFolder written(".", isEarlierFrame);
        write(written);
        written.commit();
    }
    EXPECT_EQ(inode("."), folder);
    fs::current_path(before);
    EXPECT_EQ(inode(out), folder);
    EXPECT_EQ(slurp(out / "index.html"), "new page");
    EXPECT_EQ(slurp(out / "notes.txt"), "the user's notes");
    EXPECT_FALSE(fs::exists(out / "frames" / "frame_000036.png"));
    EXPECT_EQ(slurp(out / "frames" / "photo_000001.png"), "the user's photo");
    EXPECT_EQ(beside(), (std::set<std::string>{"report"}));
}

// Something of the user's where output goes stops the move before anything is moved.
TEST_F(OutputFolders, StopBeforeMovingAnythingWhereTheUsersThingsStandInTheWay) {
    earlierReport();
    fs::remove_all(out / "frames");
    put(out / "frames", "a file of the user's named frames");
    const auto before = tree(out);
    {
        OutputFolder folder(out, isEarlierFrame);
        write(folder);
        try {
            folder.commit();
            ADD_FAILURE() << "committed";
        } catch (const InputError& e) {
            EXPECT_EQ(std::string(e.what()),
                      (out / "frames").string() + ": a file stands where the folder goes; move it away and run again");
        }
    }
    EXPECT_EQ(tree(out), before);
    EXPECT_EQ(beside(), (std::set<std::string>{"report"}));
}

// Written through a link standing where one of its files goes, the link would either
// be replaced by a file or have its file changed apart from the folder's: it is an
// error naming the link, and nothing moves.
TEST_F(OutputFolders, StopWhereALinkStandsWhereAFileGoes) {
    earlierReport();
    put(dir / "kept.html", "the user's page elsewhere");
    fs::create_symlink(dir / "kept.html", out / "index.html.link");
    fs::remove(out / "index.html");
    fs::create_symlink(dir / "kept.html", out / "index.html");
    const auto before = tree(out);
    {
        OutputFolder folder(out, isEarlierFrame);
        write(folder);
        try {
            folder.commit();
            ADD_FAILURE() << "committed";
        } catch (const InputError& e) {
            EXPECT_EQ(std::string(e.what()), (out / "index.html").string() +
                                                 ": a symbolic link stands where the file goes; move it "
                                                 "away and run again");
        }
    }
    EXPECT_EQ(tree(out), before);
    EXPECT_EQ(slurp(dir / "kept.html"), "the user's page elsewhere");
    EXPECT_EQ(beside(), (std::set<std::string>{"report", "kept.html"}));
}

// Names as long as a file system takes (255 bytes): the temporaries beside them are
// named within that length too, and stay apart for names alike in their first bytes.
TEST_F(OutputFolders, TakeNamesAsLongAsTheFileSystemTakes) {
    std::string accented;
    for (int i = 0; i < 127; ++i) accented += "\xc3\xa9";  // 254 bytes of "é"
    for (const std::string& name : {std::string(254, 'a'), std::string(255, 'b'), accented}) {
        SCOPED_TRACE(name.size());
        const fs::path file = dir / name;
        writeFileAtomically(file, "the trace", [](std::ostream& o) { o << "trace"; });
        EXPECT_EQ(slurp(file), "trace");
        fs::remove(file);
        for (int run = 0; run < 2; ++run) {
            OutputFolder folder(file, isEarlierFrame);
            put(folder.path() / "index.html", "page " + std::to_string(run));
            EXPECT_LE(folder.path().filename().string().size(), 255u);
            folder.commit();
        }
        EXPECT_EQ(tree(file), (std::map<std::string, std::string>{{"index.html", "page 1"}}));
        EXPECT_EQ(beside(), (std::set<std::string>{name}));
        fs::remove_all(file);
    }
}

// A second run into a destination waits while the first holds it, then writes its own
// whole: the two never mix.
TEST_F(OutputFolders, TakeTurnsIntoOneDestination) {
    earlierReport();
    const fs::path second = dir / "second.log";
    pid_t child = -1;
    {
        OutputFolder first(out, isEarlierFrame);
        put(first.path() / "index.html", "first page");
        child = fork();
        if (child == 0) {
            const int log = ::open(second.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(log, 2);
            {
                OutputFolder folder(out, isEarlierFrame);
                put(dir / "second.started", "");
                put(folder.path() / "index.html", "second page");
                folder.commit();
            }
            _exit(0);
        }
        for (int i = 0; i < 400 && slurp(second).empty(); ++i) usleep(5000);
        EXPECT_EQ(slurp(second), "panelhost: " + out.string() + ": another run is writing it; waiting for it to end\n");
        EXPECT_FALSE(fs::exists(dir / "second.started"));
        first.commit();
        EXPECT_EQ(slurp(out / "index.html"), "first page");
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(slurp(out / "index.html"), "second page");
    EXPECT_EQ(slurp(out / "notes.txt"), "the user's notes");
    EXPECT_EQ(beside(), (std::set<std::string>{"report", "second.log", "second.started"}))
        << "no lock file left";
}

// A file system of its own, mounted in the test: a small tmpfs.
struct MountedFolders : OutputFolders {
    fs::path disk = dir / "disk";

    void SetUp() override {
        OutputFolders::SetUp();
        fs::create_directories(disk);
        if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0) {
            GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << ")";
        }
        mounts.push_back(disk);
    }
    void TearDown() override {
        for (auto it = mounts.rbegin(); it != mounts.rend(); ++it) ::umount2(it->c_str(), MNT_DETACH);
        OutputFolders::TearDown();
    }
    std::vector<fs::path> mounts;

    // The disk mounted at FOLDER too: a folder of another file system inside.
    void mountAlso(const fs::path& folder) {
        fs::create_directories(folder);
        ASSERT_EQ(::mount(disk.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
        mounts.push_back(folder);
    }

    // Published into DESTINATION (reaching where `written` is), over an earlier report
    // laid out by `before` in `written`.
    void publish(const fs::path& destination) {
        OutputFolder folder(destination, isEarlierFrame);
        write(folder);
        folder.commit();
    }
};

// What a run finds, where it is told to write, and where the files land.
struct MountCase {
    const char* name;
    std::function<fs::path(MountedFolders&)> setUp;  // returns the destination given
    fs::path written;  // relative to the test's folder: where the report is
};

class MountedDestinations : public MountedFolders, public testing::WithParamInterface<MountCase> {};

// Whatever was there before, the report lands whole on the mount's own file system,
// the user's files with it, and nothing is left beside or inside.
TEST_P(MountedDestinations, GetTheNewReportWholeAndKeepTheUsersFiles) {
    const fs::path destination = GetParam().setUp(*this);
    const fs::path report = dir / GetParam().written;
    const bool earlier = fs::exists(report / "index.html");
    publish(destination);
    std::map<std::string, std::string> expected{
        {"index.html", "new page"}, {"frames", "/"}, {"frames/frame_000000.png", "new frame 0"}};
    if (earlier) {
        expected["notes.txt"] = "the user's notes";
        expected["frames/photo_000001.png"] = "the user's photo";
    }
    EXPECT_EQ(tree(report), expected);
    EXPECT_EQ(beside(), (std::set<std::string>{"disk", "report"}) ) << "nothing beside the destination";
}

void earlierOn(const fs::path& report) {
    put(report / "index.html", "earlier page");
    put(report / "notes.txt", "the user's notes");
    put(report / "frames" / "frame_000036.png", "earlier frame 36");
    put(report / "frames" / "photo_000001.png", "the user's photo");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MountedDestinations,
    testing::Values(
        MountCase{"EmptyMountPoint",
                  [](MountedFolders& m) {
                      fs::create_symlink("disk", m.out);  // only to name it beside
                      return m.disk;
                  },
                  "disk"},
        MountCase{"MountPointWithAnEarlierReport",
                  [](MountedFolders& m) {
                      earlierOn(m.disk);
                      fs::create_symlink("disk", m.out);
                      return m.disk;
                  },
                  "disk"},
        MountCase{"LinkToTheMountPoint",
                  [](MountedFolders& m) {
                      earlierOn(m.disk);
                      fs::create_directory_symlink(m.disk, m.out);
                      return m.out;
                  },
                  "disk"},
        MountCase{"LinkIntoTheOtherDisk",
                  [](MountedFolders& m) {
                      earlierOn(m.disk / "report");
                      fs::create_directory_symlink(m.disk / "report", m.out);
                      return m.out;
                  },
                  "disk/report"},
        MountCase{"FramesOnTheOtherDisk",
                  [](MountedFolders& m) {
                      put(m.out / "index.html", "earlier page");
                      put(m.out / "notes.txt", "the user's notes");
                      put(m.disk / "frame_000036.png", "earlier frame 36");
                      put(m.disk / "photo_000001.png", "the user's photo");
                      m.mountAlso(m.out / "frames");
                      return m.out;
                  },
                  "report"}),
    [](const auto& param) { return std::string(param.param.name); });

// A mount point too full for the new report keeps the earlier one whole, or stays
// empty: no folder of ours is left there.
TEST_F(MountedFolders, TooFullKeepTheEarlierReportWholeOrStayEmpty) {
    for (const bool earlier : {true, false}) {
        SCOPED_TRACE(earlier ? "over an earlier report" : "empty");
        if (earlier) earlierOn(disk);
        const auto before = tree(disk);
        try {
            OutputFolder folder(disk, isEarlierFrame);
            write(folder);
            writeFileAtomically(folder.path() / "trace.csv", "the trace",
                                [](std::ostream& o) { o << std::string(1 << 20, 'x'); });
            folder.commit();
            ADD_FAILURE() << "written";
        } catch (const InputError& e) {
            EXPECT_NE(std::string(e.what()).find("cannot write the trace (No space left on device)"),
                      std::string::npos)
                << e.what();
        }
        EXPECT_EQ(tree(disk), before);
        for (const auto& e : fs::directory_iterator(disk)) fs::remove_all(e.path());
    }
}

// A folder of ours on another file system too full for this run's files: they are
// all copied there before any is moved in, so the earlier report stays whole.
TEST_F(MountedFolders, OfOursTooFullKeepTheEarlierReportWhole) {
    put(out / "index.html", "earlier page");
    put(disk / "frame_000036.png", "earlier frame 36");
    mountAlso(out / "frames");
    const auto before = tree(out);
    try {
        OutputFolder folder(out, isEarlierFrame);
        put(folder.path() / "index.html", "new page");
        put(folder.path() / "frames" / "frame_000000.png", std::string(1 << 19, 'x'));
        folder.commit();
        ADD_FAILURE() << "committed";
    } catch (const InputError& e) {
        EXPECT_EQ(std::string(e.what()), (out / "frames" / "frame_000000.png").string() +
                                             ": cannot write it (No space left on device)");
    }
    EXPECT_EQ(tree(out), before) << "no copy left beside the frames";
    EXPECT_EQ(beside(), (std::set<std::string>{"disk", "report"}));
}

}  // namespace
