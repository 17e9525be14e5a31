/*
 * Takes scenarios along their whole path: parseScenario turns TOML text into legs and actions or
 * throws an InputError, flyScenario flies the result with a gauge module, and recordFlight takes
 * that flight and the panel to give update records. The first tests stop at parsing and pin down
 * values, messages and line numbers. The later ones fly, and look at the flight alone where the
 * panel does not matter. Texts are joined from short fragments, so an expected line number depends
 * on how many lines stand before the faulty one.
 */
#include "host/scenario/scenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "host/compass/flight_record.h"
#include "support/fresh_module.h"

namespace {

// Ends inside the [start] table, so a key appended after it would belong to that table. Being last
// also keeps it from shifting the line numbers that the expected messages name.
constexpr const char* kStart = "[start]\nlatitude = 50\nheading = 10\nspeed = 300\n";

// Top-level keys come first in TOML, so the start table goes last.
std::string withStart(const std::string& rest) { return rest + kStart; }

TEST(Scenario, ReadsLegsAndActions) {
    const Scenario s = parseScenario(withStart(R"(variation = -7
start_tick = 37
[[legs]]
kind = "turn"
to_heading = 270
direction = "right"
rate = 3
[[legs]]
kind = "accelerate"
to_speed = 400
[[actions]]
at = 2.5
do = "click"
gauge = "DGMK"
knob = "down"
hold = 1
)"),
                                     "s.toml");
    EXPECT_EQ(s.start.latitudeDeg, 50);
    EXPECT_EQ(s.start.speedKmh, 300);
    ASSERT_EQ(s.legs.size(), 2u);
    EXPECT_EQ(s.legs[0].kind, ScenarioLeg::Kind::Turn);
    // The heading and the rate are dereferenced because a leg need not have them: a turn may be
    // given by bank instead of rate, or by an angle to turn through instead of a heading.
    EXPECT_EQ(*s.legs[0].toHeading, 270);
    EXPECT_EQ(s.legs[0].direction, 1);
    EXPECT_EQ(*s.legs[0].rate, 3);
    EXPECT_EQ(s.legs[1].toSpeed, 400);
    // The accelerate leg names no rate, so the 5 must have been filled in by the parser and not
    // left for the flight to choose.
    EXPECT_EQ(*s.legs[1].rate, 5) << "the default acceleration";
    ASSERT_EQ(s.actions.size(), 1u);
    EXPECT_EQ(s.actions[0].kind, ScenarioAction::Kind::Click);
    EXPECT_EQ(s.actions[0].holdSeconds, 1);
    // The line is that of the [[actions]] header, not of a key below it: two top-level keys, five
    // lines of the first leg and three of the second put it at 11.
    EXPECT_EQ(s.actions[0].line, 11);
    EXPECT_EQ(s.variationDeg, -7);
    EXPECT_EQ(s.startTick, 37);
}

struct BadScenario {
    std::string text;
    // The whole message, file name and line included, as it is compared exactly. Rewording a
    // message or adding a known key to the parser's lists means changing it here too.
    const char* error;
};

class BadScenarios : public testing::TestWithParam<BadScenario> {};

// Passes only if parsing throws an InputError with exactly the expected text. A text that parses
// reaches FAIL, which prints it, and another type of exception is not caught here and fails the
// test as well.
TEST_P(BadScenarios, NameFileLineAndKey) {
    try {
        parseScenario(GetParam().text, "bad.toml");
        FAIL() << "accepted:\n" << GetParam().text;
    } catch (const InputError& e) {
        EXPECT_STREQ(e.what(), GetParam().error);
    }
}

const std::string kLeg = "[[legs]]\nkind = \"straight\"\nseconds = 5\n";

INSTANTIATE_TEST_SUITE_P(
    Errors, BadScenarios,
    testing::Values(
        BadScenario{"[start\n", "bad.toml:1: Error while parsing table header: expected ']', saw '\\n'"},
        BadScenario{withStart("altitude = 3000\n" + kLeg),
                    "bad.toml:1: unknown key 'altitude' in the scenario (known: actions, "
                    "description, legs, name, start, start_tick, updates_per_second, "
                    "variation)"},
        BadScenario{kLeg, "bad.toml:1: missing table [start] (latitude, longitude, heading, speed)"},
        BadScenario{withStart(""), "bad.toml:1: a scenario needs at least one [[legs]] table"},
        BadScenario{"[start]\nlatitude = 95\nheading = 0\nspeed = 300\n" + kLeg,
                    "bad.toml:2: key 'latitude' must be from -90 to 90, not 95"},
        BadScenario{"[start]\nlatitude = \"north\"\nheading = 0\nspeed = 300\n" + kLeg,
                    "bad.toml:2: key 'latitude' must be a number of degrees, north positive, not \"north\""},
        // A value TOML cannot read: the key, what it takes and the value as written.
        BadScenario{"variation = 8W\n" + withStart(kLeg),
                    "bad.toml:1: key 'variation' must be a number of degrees, east positive (8° W is "
                    "variation = -8), not 8W"},
        BadScenario{"name = Demo flight  # no quotes\n" + withStart(kLeg),
                    "bad.toml:1: key 'name' must be text in quotes, not Demo flight"},
        BadScenario{withStart("[[legs]]\nkind = straight\n"),
                    "bad.toml:2: key 'kind' must be text in quotes (\"straight\", \"turn\", \"accelerate\" or "
                    "\"north\"), not straight"},
        BadScenario{"variation = \"8W\"\n" + withStart(kLeg),
                    "bad.toml:1: key 'variation' must be a number of degrees, east positive (8° W is "
                    "variation = -8), not \"8W\""},
        // Numbers as written, bounds as a person writes them.
        BadScenario{"[start]\nlatitude = 6000000\nheading = 0\nspeed = 300\n" + kLeg,
                    "bad.toml:2: key 'latitude' must be from -90 to 90, not 6000000"},
        BadScenario{"[start]\nlatitude = 6_000_000.0\nheading = 0\nspeed = 300\n" + kLeg,
                    "bad.toml:2: key 'latitude' must be from -90 to 90, not 6_000_000.0"},
        BadScenario{withStart("[[legs]]\nkind = \"straight\"\nseconds = 2000000\n"),
                    "bad.toml:3: key 'seconds' must be from 0 to 1000000, not 2000000"},
        BadScenario{withStart("[[legs]]\nkind = \"loop\"\n"),
                    "bad.toml:2: unknown leg kind 'loop' (known: straight, turn, accelerate, "
                    "north)"},
        BadScenario{withStart("[[legs]]\nkind = \"turn\"\nthrough = 90\n"),
                    "bad.toml:1: leg 1: a turn needs one of 'bank' (degrees) or 'rate' (degrees "
                    "per second)"},
        BadScenario{withStart("[[legs]]\nkind = \"turn\"\nthrough = 90\nbank = 20\nwind = 3\n"),
                    "bad.toml:5: unknown key 'wind' in leg 1 (known: bank, direction, kind, rate, "
                    "through, to_heading)"},
        BadScenario{withStart(kLeg + "[[actions]]\nat = 1\ndo = \"click\"\ngauge = \"DMK\"\n"
                                     "knob = \"left\"\n"),
                    "bad.toml:8: key 'knob' must be \"up\" or \"down\""},
        BadScenario{withStart(kLeg + "[[actions]]\nat = 1\ndo = \"click\"\ngauge = \"DMK\"\n"),
                    "bad.toml:4: missing key 'knob' or 'area' in action 1"},
        BadScenario{withStart(kLeg + "[[actions]]\nat = 1\ndo = \"click\"\ngauge = \"DMK\"\n"
                                     "knob = \"up\"\narea = 2\n"),
                    "bad.toml:9: give 'knob' or 'area', not both"},
        BadScenario{withStart(kLeg + "[[actions]]\nat = 1\ndo = \"click\"\ngauge = \"DMK\"\narea = 0\n"),
                    "bad.toml:8: key 'area' must be from 1 to 256, not 0"},
        BadScenario{withStart(kLeg + "[[actions]]\nat = 1\ndo = \"click\"\ngauge = \"DMK\"\narea = 1.5\n"),
                    "bad.toml:8: key 'area' must be a whole number"},
        BadScenario{withStart(kLeg + "[[actions]]\nat = 1\ndo = \"click\"\nx = 10\n"),
                    "bad.toml:4: a click on the window needs both 'x' and 'y' in action 1"},
        BadScenario{withStart(kLeg + "[[actions]]\nat = 1\ndo = \"click\"\nx = 10\ny = 10\n"
                                     "gauge = \"DMK\"\n"),
                    "bad.toml:9: give 'x' and 'y' or 'gauge', not both"},
        BadScenario{withStart(kLeg + "[[actions]]\nat = 1\ndo = \"click\"\nx = 10.5\ny = 10\n"),
                    "bad.toml:7: keys 'x' and 'y' must be whole pixels"},
        BadScenario{withStart(kLeg + "[[actions]]\nat = 1\ndo = \"sync\"\ntimes = 3\nhold = 2\n"),
                    "bad.toml:8: give 'times' or 'hold', not both"},
        BadScenario{withStart(kLeg + "[[actions]]\nat = 1\ndo = \"sync\"\ntimes = 1.5\n"),
                    "bad.toml:7: key 'times' must be a whole number of presses"},
        BadScenario{withStart(kLeg + "[[actions]]\ndo = \"dance\"\n"),
                    "bad.toml:5: unknown action 'dance' (known: attach, click, sync, readout, press)"}));

TEST(Scenario, ShippedScenariosFly) {
    for (const auto& entry : std::filesystem::directory_iterator(SCENARIO_DIR)) {
        if (entry.path().extension() != ".toml") continue;
        SCOPED_TRACE(entry.path().filename().string());
        const Scenario s = readScenario(entry.path());
        // Made anew for each file, so that no gauge state carries over from one scenario to the
        // next.
        PanelFixture f;
        const ScenarioFlight flown = flyScenario(s, *f.module);
        EXPECT_GT(flown.flight.rows.size(), 100u);
        const auto records = recordFlight(flown, f.panel);
        for (const UpdateRecord& u : records) {
            // A NaN or an infinity would spread through the lag from one update's dial to the
            // next, so the first one ends the test, with the file's name from the trace.
            ASSERT_TRUE(std::isfinite(u.dmkShown) && std::isfinite(u.dgmkShown));
        }
    }
}

// Flown without the panel: the flight's rows alone.
struct FlownCase {
    const char* name;
    std::string text;
    const char* error;  // empty: it flies
};

// A flight must not run without end: a leg either reaches its goal or is refused at the line of
// its header, and an action too late for the flight is refused at its own.
TEST(Scenario, EveryFlightEndsOrIsRefusedByItsLine) {
    const std::string north = "[[legs]]\nkind = \"north\"\nto_latitude = ";
    const FlownCase cases[] = {
        // Beside the pole the track passes its nearest point and the leg ends there.
        {"ToTheNorthPole", north + "90\n[start]\nlatitude = 89.5\nheading = 30\nspeed = 450\n", ""},
        {"ToTheSouthPole", north + "-90\n[start]\nlatitude = -89.5\nheading = 300\nspeed = 900\n", ""},
        {"PoleWhileHeadingAway", north + "90\n[start]\nlatitude = 89.8\nheading = 180\nspeed = 300\n", ""},
        {"TooManyUpdates",
         "updates_per_second = 1000\n[[legs]]\nkind = \"straight\"\nseconds = 10\n[[legs]]\n"
         "kind = \"straight\"\nseconds = 1000000\n" + std::string(kStart),
         "s.toml:5: this leg takes the flight beyond 200000 updates"},
        {"TurnThroughAHundredCircles",
         "[[legs]]\nkind = \"turn\"\nthrough = 36000\nrate = 0.1\n" + std::string(kStart),
         "s.toml:1: this leg takes the flight beyond 200000 updates"},
        {"ActionAfterTheEnd",
         "[[legs]]\nkind = \"straight\"\nseconds = 5\n[[actions]]\nat = 2\ndo = \"attach\"\n"
         "[[actions]]\nat = 900\ndo = \"sync\"\n" + std::string(kStart),
         "s.toml:7: the action at 900 s comes after the flight has ended, at 5 s"},
    };
    PanelFixture f;
    for (const FlownCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Parsed outside the try, so these texts must all be valid as scenarios: a refusal here
        // would escape and fail the test. Only those from flying are compared below.
        const Scenario s = parseScenario(c.text, "s.toml");
        try {
            const ScenarioFlight flown = flyScenario(s, *f.module);
            EXPECT_STREQ(c.error, "") << "flew " << flown.states.size() << " updates";
            // Each case that flies heads for a pole, and the absolute value serves both. A case
            // added here that flies elsewhere would fail this check.
            const double last = flown.states.back().latitudeDeg;
            EXPECT_GT(std::fabs(last), 89.9) << "came near the pole";
        } catch (const InputError& e) {
            // Needed beside the comparison below, which asks only that the message begin with the
            // expected text: an empty text begins every message, so a polar flight wrongly refused
            // would pass unnoticed.
            EXPECT_NE(std::string(c.error), "") << e.what();
            EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
        }
    }
}

TEST(Scenario, PilotFliesTheLegsAndPressesAtTheActionsTimes) {
    const Scenario s = parseScenario(withStart(R"(updates_per_second = 10
[[legs]]
kind = "turn"
to_heading = 100
bank = 20
[[legs]]
kind = "straight"
seconds = 10
[[legs]]
kind = "north"
to_latitude = 50.1
[[actions]]
at = 1
do = "attach"
[[actions]]
at = 2
do = "click"
gauge = "DMK"
knob = "up"
times = 3
[[actions]]
at = 3
do = "sync"
hold = 0.5
)"),
                                     "s.toml");
    PanelFixture f;
    const ScenarioFlight flown = flyScenario(s, *f.module);
    const std::vector<UpdateRecord> records = recordFlight(flown, f.panel);
    // The turn rolled out on its heading; the last leg ends at its latitude.
    double afterTurn = -1;
    for (const UpdateRecord& u : records) {
        // Takes the first level update after 5 s. The wings are also level before the turn begins,
        // hence the wait; a level turn of 90 degrees at 300 km/h and 20 degrees of bank lasts well
        // over half a minute, so 5 s falls within it. If no update matches, the -1 stays and fails
        // the check.
        if (afterTurn < 0 && u.aircraft.timeSec > 5 && u.aircraft.bankDeg == 0) {
            afterTurn = u.aircraft.headingDeg;
        }
    }
    EXPECT_NEAR(afterTurn, 100, 1.5);
    // At 300 km/h an update of 0.1 s covers about 8 m, and 0.001 degrees of latitude is about 111
    // m, so the tolerance leaves room for the step that passes the goal.
    EXPECT_NEAR(records.back().aircraft.latitudeDeg, 50.1, 0.001);
    EXPECT_EQ(records.back().dmkCourse, 3) << "three clicks on the course knob";
    int syncRows = 0;
    for (const UpdateRecord& u : records) syncRows += u.syncPressed;
    EXPECT_EQ(syncRows, 5) << "held half a second at 10 updates a second";
    int attaches = 0;
    // Attaches are counted in the flight's own events, since a row can hold several events for the
    // one update.
    for (const FlightRow& row : flown.flight.rows) {
        for (const FlightEvent& e : row.events) attaches += e.kind == FlightEvent::Kind::Attach;
    }
    EXPECT_EQ(attaches, 1);
}

// A held action presses on as many updates as its length takes at the scenario's pace,
// wherever it starts: the time summed step by step does not add one.
TEST(Scenario, HeldActionPressesForItsLengthInUpdates) {
    // The presses are hold times perSecond: 6 s at 18 a second make 108, whatever the start. A
    // step of 1/18 s has no exact binary value, so a sum of steps can fall just short of the end
    // and give 109. At 33.3 s the start lies between two updates, and 0.05 s at 18 is 0.9 of an
    // update, which still presses once. Each hold ends within the 60 s leg, or the flight's end
    // would cut the count.
    const struct {
        double at, hold, perSecond;
        int presses;
    } cases[] = {{0, 6, 18, 108}, {2, 6, 18, 108}, {10, 6, 18, 108}, {33.3, 6, 18, 108},
                 {5, 25, 18, 450}, {1, 0.5, 10, 5}, {3, 1, 50, 50}, {0.01, 0.05, 18, 1}};
    PanelFixture f;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.at) + " s, held " + std::to_string(c.hold) + " s");
        std::ostringstream text;
        text << "updates_per_second = " << c.perSecond << "\n[[legs]]\nkind = \"straight\"\nseconds = 60\n"
             << "[[actions]]\nat = " << c.at << "\ndo = \"sync\"\nhold = " << c.hold << "\n" << kStart;
        const ScenarioFlight flown = flyScenario(parseScenario(text.str(), "s.toml"), *f.module);
        int presses = 0;
        // Counts the updates on which sync is down, so a hold shows as its length in updates and
        // not as one press.
        for (const bool pressed : flown.syncPressed) presses += pressed;
        EXPECT_EQ(presses, c.presses);
    }
}

// Checks the pairing of the columns: the sensed heading of one update, with the dial as the update
// before left it, must give the step to this update's dial. A probe out of step by one update
// would break this while the heading changes.
TEST(Scenario, SensorProbeKeepsStepWithTheDial) {
    // The recorded sensed heading drives the magnetic compass's lag exactly.
    const Scenario s = readScenario(std::filesystem::path(SCENARIO_DIR) / "demo.toml");
    PanelFixture f;
    const auto records = recordFlight(flyScenario(s, *f.module), f.panel);
    for (size_t n = 1; n < records.size(); ++n) {
        // The difference is brought to the short way round, from -180 to 180. With the dial at 359
        // and 2 sensed, it is -357, which becomes 3, so the dial should move by 0.3 to 359.3.
        double d = std::fmod(records[n].dmkSensed - records[n - 1].dmkShown, 360.0);
        if (d > 180) d -= 360;
        if (d < -180) d += 360;
        // The dial's own step needs the same treatment when it crosses north: from 359.9 to 0.1 is
        // -359.8, which becomes 0.2.
        double step = std::fmod(records[n].dmkShown - records[n - 1].dmkShown, 360.0);
        if (step > 180) step -= 360;
        if (step < -180) step += 360;
        ASSERT_NEAR(step, 0.1 * d, 1e-9) << "update " << n;
    }
}

}  // namespace
