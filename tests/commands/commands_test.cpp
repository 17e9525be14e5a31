// The render and snapshot commands as a user runs them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "host/flight/flight.h"
#include "host/paint/draw_ops_json.h"
#include "host/render/cairo_handles.h"
#include "support/command_fixture.h"

namespace fs = std::filesystem;

namespace {

struct PngSize {
    int width = 0, height = 0;
    bool operator==(const PngSize&) const = default;
};

PngSize pngSize(const fs::path& p) {
    Surface s(cairo_image_surface_create_from_png(p.c_str()));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return {};
    return {cairo_image_surface_get_width(s.get()), cairo_image_surface_get_height(s.get())};
}

struct Commands : CommandFixture {
    CommandResult run(const std::string& args) { return panelhost(args); }

    std::set<std::string> files(const fs::path& folder) {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
        return names;
    }
};

TEST_F(Commands, RenderWritesAPictureEveryNUpdatesAndTheReplaysTrace) {
    const fs::path out = dir / "pictures";
    const CommandResult r = run("render " SAMPLE_FLIGHT_PATH " --out " + out.string() + " --every 400");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "4 pictures and the trace of 1620 updates written to " + out.string() + "\n");
    EXPECT_EQ(files(out), (std::set<std::string>{"panel_000400.png", "panel_000800.png",
                                                 "panel_001200.png", "panel_001600.png",
                                                 "trace.csv"}));
    EXPECT_EQ(pngSize(out / "panel_000800.png"), (PngSize{743, 390}));
    ASSERT_EQ(run("replay " SAMPLE_FLIGHT_PATH " --trace " + (dir / "replayed.csv").string()).status, 0);
    EXPECT_EQ(slurp(out / "trace.csv"), slurp(dir / "replayed.csv"));
}

// With --report, the render writes its flight's record and the report of it beside
// the pictures, which are the report's frames at the flight's served time.
TEST_F(Commands, RenderWithReportWritesTheFlightRecordAndItsReportBesideThePictures) {
    const fs::path out = dir / "replayed";
    const CommandResult r = run("render " SAMPLE_FLIGHT_PATH " --out " + out.string() + " --every 400 --report");
    ASSERT_EQ(r.status, 0) << r.err;
    // A host built without the WebAssembly build says first why its page shows the pictures.
    const std::string writtenTo = "4 pictures and the trace of 1620 updates, with the report, written to " + out.string() + "\n";
    if (REPORT_HAS_PLAYER) {
        EXPECT_EQ(r.err, writtenTo);
    } else {
        const size_t said = r.err.find("live.wasm: missing");
        EXPECT_TRUE(said != std::string::npos && r.err.ends_with(writtenTo) && said < r.err.size() - writtenTo.size())
            << r.err;
    }
    EXPECT_EQ(r.out, "report: " + fs::absolute(out / "index.html").string() + "\n");
    // Its player, live.js, replays the recording itself on the module built for WebAssembly.
    std::set<std::string> written{"panel_000400.png", "panel_000800.png", "panel_001200.png", "panel_001600.png",
                                  "trace.csv", "flight.csv", "index.html", "data.js", "report.js", "report.css",
                                  "uPlot.iife.min.js", "uPlot.min.css"};
    if (REPORT_HAS_PLAYER) written.insert("live.js");
    EXPECT_EQ(files(out), written);
    ASSERT_EQ(run("replay " SAMPLE_FLIGHT_PATH " --trace " + (dir / "replayed.csv").string()).status, 0);
    EXPECT_EQ(slurp(out / "trace.csv"), slurp(dir / "replayed.csv"));

    const std::string script = slurp(out / "data.js");
    const std::string prefix = "window.REPORT = ";
    ASSERT_EQ(script.rfind(prefix, 0), 0u);
    const nlohmann::json data = nlohmann::json::parse(script.substr(prefix.size(), script.size() - prefix.size() - 2));
    EXPECT_EQ(data["title"], "sample");
    EXPECT_EQ(data["file"], "sample.csv");
    EXPECT_EQ(data["updates"], 1620);
    EXPECT_TRUE(data["updatesPerSecond"].is_null() && data["variation"].is_null()) << "a recording has neither";
    if (REPORT_HAS_PLAYER) {
        EXPECT_EQ(data["live"]["recording"], base64(slurp(SAMPLE_FLIGHT_PATH))) << "the recording as read";
        EXPECT_EQ(data["live"]["recordingName"], base64("sample.csv"));
    }
    const Flight flight = readFlight(SAMPLE_FLIGHT_PATH);
    ASSERT_EQ(data["frames"].size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
        const size_t update = 400 * (k + 1);
        EXPECT_EQ(data["frames"][k]["src"], "panel_" + std::string(update < 1000 ? "000" : "00") +
                                                std::to_string(update) + ".png");
        EXPECT_EQ(data["frames"][k]["t"], flight.rows[update - 1].values[1]) << "the time served";
    }

    // The sync key's presses are the flight's clicks on it, one a row.
    std::ifstream csv(out / "flight.csv");
    std::string line;
    std::getline(csv, line);
    ASSERT_EQ(line.substr(line.rfind(',') + 1), "sync_pressed");
    int rows = 0, pressed = 0;
    while (std::getline(csv, line)) {
        ++rows;
        pressed += line.back() == '1';
    }
    EXPECT_EQ(rows, 1620);
    int clicks = 0;
    for (const FlightRow& row : flight.rows) {
        clicks += std::any_of(row.events.begin(), row.events.end(),
                              [](const FlightEvent& e) { return e.gauge == "DGMK_SoglKey"; });
    }
    EXPECT_EQ(pressed, clicks);
    EXPECT_GT(clicks, 0);
}

TEST_F(Commands, RenderPastItsReportsLimitWritesNothing) {
    const fs::path flight = write("short.csv", "tick\n1\n2\n\n3\n4\n");
    const fs::path out = dir / "replayed";
    CommandResult r = run("render " + flight.string() + " --out " + out.string() + " --report --max-updates 2");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "panelhost: error: " + flight.string() +
                         ":5: this row would pass 2 updates in the report (--max-updates raises the limit)\n");
    EXPECT_EQ(files(dir), (std::set<std::string>{"short.csv", "stdout", "stderr"}));
    r = run("render " + flight.string() + " --out " + out.string() + " --report --max-updates 4");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(out / "index.html"));
}

TEST_F(Commands, RenderTakesThePanelFilesLayout) {
    const fs::path panel = write("panel.cfg", "[Window00]\ngauge00=remote_compass!DGMK, 0, 0, 200\n");
    const fs::path flight = write("short.csv", "tick,mag_heading\n1,90\n2,90\n3,90\n");
    const CommandResult r = run("render " + flight.string() + " --out " + dir.string() + " --every 2 --panel " +
                         panel.string() + " --lighting night");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(files(dir).count("panel_000002.png"), 1u);
    EXPECT_EQ(files(dir).count("panel_000001.png"), 0u);
    EXPECT_EQ(pngSize(dir / "panel_000002.png"), (PngSize{220, 220}));
}

// A font the machine lacks is drawn in the platform's default face, and said so once
// in the run, not once a picture; a platform font drawn in its metric twin is not said.
TEST_F(Commands, AFontTheMachineLacksIsSaidOnceARun) {
    const fs::path panel = write("panel.cfg", "[Window00]\ngauge00=remote_compass!DMK, 0, 0\n"
                                              "gauge01=string_styles!Strings, 310, 0\n");
    const fs::path flight = write("short.csv", "tick,mag_heading\n1,90\n2,90\n3,90\n");
    const CommandResult r = run("render " + flight.string() + " --out " + (dir / "pictures").string() +
                                " --panel " + panel.string() + " --gauges " STRING_STYLES_DIR);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(files(dir / "pictures").size(), 4u) << "three pictures and the trace";
    const std::string note = "font \"Quartz\" is not on this machine: drawn in Liberation Sans Regular\n";
    size_t said = 0;
    for (size_t at = r.err.find(note); at != std::string::npos; at = r.err.find(note, at + 1)) ++said;
    EXPECT_EQ(said, 1u) << r.err;
    EXPECT_EQ(r.err.find("Courier New"), std::string::npos) << r.err;
}

// Into a folder that holds other things: an earlier render's pictures go, the user's
// files stay, whatever their names.
TEST_F(Commands, RenderReplacesOnlyItsOwnEarlierPictures) {
    const fs::path flight = write("short.csv", "tick,mag_heading\n1,90\n2,90\n3,90\n4,90\n");
    const fs::path out = dir / "pictures";
    fs::create_directories(out / "panel_000003.png.d");
    for (const char* mine : {"photo.jpg", "panel_notes.png", "panel_1.png"}) {
        std::ofstream(out / mine) << "the user's";
    }
    ASSERT_EQ(run("render " + flight.string() + " --out " + out.string()).status, 0);
    const CommandResult r = run("render " + flight.string() + " --out " + out.string() + " --every 2");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(files(out), (std::set<std::string>{"panel_000002.png", "panel_000004.png", "trace.csv",
                                                 "photo.jpg", "panel_notes.png", "panel_1.png",
                                                 "panel_000003.png.d"}));
    EXPECT_EQ(slurp(out / "photo.jpg"), "the user's");
    EXPECT_EQ(files(dir).size(), 4u) << "nothing left beside the folder";
}

// Which files of a folder a render takes for an earlier render's pictures: the panel's
// numbered pictures at the top of the folder, and nothing else whatever its name.
TEST_F(Commands, RenderTellsItsEarlierPicturesByTheirWholeName) {
    struct Name {
        const char* path;
        bool ours;
    };
    const Name names[] = {
        {"panel_000001.png", true},      {"panel_000003.png", true},
        {"panel_1234567.png", true},     {"chart_000001.png", false},
        {"frame_000001.png", false},     {"xpanel_000001.png", false},
        {"Panel_000001.png", false},     {"panel_00001.png", false},
        {"panel_000001.jpg", false},     {"panel_000001.png.bak", false},
        {"panel_00000a.png", false},     {"sub/panel_000001.png", false},
    };
    const fs::path flight = write("short.csv", "tick,mag_heading\n1,90\n2,90\n3,90\n4,90\n");
    const fs::path out = dir / "pictures";
    for (const Name& n : names) {
        fs::create_directories((out / n.path).parent_path());
        std::ofstream(out / n.path) << "earlier";
    }
    const CommandResult r = run("render " + flight.string() + " --out " + out.string() + " --every 2");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const Name& n : names) {
        EXPECT_EQ(fs::exists(out / n.path), !n.ours) << n.path;
        if (!n.ours) {
            EXPECT_EQ(slurp(out / n.path), "earlier") << n.path;
        }
    }
    EXPECT_NE(slurp(out / "panel_000002.png"), "") << "this run's own";
}

// Where a folder of the user's stands in the way of the trace, the render stops with a
// clear message and writes nothing at all.
TEST_F(Commands, RenderThatCannotFinishLeavesNothing) {
    const fs::path flight = write("short.csv", "tick,mag_heading\n1,90\n2,90\n");
    const fs::path out = dir / "pictures";
    fs::create_directories(out / "trace.csv");
    const CommandResult r = run("render " + flight.string() + " --out " + out.string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find((out / "trace.csv").string() + ": a folder stands where the file goes"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(files(out), (std::set<std::string>{"trace.csv"}));
    EXPECT_EQ(files(dir), (std::set<std::string>{"pictures", "short.csv", "stdout", "stderr"}));

    // The disk full at the first picture, as a limit on the size of files makes it.
    fs::remove_all(out);
    const std::string limited = "sh -c 'trap \"\" XFSZ; ulimit -f 40; exec " PANELHOST_PATH
                                " render " + flight.string() + " --out " + out.string() + "' 2>" +
                                (dir / "err").string();
    const int status = std::system(limited.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_NE(slurp(dir / "err").find("cannot write the picture (File too large)"), std::string::npos)
        << slurp(dir / "err");
    EXPECT_EQ(files(dir), (std::set<std::string>{"short.csv", "err", "stdout", "stderr"}));
}

// Stopped by SIGTERM halfway, while it waits for more of the flight from a pipe: what
// it had drawn goes with it.
TEST_F(Commands, InterruptedRenderLeavesNothing) {
    const fs::path flight = dir / "flight.fifo";
    ASSERT_EQ(mkfifo(flight.c_str(), 0600), 0);
    const fs::path out = dir / "pictures";
    const pid_t child = fork();
    if (child == 0) {
        execl(PANELHOST_PATH, PANELHOST_PATH, "render", flight.c_str(), "--out", out.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    const int feed = open(flight.c_str(), O_WRONLY);  // waits for the render to open it
    ASSERT_GE(feed, 0);
    const std::string rows = "tick,mag_heading\n1,90\n2,90\n";
    ASSERT_EQ(::write(feed, rows.data(), rows.size()), ssize_t(rows.size()));
    const fs::path drawn = dir / (".pictures.partial-" + std::to_string(child)) / "panel_000002.png";
    for (int i = 0; i < 2000 && !fs::exists(drawn); ++i) usleep(5000);
    EXPECT_TRUE(fs::exists(drawn)) << "the render draws as it reads";
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    close(feed);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(files(dir), (std::set<std::string>{"flight.fifo"}));
}

// A render killed outright (SIGKILL) leaves its folder in the making behind; the next
// into the same destination takes it away, while one of a running process stays.
TEST_F(Commands, RenderClearsWhatAKilledRunLeft) {
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    const fs::path killed = dir / (".pictures.partial-" + std::to_string(gone));
    const fs::path running = dir / (".pictures.partial-" + std::to_string(getpid()));
    fs::create_directories(killed);
    fs::create_directories(running);
    std::ofstream(killed / "panel_000001.png") << "half";
    const fs::path flight = write("short.csv", "tick\n1\n");
    const CommandResult r = run("render " + flight.string() + " --out " + (dir / "pictures").string());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_TRUE(fs::exists(running));
}

TEST_F(Commands, RenderPastItsPictureLimitWritesNothing) {
    const fs::path flight = write("short.csv", "tick\n1\n2\n\n3\n4\n");
    const fs::path out = dir / "pictures";
    CommandResult r = run("render " + flight.string() + " --out " + out.string() + " --max-pictures 2");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "panelhost: error: " + flight.string() +
                         ":5: this row's picture would pass 2 pictures (--max-pictures raises "
                         "the limit, --every spaces them)\n");
    EXPECT_EQ(files(dir), (std::set<std::string>{"short.csv", "stdout", "stderr"}));
    r = run("render " + flight.string() + " --out " + out.string() + " --max-pictures 2 --every 2");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(files(out).size(), 3u);
}

// A gauge line the host cannot read is left out, said, and the rest drawn; when it was
// the only one, or its section is the one asked for, nothing is written.
TEST_F(Commands, BadPanelLineCostsOnlyWhatItDescribes) {
    const fs::path panel = write("panel.cfg", "[Window00]\r\ngauge00=remote_compass!DMK, 0, 0\r\n"
                                              "gauge01=remote_compass!DGMK, x, 0\r\n"
                                              "[Window01]\r\nsize_mm=10,10,10\r\ngauge00=remote_compass!DMK, 0, 0\r\n");
    const fs::path png = dir / "s.png";
    const CommandResult drawn = run("snapshot --out " + png.string() + " --panel " + panel.string());
    EXPECT_EQ(drawn.status, 0) << drawn.err;
    EXPECT_NE(drawn.err.find(panel.string() + ":3:30: x \"x\" is not a whole number of pixels: the gauge line is "
                                              "left out\n"),
              std::string::npos)
        << drawn.err;
    EXPECT_NE(drawn.err.find(panel.string() + ":5:9: 3 fields where the form is size_mm=W[, H]: [Window01] is left out\n"),
              std::string::npos)
        << drawn.err;
    EXPECT_EQ(pngSize(png).width, 300 + 20) << "the DMK alone, and the margin beside it";
    fs::remove(png);

    const fs::path only = write("only.cfg", "gauge00=remote_compass!DGMK, x, 0\n");
    for (const std::string& args : {"snapshot --out " + png.string() + " --panel " + only.string(),
                                    "snapshot --out " + png.string() + " --panel " + panel.string() + " --window Window01"}) {
        SCOPED_TRACE(args);
        const CommandResult r = run(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("panelhost: error: "), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(png));
    }
}

// Each gauge line is in range, but together they would make a picture of gigabytes:
// refused before anything is drawn, naming the line that makes it so.
TEST_F(Commands, PictureTooLargeIsRefusedByItsLine) {
    const fs::path panel = write("panel.cfg", "gauge00=remote_compass!DMK, 0, 0\n"
                                              "gauge01=remote_compass!DGMK, 16000, 16000, 300\n");
    const fs::path png = dir / "s.png";
    write("s.png", "the user's picture");
    for (const std::string& args : {"snapshot --out " + png.string(),
                                    "render " SAMPLE_FLIGHT_PATH " --out " + (dir / "o").string()}) {
        SCOPED_TRACE(args);
        const CommandResult r = run(args + " --panel " + panel.string());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "panelhost: error: " + panel.string() +
                             ":2:24: gauge DGMK makes the picture 16320 by 16320 pixels, more "
                             "than 25 million\n");
    }
    EXPECT_EQ(slurp(png), "the user's picture");
    EXPECT_FALSE(fs::exists(dir / "o"));

    // A section's own size is held to the same limit, named by its header's line.
    const fs::path sized = write("sized.cfg", "[Window00]\nsize_mm=16000,16000\n"
                                              "gauge00=remote_compass!DMK, 0, 0\n");
    const CommandResult r = run("snapshot --out " + png.string() + " --panel " + sized.string());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "panelhost: error: " + sized.string() +
                         ":1:1: [Window00]: its size from size_mm makes the picture 16000 by 16000 "
                         "pixels, more than 25 million\n");
    EXPECT_EQ(slurp(png), "the user's picture");
}

TEST_F(Commands, OptionsOutOfRangeAreRefused) {
    const std::string render = "render " SAMPLE_FLIGHT_PATH " --out " + (dir / "o").string();
    for (const std::string& args : {render + " --every 0", render + " --lighting dusk",
                                    "snapshot --out " + (dir / "s.png").string() + " --lighting noon"}) {
        SCOPED_TRACE(args);
        const CommandResult r = run(args);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find(args.find("every") != std::string::npos ? "--every" : "--lighting"),
                  std::string::npos)
            << r.err;
    }
    EXPECT_FALSE(fs::exists(dir / "o"));
    EXPECT_FALSE(fs::exists(dir / "s.png"));
}

// What a person reads when the command line is wrong: the option, what it takes, the
// nearest known word; never the library's internals.
TEST_F(Commands, CommandLineMistakesAreToldPlainly) {
    const std::string render = "render " SAMPLE_FLIGHT_PATH " --out " + (dir / "o").string();
    const std::pair<std::string, std::string> cases[] = {
        {render + " --every 0", "--every: must be a whole number of updates, 1 or more, not 0"},
        {render + " --every 2.5", "--every: must be a whole number of updates, 1 or more, not 2.5"},
        {render + " --lighting dusk", "--lighting: must be day or night, not dusk"},
        {render + " --report --max-updates 0", "--max-updates: must be a whole number of updates, 1 or more, not 0"},
        {render + " --max-updates 3", "--max-updates requires --report"},
        {"fly --max-updates -3", "--max-updates: must be a whole number of updates, 1 or more, not -3"},
        {"fly --frames --max-frames 0", "--max-frames: must be a whole number of frames, 1 or more, not 0"},
        {"rendr x --out y", "panelhost: unknown command rendr; did you mean render? (commands: "
                            "replay, fly, render, snapshot, panel, live)"},
        {"replay x --trcae t", "panelhost replay: unknown option --trcae; did you mean --trace?"},
        {"replay x --x87-precision 32", "--x87-precision: must be 24, 53 or 64 bits, not 32"},
        {render + " --evry 3", "panelhost render: unknown option --evry; did you mean --every?"},
        {"replay", "panelhost: error: FLIGHT is required (panelhost replay --help lists the options)"},
        {"render " SAMPLE_FLIGHT_PATH, "panelhost: error: --out is required"},
        {"replay x y", "panelhost: error: "},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(args);
        const CommandResult r = run(args);
        EXPECT_EQ(r.status, 2) << "a usage error";
        EXPECT_EQ(r.err.rfind("panelhost", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("17976931348623157"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("->"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(dir / "o"));
    const CommandResult version = run("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("panelhost ", 0), 0u) << version.out;
    // Counts in the messages agree with their nouns.
    const fs::path one = write("one.csv", "tick\n1\n");
    const CommandResult single = run("render " + one.string() + " --out " + (dir / "o").string());
    EXPECT_EQ(single.err, "1 picture and the trace of 1 update written to " + (dir / "o").string() + "\n");
}

// A picture that cannot be written is an error with its reason; what stood at the
// destination before stays as it was.
TEST_F(Commands, SnapshotThatCannotBeWrittenIsAnErrorWithItsReason) {
    fs::create_directory(dir / "folder");
    const std::pair<fs::path, std::string> cases[] = {
        {"/dev/full", "/dev/full: cannot write the picture (No space left on device)"},
        {dir / "folder", (dir / "folder").string() + ": a folder, not a file"},
        {dir / "none" / "s.png", (dir / "none" / "s.png").string() + ": cannot write the picture (No such file or directory)"},
    };
    for (const auto& [target, message] : cases) {
        SCOPED_TRACE(target);
        const CommandResult r = run("snapshot --out " + target.string());
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    }
    EXPECT_TRUE(fs::is_character_file(fs::symlink_status("/dev/full")));
    EXPECT_TRUE(fs::is_empty(dir / "folder"));

    // The disk full halfway through the picture, as a limit on the size of files makes
    // it: the picture that was there stays, and nothing is left beside it.
    const fs::path png = write("s.png", "the user's picture");
    const std::string limited = "sh -c 'trap \"\" XFSZ; ulimit -f 40; exec " PANELHOST_PATH
                                " snapshot --out " + png.string() + "' 2>" + (dir / "err").string();
    const int status = std::system(limited.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_NE(slurp(dir / "err").find(png.string() + ": cannot write the picture (File too large)"),
              std::string::npos)
        << slurp(dir / "err");
    EXPECT_EQ(slurp(png), "the user's picture");
    EXPECT_EQ(files(dir), (std::set<std::string>{"folder", "s.png", "err", "stdout", "stderr"}));
}

// One picture of the window as the simulator shows it after the level flight; with
// --compare, the window at load above it, each under its caption.
TEST_F(Commands, SnapshotDrawsThePanelOnceOrTwiceToCompareByDayOrNight) {
    const fs::path day = dir / "day.png", night = dir / "night.png";
    ASSERT_EQ(run("snapshot --out " + day.string()).status, 0);
    ASSERT_EQ(run("snapshot --out " + night.string() + " --lighting night").status, 0);
    EXPECT_EQ(pngSize(day), (PngSize{743, 390}));
    EXPECT_EQ(pngSize(night), pngSize(day));
    EXPECT_NE(slurp(day), slurp(night));
    const fs::path pair = dir / "pair.png";
    ASSERT_EQ(run("snapshot --compare --out " + pair.string()).status, 0);
    EXPECT_EQ(pngSize(pair), (PngSize{743, 2 * (30 + 390)}));
}

// A pixel of a PNG as written: alpha and the colour under it, premultiplied.
uint32_t pixelOf(const fs::path& png, int x, int y) {
    Surface s(cairo_image_surface_create_from_png(png.c_str()));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return 0xDEADBEEF;
    const unsigned char* data = cairo_image_surface_get_data(s.get());
    return reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(cairo_image_surface_get_stride(s.get())))[x];
}

// A background's pure black is see-through in every picture: render's, a snapshot's
// and both of a comparison's.
TEST_F(Commands, TransparentBackgroundStaysTransparentInRenderAndSnapshot) {
    const std::string cfg = DESIGNER_PANEL_DIR "/panel.cfg";
    const fs::path flight = write("short.csv", "tick,mag_heading\n1,90\n");
    ASSERT_EQ(run("render " + flight.string() + " --out " + (dir / "r").string() + " --panel " + cfg).status, 0);
    ASSERT_EQ(run("snapshot --out " + (dir / "s.png").string() + " --panel " + cfg).status, 0);
    ASSERT_EQ(run("snapshot --compare --out " + (dir / "c.png").string() + " --panel " + cfg).status, 0);
    // The windscreen at (200, 10); the plate at (395, 200) is opaque.
    EXPECT_EQ(pixelOf(dir / "r" / "panel_000001.png", 200, 10), 0u);
    EXPECT_EQ(pixelOf(dir / "s.png", 200, 10), 0u);
    EXPECT_EQ(pixelOf(dir / "s.png", 395, 200) >> 24, 255u);
    EXPECT_EQ(pixelOf(dir / "c.png", 200, 30 + 10), 0u);
    EXPECT_EQ(pixelOf(dir / "c.png", 200, 10) >> 24, 255u);  // the caption's strip
    EXPECT_EQ(pixelOf(dir / "c.png", 395, 30 + 200), pixelOf(dir / "s.png", 395, 200));
}

// A comparison's caption tells only of the dials in the window, on as many lines as
// the window's width needs: a window of the lamp and the key is no wider for them.
TEST_F(Commands, ComparisonCaptionsOnlyTheDialsShown) {
    const std::string cfg = DESIGNER_PANEL_DIR "/panel.cfg";
    const fs::path keys = dir / "keys.png", dials = dir / "dials.png";
    ASSERT_EQ(run("snapshot --compare --out " + keys.string() + " --panel " + cfg + " --window COMPASS_KEYS").status, 0);
    ASSERT_EQ(run("snapshot --compare --out " + dials.string() + " --panel " + cfg).status, 0);
    // One line under each of the two pictures of 200 x 100; no dial's course.
    EXPECT_EQ(pngSize(keys).height, 2 * (30 + 100));
    EXPECT_LT(pngSize(keys).width, 400);
    // The two dials' courses below the 400-wide main window, on more lines.
    EXPECT_EQ(pngSize(dials).width, 400);
    EXPECT_GT(pngSize(dials).height, 2 * (30 + 220));
}

// The designer's panel folder through the commands, as a designer runs them.
TEST_F(Commands, PanelListsEachSectionAndWhoseGaugesItHolds) {
    const std::string cfg = DESIGNER_PANEL_DIR "/panel.cfg";
    const CommandResult r = run("panel " + cfg);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* line :
         {": 4 sections; drawn without --window: Window01\n",
          "\nWindow00 \"GPS\" ident GPS_PANEL: 220 x 170 pixels from the gauges\n"
          "  gauge00 other_maker!GPS_500 at 0, 0, 200 x 150: another file's (other_maker), an outline\n",
          "\nWindow01 \"Main Panel\" ident MAIN_PANEL: 400 x 220 pixels from the background bitmap; "
          "background Panel_Main.bmp\n  gauge00 remote_compass!DMK at 10, 40, 150 x 175: ours, drawn\n",
          "\nWindow02 \"Compass Keys\" ident COMPASS_KEYS: 200 x 100 pixels from size_mm; background "
          "colour 20, 30, 40\n",
          "\nVCockpit00: 512 x 512 pixels from pixel_size; background VC_Back.bmp\n"}) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\nin:\n" << r.out;
    }
    // A sixth field is the gauge's parameters, not passed over; what the host does not
    // do as the simulator would is said.
    EXPECT_EQ(r.err, cfg + ":36: gauge02 Other_Maker!Clock at 150, 10, 40 x 40 covers gauge01 "
                     "remote_compass!DGMK_SoglKey at 100, 10, 63 x 62 (line 35) where they overlap: drawn over "
                     "it, as the simulator draws a later line\n" +
                     cfg + ": passed over window_size_ratio (line 9): the window is drawn at its own size\n");
}

// A real aircraft's panel file as a panel editor writes it, our gauges added by hand:
// every section that can be read is listed, and each line left out is said by its line.
TEST_F(Commands, PanelListsEverySectionItCanAndSaysWhatItLeftOut) {
    const fs::path cfg = write("panel.cfg",
                               "[Window Titles]\r\nWindow00=Main Panel\r\nWindow01=Radios\r\n\r\n"
                               "[Window00]\r\nfile=missing.bmp\r\nsize_mm=1280\r\nwindow_size_ratio=1.000\r\n"
                               "gauge00=remote_compass!DMK,\t 10, 40, 150\r\n"
                               "gauge01=remote_compass!DGMK,  170,40,150,,1\r\n"
                               "gauge02=172Things!Airspeed, 330, 40, 60 60\r\n"
                               "gauge01=remote_compass!VykKorrLamp, 0, 0\r\n\r\n"
                               "[Window01]\r\nsize_mm=16000,16000\r\ngauge00=remote_compass!DGMK_SoglKey, 0, 0\r\n"
                               "[VCockpit01]\r\nsize_mm=512\r\npixel_size=512\r\ngauge00=remote_compass!DGMK, 0, 0, 256\r\n");
    const CommandResult r = run("panel " + cfg.string());
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* line : {": 3 sections; drawn without --window: Window00\n",
                             "\nWindow00 \"Main Panel\": 1280 x 235 pixels from size_mm's width and the gauges' height; "
                             "background missing.bmp (not found beside the panel file)\n",
                             "  gauge01 remote_compass!DGMK at 170, 40, 150 x 150: ours, drawn\n",
                             "\nWindow01 \"Radios\": left out, its picture cannot be drawn\n",
                             "\nVCockpit01: 512 x 512 pixels from pixel_size\n"}) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\nin:\n" << r.out;
    }
    for (const std::string note :
         {":11:38: width \"60 60\" is not a whole number of pixels: the gauge line is left out\n",
          ":12:1: gauge01 is already given on line 10: this line is left out, the first holds\n",
          ":7: size_mm gives [Window00] a width alone and no background bitmap gives its proportions",
          ":14:1: [Window01]: its size from size_mm makes the picture 16000 by 16000 pixels, more than 25 "
          "million: [Window01] is left out\n"}) {
        EXPECT_NE(r.err.find(cfg.string() + note), std::string::npos) << note << "\nin:\n" << r.err;
    }
    // Drawn and flown as listed; the section left out, asked for, ends with its error.
    const fs::path png = dir / "main.png";
    const CommandResult drawn = run("snapshot --out " + png.string() + " --panel " + cfg.string());
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    EXPECT_EQ(pngSize(png), (PngSize{1280, 235}));
    const fs::path scenario = write("s.toml", "[[legs]]\nkind = \"straight\"\nseconds = 1\n"
                                              "[start]\nlatitude = 50\nheading = 10\nspeed = 300\n");
    const CommandResult flown = run("fly " + scenario.string() + " --out " + (dir / "vc").string() + " --panel " +
                                    cfg.string() + " --window vcockpit01 --frames");
    ASSERT_EQ(flown.status, 0) << flown.err;
    EXPECT_EQ(pngSize(dir / "vc" / "frames" / "frame_000000.png"), (PngSize{512, 512}));
    const CommandResult asked = run("snapshot --out " + (dir / "radios.png").string() + " --panel " + cfg.string() +
                                    " --window Radios");
    EXPECT_EQ(asked.status, 1);
    EXPECT_NE(asked.err.find("panelhost: error: " + cfg.string() + ":14:1: [Window01]: its size from size_mm makes "
                             "the picture 16000 by 16000 pixels"),
              std::string::npos)
        << asked.err;
    EXPECT_FALSE(fs::exists(dir / "radios.png"));
}

TEST_F(Commands, SnapshotAndFlyDrawTheChosenWindow) {
    const std::string cfg = DESIGNER_PANEL_DIR "/panel.cfg";
    const struct {
        const char* window;
        PngSize panel;
    } cases[] = {{"", {400, 220}}, {"\"Compass Keys\"", {200, 100}}, {"vcockpit00", {512, 512}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        const std::string window = *c.window ? std::string(" --window ") + c.window : "";
        const fs::path png = dir / "snapshot.png";
        const CommandResult r = run("snapshot --out " + png.string() + " --panel " + cfg + window);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(pngSize(png), c.panel);
    }
    const fs::path scenario = write("short.toml", "[[legs]]\nkind = \"straight\"\nseconds = 2\n"
                                                 "[start]\nlatitude = 50\nheading = 10\nspeed = 300\n");
    const CommandResult r = run("fly " + scenario.string() + " --out " + (dir / "flown").string() +
                                " --panel " + cfg + " --window COMPASS_KEYS --frames");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(pngSize(dir / "flown" / "frames" / "frame_000000.png"), (PngSize{200, 100}));
}

// What the window cuts or lacks is said on standard error by every command that
// draws or lists it, once, a line each; fly says so of a window without our gauges.
TEST_F(Commands, NotesOnStandardErrorSayWhatTheWindowCutsOrLacks) {
    const fs::path cfg = write("panel.cfg", "[Window00]\nfile=Missing.bmp\nsize_mm=300,200\n"
                                            "gauge00=remote_compass!DGMK, -10, 0, 200 ; cut\n");
    const std::string notes =
        cfg.string() + ":2: background bitmap Missing.bmp not found beside the panel file: "
                       "[Window00] is painted in the panel's paint, 300 x 200 pixels from size_mm\n" +
        cfg.string() + ":4: gauge00 remote_compass!DGMK at -10, 0, 200 x 200 reaches past the "
                       "window's left edge (300 x 200 pixels from size_mm): drawn clipped\n";
    const fs::path flight = write("short.csv", "tick,mag_heading\n1,90\n2,90\n");
    const fs::path scenario = write("short.toml", "[[legs]]\nkind = \"straight\"\nseconds = 1\n"
                                                 "[start]\nlatitude = 50\nheading = 10\nspeed = 300\n");
    for (const std::string& args :
         {"snapshot --out " + (dir / "s.png").string() + " --panel " + cfg.string(),
          "render " + flight.string() + " --out " + (dir / "r").string() + " --panel " + cfg.string(),
          "fly " + scenario.string() + " --out " + (dir / "f").string() + " --panel " + cfg.string(),
          "panel " + cfg.string()}) {
        SCOPED_TRACE(args);
        const CommandResult r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const size_t at = r.err.find(notes);
        EXPECT_NE(at, std::string::npos) << r.err;
        EXPECT_EQ(r.err.rfind(notes), at) << r.err;
    }
    const std::string designer = DESIGNER_PANEL_DIR "/panel.cfg";
    const CommandResult r = run("fly " + scenario.string() + " --out " + (dir / "gps").string() +
                                " --panel " + designer + " --window GPS");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(designer + ": window GPS: the report's panel shows none of remote_compass's "
                                    "gauges; its plots are of the gauges flown off the window\n"),
              std::string::npos)
        << r.err;
    const CommandResult main = run("fly " + scenario.string() + " --out " + (dir / "main").string() +
                                   " --panel " + designer);
    EXPECT_EQ(main.err.find("holds none"), std::string::npos) << main.err;
}

TEST_F(Commands, AWindowThatIsNotThereStopsTheCommandBeforeAnyOutput) {
    const std::string cfg = DESIGNER_PANEL_DIR "/panel.cfg";
    const fs::path out = dir / "pictures";
    for (const std::string& args :
         {"render " SAMPLE_FLIGHT_PATH " --out " + out.string() + " --panel " + cfg + " --window Window07",
          "render " SAMPLE_FLIGHT_PATH " --out " + out.string() + " --window Window01"}) {
        const CommandResult r = run(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("Window0"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(out));
}

}  // namespace
