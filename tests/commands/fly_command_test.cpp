// The fly command given bad scenario files: a clear error naming the file and a
// non-zero exit, never a crash, and no report left behind.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include <filesystem>
#include <set>
#include <string>

#include "support/command_fixture.h"

namespace fs = std::filesystem;

namespace {

struct BadFile {
    const char* name;
    std::string text;
    const char* error;  // expected on standard error after the file's path
};

class FlyBadFiles : public CommandFixture, public testing::WithParamInterface<BadFile> {};

// The fly command, run as a user runs it.
struct Fly : CommandFixture {};

TEST_P(FlyBadFiles, ClearErrorAndNoReport) {
    const fs::path scenario = write("bad.toml", GetParam().text);
    const fs::path out = dir / "report";
    const CommandResult r = panelhost("fly " + scenario.string() + " --out " + out.string());
    EXPECT_EQ(r.status, 1) << "exit status (a crash is not 1)";
    EXPECT_NE(r.err.find("panelhost: error: " + scenario.string() + GetParam().error),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(out / "index.html"));
    EXPECT_FALSE(fs::exists(out / "flight.csv"));
}

const std::string kGood =
    "[[legs]]\nkind = \"straight\"\nseconds = 5\n"
    "[start]\nlatitude = 50\nheading = 10\nspeed = 300\n";

INSTANTIATE_TEST_SUITE_P(
    Files, FlyBadFiles,
    testing::Values(
        BadFile{"Empty", "", ":1: missing table [start]"},
        BadFile{"Truncated", kGood.substr(0, 30), ":3: Error while parsing key-value pair"},
        BadFile{"Binary", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10) + "\xff\xfe", ":1: "},
        BadFile{"HugeNumber", "[[legs]]\nkind = \"straight\"\nseconds = 1e400\n"
                              "[start]\nlatitude = 50\nheading = 10\nspeed = 300\n",
                ":3: "},
        BadFile{"HugeLatitude", "[[legs]]\nkind = \"straight\"\nseconds = 5\n"
                                "[start]\nlatitude = 1e300\nheading = 10\nspeed = 300\n",
                ":5: key 'latitude' must be from -90 to 90"},
        BadFile{"NotAScenario", "tick,time\n1,2\n", ":1: "}),
    [](const auto& param) { return std::string(param.param.name); });

// Flown again into the same folder: the earlier frames go, the user's files in the
// frames folder stay, a folder there included.
TEST_F(Fly, AgainReplacesOnlyItsOwnFrames) {
    const fs::path scenario = write("short.toml", kGood);
    const fs::path out = dir / "report";
    fs::create_directories(out / "frames" / "album");
    write("report/frames/photo.jpg", "the user's");
    ASSERT_EQ(panelhost("fly " + scenario.string() + " --out " + out.string() + " --frames").status, 0);
    const CommandResult r =
        panelhost("fly " + scenario.string() + " --out " + out.string() + " --frames --frame-seconds 2");
    ASSERT_EQ(r.status, 0) << r.err;
    std::set<std::string> frames;
    for (const auto& e : fs::directory_iterator(out / "frames")) frames.insert(e.path().filename().string());
    EXPECT_EQ(frames, (std::set<std::string>{"album", "photo.jpg", "frame_000000.png",
                                             "frame_000036.png", "frame_000072.png"}));
    EXPECT_EQ(slurp(out / "frames" / "photo.jpg"), "the user's");
    // What the host's own instrument model computed is named so, not as the module's.
    const std::string header = slurp(out / "flight.csv").substr(0, slurp(out / "flight.csv").find('\n'));
    EXPECT_NE(header.find(",dmk_reference_sensed_deg,"), std::string::npos) << header;
    EXPECT_NE(header.find(",dgmk_reference_sensed_deg,"), std::string::npos) << header;
    EXPECT_NE(header.find(",reference_cutout_count,"), std::string::npos) << header;
    EXPECT_EQ(header.find(",dmk_sensed_deg,"), std::string::npos) << header;
    for (const auto& e : fs::directory_iterator(dir)) {
        EXPECT_EQ(e.path().string().find("partial"), std::string::npos) << e.path();
    }
}

// Which files a flight takes for an earlier flight's frames: the numbered frames in
// frames/, and nothing else whatever its name or folder.
TEST_F(Fly, TellsItsEarlierFramesByTheirWholeName) {
    struct Name {
        const char* path;
        bool ours;
    };
    const Name names[] = {
        {"frames/frame_000001.png", true},   {"frames/frame_1234567.png", true},
        {"frames/photo_000001.png", false},  {"frames/panel_000001.png", false},
        {"frames/xframe_000001.png", false}, {"frames/frame_000001.jpg", false},
        {"frames/frame_0001.png", false},    {"frames/album/frame_000001.png", false},
        {"frame_000001.png", false},         {"other/frame_000001.png", false},
    };
    const fs::path scenario = write("short.toml", kGood);
    const fs::path out = dir / "report";
    for (const Name& n : names) {
        fs::create_directories((out / n.path).parent_path());
        std::ofstream(out / n.path) << "earlier";
    }
    const CommandResult r = panelhost("fly " + scenario.string() + " --out " + out.string() + " --frames");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const Name& n : names) {
        EXPECT_EQ(fs::exists(out / n.path), !n.ours) << n.path;
        if (!n.ours) {
            EXPECT_EQ(slurp(out / n.path), "earlier") << n.path;
        }
    }
    EXPECT_NE(slurp(out / "frames" / "frame_000000.png"), "") << "this flight's own";
}

// The report's page replays the flight on the compass built for WebAssembly beside the
// host: a flight of another module's file has plots alone, and says so.
TEST_F(Fly, OfAnotherModulesFileReportsWithoutAPlayer) {
    const fs::path scenario = write("short.toml", kGood);
    const fs::path other = dir / "other.so";
    fs::copy_file(GAUGE_MODULE_PATH, other);
    const CommandResult own = panelhost("fly " + scenario.string() + " --out " + (dir / "own").string());
    ASSERT_EQ(own.status, 0) << own.err;
    // A host built without the WebAssembly build has none, and says why.
    EXPECT_EQ(fs::exists(dir / "own" / "live.js"), REPORT_HAS_PLAYER);
    EXPECT_EQ(slurp(dir / "own" / "data.js").find("\"live\":{") != std::string::npos, REPORT_HAS_PLAYER);
    EXPECT_EQ(own.err.find("live.wasm: missing, so the report's page has no panel") != std::string::npos,
              !REPORT_HAS_PLAYER)
        << own.err;
    const CommandResult r = panelhost("fly " + scenario.string() + " --out " + (dir / "other").string() +
                                      " --module " + other.string());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("not on " + other.string() + ": it has the flight's plots alone"), std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(dir / "other" / "live.js"));
    // Flown again into the folder of the first, the earlier player goes with the module.
    ASSERT_EQ(panelhost("fly " + scenario.string() + " --out " + (dir / "own").string() + " --module " +
                        other.string()).status, 0);
    EXPECT_FALSE(fs::exists(dir / "own" / "live.js"));
    EXPECT_NE(slurp(dir / "other" / "data.js").find("\"live\":null"), std::string::npos);
}

// The report's player flies the scenario again in the page, within the limits fly
// flew it in (a limit raised holds there too), the updates at most what a page holds.
TEST_F(CommandFixture, FlyHandsItsLimitsToTheReportsPlayer) {
    if (!REPORT_HAS_PLAYER) GTEST_SKIP() << "built without the WebAssembly build";
    const fs::path scenario = write("short.toml", kGood);
    const struct {
        std::string options;
        std::string limits;
    } cases[] = {
        {"", "\"maxPresses\":1000000,\"maxUpdates\":200000"},
        {" --max-updates 650000 --max-presses 7", "\"maxPresses\":7,\"maxUpdates\":650000"},
        {" --max-updates 5000000", "\"maxPresses\":1000000,\"maxUpdates\":1000000"},
        // The frames' limit is none of the page's.
        {" --frames --frame-seconds 10 --max-frames 20", "\"maxPresses\":1000000,\"maxUpdates\":200000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const CommandResult r = panelhost("fly " + scenario.string() + " --out " + (dir / "r").string() + c.options);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(slurp(dir / "r" / "data.js").find(c.limits), std::string::npos) << slurp(dir / "r" / "data.js").substr(0, 300);
    }
}

// The frames a flight would write are counted before any is drawn; the options that
// raise the limits, and the frame interval, are checked as given.
TEST_F(Fly, RefusesFlightsBeyondItsLimitsAndTakesTheOptionsThatRaiseThem) {
    const fs::path scenario = write("long.toml",
                                    "updates_per_second = 50\n[[legs]]\nkind = \"straight\"\n"
                                    "seconds = 100\n[start]\nlatitude = 50\nheading = 10\nspeed = 300\n");
    const std::string fly = "fly " + scenario.string() + " --out " + (dir / "report").string();
    struct Case {
        std::string options;
        std::string error;  // empty: it flies
    };
    const Case cases[] = {
        {" --frames --max-frames 100", scenario.string() +
                                  ":2: this leg takes the flight beyond 100 frames (--max-frames "
                                  "raises the limit, --frame-seconds spaces them)"},
        {" --max-updates 4000", scenario.string() +
                                    ":2: this leg takes the flight beyond 4000 updates "
                                    "(--max-updates raises the limit)"},
        {" --frames --max-frames 101 --max-updates 5001", ""},
        // So many frames take more updates than a long can count: the updates' limit holds.
        {" --frames --max-frames 9223372036854775807 --max-updates 4000",
         ":2: this leg takes the flight beyond 4000 updates"},
        {" --frames --max-frames 4611686018427387905 --frame-seconds 2 --max-updates 4000",
         ":2: this leg takes the flight beyond 4000 updates"},
        {" --frames --frame-seconds 50 --max-frames 3", ""},
        {" --frames --frame-seconds nan", "--frame-seconds: must be a number of seconds above 0 and at most 86400, not nan"},
        {" --frames --frame-seconds 1e300", "--frame-seconds: must be a number of seconds above 0 and at most 86400, not 1e300"},
        {" --frames --frame-seconds 1e18", "not 1e18"},
        {" --frames --frame-seconds 0", "not 0"},
        {" --frames --frame-seconds inf", "not inf"},
        {" --frames --max-frames 0", "--max-frames"},
        // Without --frames, no frame is drawn and no frame limit holds.
        {" --max-frames 100", "--max-frames requires --frames"},
        {" --frame-seconds 2", "--frame-seconds requires --frames"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const CommandResult r = panelhost(fly + c.options);
        if (c.error.empty()) {
            EXPECT_EQ(r.status, 0) << r.err;
        } else {
            EXPECT_NE(r.status, 0);
            EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
            EXPECT_FALSE(fs::exists(dir / "report"));
        }
        fs::remove_all(dir / "report");
    }
}

// A second flight into the same folder that cannot finish (the disk full at its first
// frame, as a limit on the size of files makes it) leaves the first one's report whole.
TEST_F(Fly, ThatCannotFinishLeavesTheEarlierReport) {
    const fs::path scenario = write("short.toml", kGood);
    const fs::path out = dir / "report";
    ASSERT_EQ(panelhost("fly " + scenario.string() + " --out " + out.string() + " --frames").status, 0);
    const std::string before = slurp(out / "flight.csv");
    const std::string limited = "sh -c 'trap \"\" XFSZ; ulimit -f 40; exec " PANELHOST_PATH " fly " +
                                scenario.string() + " --out " + out.string() +
                                " --frames --frame-seconds 2' 2>" + (dir / "err").string();
    const int status = std::system(limited.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_NE(slurp(dir / "err").find("(File too large)"), std::string::npos) << slurp(dir / "err");
    EXPECT_EQ(slurp(out / "flight.csv"), before);
    EXPECT_TRUE(fs::exists(out / "frames" / "frame_000018.png")) << "the first flight's frames stay";
    for (const auto& e : fs::directory_iterator(dir)) {
        EXPECT_EQ(e.path().string().find("partial"), std::string::npos) << e.path();
    }
}

TEST_F(Fly, WithoutItsScenarioFileSaysItCannotOpenIt) {
    const CommandResult r = panelhost("fly " + (dir / "none.toml").string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("none.toml: cannot open the scenario"), std::string::npos) << r.err;
}

}  // namespace

namespace {

// What fly writes replays to the same trace, byte for byte: its inputs.csv holds
// the raw values as served and every event (attach, knob and key clicks).
TEST_F(Fly, WritesInputsThatReplayToTheFlownTrace) {
    const fs::path scenario = write(
        "flown.toml",
        "start_tick = 4321\nvariation = -7\n"
        "[[legs]]\nkind = \"straight\"\nseconds = 4\n"
        "[[legs]]\nkind = \"turn\"\nthrough = -200\nbank = 25\n"
        "[[legs]]\nkind = \"accelerate\"\nto_speed = 420\nrate = 10\n"
        "[[actions]]\nat = 0\ndo = \"attach\"\n"
        "[[actions]]\nat = 1\ndo = \"click\"\ngauge = \"DMK\"\nknob = \"up\"\ntimes = 12\n"
        "[[actions]]\nat = 2\ndo = \"click\"\ngauge = \"DGMK\"\nknob = \"down\"\nhold = 1.5\n"
        // Held over the readout's press: two events on one row.
        "[[actions]]\nat = 3\ndo = \"sync\"\nhold = 2.5\n"
        "[[actions]]\nat = 5\ndo = \"readout\"\ngauge = \"DGMK\"\n"
        "[start]\nlatitude = -35\nheading = 350\nspeed = 380\n");
    const fs::path out = dir / "flown";
    const CommandResult flown =
        panelhost("fly " + scenario.string() + " --out " + out.string());
    ASSERT_EQ(flown.status, 0) << flown.err;
    const std::string inputs = slurp(out / "inputs.csv");
    EXPECT_EQ(inputs.rfind("tick,time,turn_rate,bank,speed_lon,speed_lat,heading,latitude,"
                           "mag_heading,events\n4321,0,",
                           0),
              0u)
        << inputs.substr(0, 200);
    for (const char* event : {",attach\n", ",click:DMK:", " click:DGMK:", "click:DGMK_SoglKey:"}) {
        EXPECT_NE(inputs.find(event), std::string::npos) << event;
    }
    const CommandResult replayed = panelhost("replay " + (out / "inputs.csv").string() + " --trace " +
                                             (dir / "replayed.csv").string());
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    const std::string trace = slurp(out / "trace.csv");
    EXPECT_GT(trace.size(), 1000u);
    EXPECT_TRUE(trace == slurp(dir / "replayed.csv"));
    // The flight record is not in the replay format: its columns say their units.
    EXPECT_EQ(slurp(out / "flight.csv").rfind("update,time_s,tick,latitude_deg,longitude_deg,"
                                             "true_heading_deg,mag_heading_deg,bank_right_deg,",
                                             0),
              0u);
}

}  // namespace
