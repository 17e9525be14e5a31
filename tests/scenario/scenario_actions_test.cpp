// A scenario's actions bounded so that fly never runs out of memory and always
// writes inputs that its own replay reads back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/command_fixture.h"

namespace fs = std::filesystem;

namespace {

// A straight flight of that many seconds with `count` actions, each this text, at
// t=0; the first's line is 8.
std::string withActions(int seconds, int count, const std::string& action) {
    std::string text = "[[legs]]\nkind = \"straight\"\nseconds = " + std::to_string(seconds) +
                       "\n[start]\nlatitude = 50\nheading = 10\nspeed = 300\n";
    for (int i = 0; i < count; ++i) text += "[[actions]]\nat = 0\n" + action;
    return text;
}

struct Actions {
    const char* name;
    int seconds;  // of flight: 18 updates each
    int count;
    std::string action;
    const char* options;
    std::string error;  // after "FILE:"; empty when the scenario flies
};

class ScenarioActions : public CommandFixture, public testing::WithParamInterface<Actions> {};

TEST_P(ScenarioActions, AreBoundedAndWhatFlyWritesReplays) {
    const Actions& c = GetParam();
    const fs::path scenario = write("many.toml", withActions(c.seconds, c.count, c.action));
    const fs::path out = dir / "out";
    const CommandResult r = panelhost("fly " + scenario.string() + " --out " + out.string() + " " +
                                      c.options);
    if (!c.error.empty()) {
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("panelhost: error: " + scenario.string() + ":" + c.error),
                  std::string::npos)
            << r.err;
        EXPECT_FALSE(fs::exists(out));
        return;
    }
    ASSERT_EQ(r.status, 0) << r.err;
    const CommandResult replayed =
        panelhost("replay " + (out / "inputs.csv").string() + " --trace " + (dir / "replayed.csv").string());
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_TRUE(slurp(out / "trace.csv") == slurp(dir / "replayed.csv"));
}

const std::string kClick = "do = \"click\"\ngauge = \"DMK\"\nknob = \"up\"\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, ScenarioActions,
    testing::Values(
        // One update's row takes at most 1000 events: at that many it replays.
        Actions{"ThousandClicksAtOnce", 2, 1000, kClick, "", ""},
        Actions{"AttachesAndClicksAtOnce", 2, 500, "do = \"attach\"\n[[actions]]\nat = 0\n" + kClick, "", ""},
        Actions{"ThousandAndOneClicksAtOnce", 2, 1001, kClick, "",
                std::to_string(8 + 1000 * 5) +
                    ": this action makes the update at 0 s take more than 1000 presses and attaches"},
        // Presses that would fill memory: stopped at the action that passes the limit,
        // here in the 1001st update (1000 presses each).
        Actions{"ThousandsOfPressesEach", 60, 1000, kClick + "times = 100000\n", "",
                "8: this action takes the flight's presses beyond 1000000 presses (--max-presses "
                "raises the limit)"},
        Actions{"PressesPastALowerLimit", 2, 10, kClick + "times = 50\n", "--max-presses 100",
                "8: this action takes the flight's presses beyond 100 presses"},
        Actions{"PressesWithinARaisedLimit", 2, 10, kClick + "times = 50\n", "--max-presses 500", ""},
        Actions{"GaugeNameTooLong", 2, 1, "do = \"click\"\ngauge = \"" + std::string(513, 'G') + "\"\nknob = \"up\"\n",
                "", "11: key 'gauge' is longer than 512 bytes"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
