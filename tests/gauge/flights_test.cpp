// Whole flights through the panel: start-up, long flights and bad samples.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "support/fresh_module.h"
#include "support/sim_state.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Flights : PanelFixture, testing::Test {
    SimState sim;
    void update() {
        sim.serve(panel);
        panel.update();
    }
};

TEST_F(Flights, StartupAtTick1000MisalignsTheGyroBy282) {
    sim.tick = 1000;
    sim.time = 100;  // the first update's drift step adds nothing
    sim.serve(panel);
    panel.attach(dgmk());
    update();
    EXPECT_EQ(needle("DGMK"), 192.0);
}

struct SeedCase {
    double tick;
    double needle;
};

class StartupTick : public Flights, public testing::WithParamInterface<SeedCase> {};

TEST_P(StartupTick, TruncatesTowardZeroAndSaturates) {
    sim.tick = GetParam().tick;
    sim.serve(panel);
    panel.attach(dgmk());
    update();
    EXPECT_EQ(needle("DGMK"), GetParam().needle) << GetParam().tick;
}

INSTANTIATE_TEST_SUITE_P(
    Ticks, StartupTick,
    testing::Values(SeedCase{3e9, 215 - 90},            // 2147483647 mod 359 = 215
                    SeedCase{1e300, 215 - 90},
                    SeedCase{-3e9, 360 - 216 - 90},      // -2147483648 mod 359 = -216
                    SeedCase{-1000.7, 360 + (360 - 282) - 90}));

TEST_F(Flights, NonFiniteTickAtStartupTakesTheLastTickSeen) {
    sim.tick = 1000;
    update();
    sim.tick = kNaN;
    sim.serve(panel);
    panel.attach(dgmk());
    update();
    EXPECT_NEAR(headingFromNeedle(needle("DGMK")), 282.0, 1e-9);
}

// A flight of a minute with a turn, at 18 updates a second.
std::vector<SimState> turningFlight() {
    std::vector<SimState> rows;
    SimState s;
    s.latitude = 55 * SimState::kLatitudeUnitsPerDeg;
    s.speedLon = 400 / 0.911;
    for (int n = 0; n < 18 * 60; ++n) {
        s.tick = 500 + n;
        s.time = n / 18.0;
        s.turnRate = n > 300 && n < 700 ? 384 : 0;
        s.bank = n > 300 && n < 700 ? 25 : 0;
        s.heading = std::fmod(30 + std::max(0, std::min(n, 700) - 300) * 3.0 / 18, 360);
        s.magHeading = std::fmod(s.heading + 352, 360);
        rows.push_back(s);
    }
    return rows;
}

std::vector<double> fly(const std::vector<SimState>& rows) {
    PanelFixture f;
    std::vector<double> seen;
    for (size_t n = 0; n < rows.size(); ++n) {
        rows[n].serve(f.panel);
        if (n == 0) f.panel.attach(f.dgmk());
        f.panel.update();
        for (const char* dial : {"DMK", "DGMK"}) {
            seen.push_back(f.needle(dial));
            seen.push_back(f.card(dial));
        }
        seen.push_back(f.lampImage());
    }
    return seen;
}

TEST(BadSamples, ANonFiniteValueIsTheLastGoodValueAgain) {
    const std::vector<SimState> clean = turningFlight();
    for (double SimState::*field :
         {&SimState::tick, &SimState::time, &SimState::turnRate, &SimState::bank,
          &SimState::speedLon, &SimState::speedLat, &SimState::heading, &SimState::latitude,
          &SimState::magHeading}) {
        for (const double bad : {kNaN, kInf, -kInf}) {
            std::vector<SimState> glitched = clean, repeated = clean;
            for (const int n : {1, 350, 351, 900}) {
                glitched[n].*field = bad;
                repeated[n].*field = repeated[n - 1].*field;
            }
            const std::vector<double> seen = fly(glitched);
            ASSERT_EQ(seen, fly(repeated)) << "value " << bad;
            for (const double v : seen) ASSERT_TRUE(std::isfinite(v));
        }
    }
}

// Straight and level at 55N on magnetic heading 40; from update 60 on, heading 200
// with the sync key held, so the gyro is brought onto whatever the sensor reads.
std::vector<SimState> turnOntoSouth() {
    std::vector<SimState> rows;
    SimState s;
    s.latitude = 55 * SimState::kLatitudeUnitsPerDeg;
    s.speedLon = 400 / 0.911;
    for (int n = 0; n < 800; ++n) {
        s.tick = 500 + n;
        s.time = n / 18.0;
        s.heading = s.magHeading = n < 60 ? 40 : 200;
        rows.push_back(s);
    }
    return rows;
}

struct HugeSample {
    const char* name;
    void (*glitch)(std::vector<SimState>& rows);  // rows 50 and on, before the turn
};

class HugeSamples : public testing::TestWithParam<HugeSample> {};

TEST_P(HugeSamples, LeaveBothSensorsFollowingTheField) {
    std::vector<SimState> rows = turnOntoSouth();
    GetParam().glitch(rows);
    PanelFixture f;
    for (size_t n = 0; n < rows.size(); ++n) {
        rows[n].serve(f.panel);
        if (n == 0) f.panel.attach(f.dgmk());
        if (n >= 60) f.panel.click(f.syncKey(), 10, 10);
        f.panel.update();
    }
    EXPECT_NEAR(angleBetween(headingFromNeedle(f.needle("DMK")), 200), 0.0, 0.5);
    EXPECT_NEAR(angleBetween(headingFromNeedle(f.needle("DGMK")), 200), 0.0, 1.5);
}

INSTANTIATE_TEST_SUITE_P(
    Glitches, HugeSamples,
    testing::Values(
        // Its square overflows: the total speed is infinite, and in no turn the turn
        // angle is infinity times zero.
        HugeSample{"SpeedTooGreatToSquare",
                   [](std::vector<SimState>& r) { r[50].speedLon = 1e200; }},
        // From one update to the next both differ by more than the largest double:
        // the acceleration is infinity over infinity.
        HugeSample{"SpeedAndTimeLeapPastTheLargestDouble",
                   [](std::vector<SimState>& r) {
                       r[50].speedLon = r[50].time = -1e308;
                       r[51].speedLon = r[51].time = 1e308;
                   }}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(Flights, AtTheMagneticEquatorHeadingNorthTheDialsStayDefined) {
    // Across and vertical field components both vanish: the sensor keeps its last
    // heading, so the dials hold still rather than go undefined.
    sim.magHeading = 10;
    for (int n = 1; n <= 50; ++n) {
        sim.tick = n;
        sim.time = n / 18.0;
        update();
    }
    const double dmkBefore = needle("DMK");
    sim.magHeading = 0;
    for (int n = 51; n <= 300; ++n) {
        sim.tick = n;
        sim.time = n / 18.0;
        sim.bank = n % 40;
        update();
        ASSERT_TRUE(std::isfinite(needle("DMK")));
        ASSERT_TRUE(std::isfinite(needle("DGMK")));
    }
    EXPECT_TRUE(std::isfinite(dmkBefore));
}

TEST_F(Flights, GyroStaysSlavedThroughFortyHoursAtThePole) {
    // Straight and level at 90N, per-start rate -0.018 (tick 37): the slaving
    // correction grows by a turn in a day and a half while the dial stays aligned.
    sim.tick = 37;
    sim.latitude = 10001750;
    sim.serve(panel);
    panel.attach(dgmk());
    const int updatesPerSecond = 3;
    const long updates = 40L * 3600 * updatesPerSecond;
    double worst = 0.0;
    for (long n = 1; n <= updates; ++n) {
        sim.tick = 37 + static_cast<double>(n);
        sim.time = static_cast<double>(n) / updatesPerSecond;
        update();
        if (n > 3L * 3600 * updatesPerSecond) {
            worst = std::max(worst, std::fabs(angleBetween(headingFromNeedle(needle("DGMK")), 0.0)));
        }
    }
    EXPECT_LT(worst, 1.0);
}

}  // namespace
