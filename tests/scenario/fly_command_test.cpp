// The fly command given bad scenario files: a clear error naming the file and a
// non-zero exit, never a crash, and no report left behind.
#include <gtest/gtest.h>

#include <filesystem>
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

TEST_F(CommandFixture, FlyWithoutTheFile) {
    const CommandResult r = panelhost("fly " + (dir / "none.toml").string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("none.toml: cannot open the scenario"), std::string::npos) << r.err;
}

}  // namespace
