// The fly command given bad scenario files: a clear error naming the file and a
// non-zero exit, never a crash, and no report left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/command_fixture.h"

namespace fs = std::filesystem;

namespace {

// Runs the panelhost command on scenario files written into the fixture's folder and judges it
// from outside: by exit status, error text and the files it leaves. One suite feeds it broken
// scenarios, and the two tests after it cover a second flight into a used folder and a scenario
// that does not exist.
struct BadFile {
    const char* name;
    std::string text;
    const char* error;  // expected on standard error after the file's path
};

class FlyBadFiles : public CommandFixture, public testing::WithParamInterface<BadFile> {};

TEST_P(FlyBadFiles, ClearErrorAndNoReport) {
    const fs::path scenario = write("bad.toml", GetParam().text);
    const fs::path out = dir / "report";
    const CommandResult r = panelhost("fly " + scenario.string() + " --out " + out.string());
    EXPECT_EQ(r.status, 1) << "exit status (a crash is not 1)";
    // The start of the message is fixed up to the end of the case's text; entries such as ":3: "
    // pin only the line and leave the TOML parser's wording open.
    EXPECT_NE(r.err.find("panelhost: error: " + scenario.string() + GetParam().error),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(out / "index.html"));
    EXPECT_FALSE(fs::exists(out / "flight.csv"));
}

// Five seconds of straight flight, short enough to fly twice in one test.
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
TEST_F(CommandFixture, FlyAgainReplacesOnlyItsOwnFrames) {
    const fs::path scenario = write("short.toml", kGood);
    const fs::path out = dir / "report";
    // Made before the first flight, so the command finds a frames folder that already holds things
    // it did not write.
    fs::create_directories(out / "frames" / "album");
    write("report/frames/photo.jpg", "the user's");
    ASSERT_EQ(panelhost("fly " + scenario.string() + " --out " + out.string()).status, 0);
    const CommandResult r =
        panelhost("fly " + scenario.string() + " --out " + out.string() + " --frame-seconds 2");
    ASSERT_EQ(r.status, 0) << r.err;
    std::set<std::string> frames;
    for (const auto& e : fs::directory_iterator(out / "frames")) frames.insert(e.path().filename().string());
    // Frames two seconds apart are numbered 36 apart, so there are 18 updates a second. Five
    // seconds make 90, and the next frame, 108, would lie past the end.
    EXPECT_EQ(frames, (std::set<std::string>{"album", "photo.jpg", "frame_000000.png",
                                             "frame_000036.png", "frame_000072.png"}));
    EXPECT_EQ(slurp(out / "frames" / "photo.jpg"), "the user's");
    // Looks beside the report folder, not inside it, for anything left with "partial" in its path.
    for (const auto& e : fs::directory_iterator(dir)) {
        EXPECT_EQ(e.path().string().find("partial"), std::string::npos) << e.path();
    }
}

TEST_F(CommandFixture, FlyWithoutTheFile) {
    const CommandResult r = panelhost("fly " + (dir / "none.toml").string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("none.toml: cannot open the scenario"), std::string::npos) << r.err;
}

}  // namespace
