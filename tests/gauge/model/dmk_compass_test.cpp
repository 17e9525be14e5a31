#include "gauge/model/dmk_compass.h"

#include <gtest/gtest.h>

namespace {

// At the magnetic equator heading north the sensor has no defined reading and
// repeats its last one: a way to present the lag an exact sensed heading.
SimInputs sensing(DmkCompass& c, double sensed, int32_t tick) {
    c.sensor.lastSensed = sensed;
    SimInputs in{};
    in.tick = tick;
    return in;
}

struct LagCase {
    double heading, sensed, expected;
};

class DmkLag : public testing::TestWithParam<LagCase> {};

TEST_P(DmkLag, ClosesATenthOfTheShorterWayPerTick) {
    const LagCase c = GetParam();
    DmkCompass dmk{};
    dmk.heading = c.heading;
    dmkUpdate(dmk, sensing(dmk, c.sensed, 1));
    EXPECT_DOUBLE_EQ(dmk.heading, c.expected) << c.heading << " toward " << c.sensed;
}

INSTANTIATE_TEST_SUITE_P(
    AcrossNorthAndSouth, DmkLag,
    testing::Values(LagCase{350, 10, 352}, LagCase{10, 350, 8}, LagCase{0, 180, 18},
                    LagCase{0, 190, 343}, LagCase{359, 19, 1}, LagCase{359, 9, 360},
                    LagCase{1, 341, 359}));

TEST(DmkLag, MovesOnlyOnANewTick) {
    DmkCompass dmk{};
    // Tick 0 at load is no new tick.
    dmkUpdate(dmk, sensing(dmk, 100, 0));
    EXPECT_EQ(dmk.heading, 0.0);
    dmkUpdate(dmk, sensing(dmk, 100, 7));
    EXPECT_DOUBLE_EQ(dmk.heading, 10.0);
    SimInputs again = sensing(dmk, 100, 7);
    again.timeSec = 1.0;
    again.speedLon = 50.0;
    dmkUpdate(dmk, again);
    EXPECT_DOUBLE_EQ(dmk.heading, 10.0);
    EXPECT_EQ(dmk.sensor.prevTime, 1.0);  // the acceleration step still ran
    EXPECT_EQ(dmk.prevTick, 7);
}

TEST(DmkLag, AnyTurnStaysWithinOneTurn) {
    DmkCompass dmk{};
    for (int tick = 1; tick < 5000; ++tick) {
        dmkUpdate(dmk, sensing(dmk, (tick * 7) % 360, tick));
        ASSERT_GE(dmk.heading, 0.0);
        ASSERT_LE(dmk.heading, 360.0);
    }
}

}  // namespace
