#include "gauge/model/magnetic_sensor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

SimInputs level(double latDeg, double magHeadingDeg, double bankDeg = 0.0) {
    SimInputs in{};
    in.latDeg = latDeg;
    in.magHeadingDeg = magHeadingDeg;
    in.bankDeg = bankDeg;
    return in;
}

double senseOnce(const SimInputs& in, double pendulumTarget = 0.0) {
    SensorState s{};
    return sense(s, in, pendulumTarget);
}

struct SenseCase {
    double lat, mag, bank, expected, tolerance;
};

class SensedHeading : public testing::TestWithParam<SenseCase> {};

TEST_P(SensedHeading, MatchesThePendulousSensor) {
    const SenseCase c = GetParam();
    EXPECT_NEAR(senseOnce(level(c.lat, c.mag, c.bank)), c.expected, c.tolerance)
        << "lat " << c.lat << " mag " << c.mag << " bank " << c.bank;
}

INSTANTIATE_TEST_SUITE_P(
    LevelAndBanked, SensedHeading,
    testing::Values(
        // Level and unaccelerated: the magnetic heading, at any latitude off the equator.
        SenseCase{60, 90, 0, 90, 1e-9}, SenseCase{45, 200, 0, 200, 1e-9},
        SenseCase{-70, 300, 0, 300, 1e-9}, SenseCase{5, 0, 0, 0, 0},
        // Banked 20 with the pendulum level: the northerly error grows with the dip.
        SenseCase{10, 0, 20, 3.81, 0.005}, SenseCase{30, 0, 20, 15.6, 0.05},
        SenseCase{60, 0, 20, 53.4, 0.05}, SenseCase{80, 0, 20, 85.2, 0.05},
        // The same dip north and south, with the southern roll rotation.
        SenseCase{30, 45, 20, 53.1, 0.05}, SenseCase{-30, 45, 20, 28.6, 0.05}));

TEST(SensedHeading, NorthComesBackJustBelow360) {
    const double h = senseOnce(level(45, 360));
    EXPECT_LT(h, 360.0);
    EXPECT_GT(h, 360.0 - 1e-9);
}

TEST(SensedHeading, PitchTiltIsLimitedTo20Degrees) {
    auto withAccelAngle = [](double angle) {
        SensorState s{};
        s.accelAngle = angle;
        return sense(s, level(60, 30), 0.0);
    };
    EXPECT_NE(withAccelAngle(20), withAccelAngle(0));
    EXPECT_EQ(withAccelAngle(30), withAccelAngle(20));
    EXPECT_EQ(withAccelAngle(-30), withAccelAngle(-20));
}

TEST(SensedHeading, PendulumFiltersItsTargetWithinTwentyDegrees) {
    SensorState s{};
    sense(s, level(60, 30), 10.0);
    EXPECT_DOUBLE_EQ(s.pendulum, 2.0);
    sense(s, level(60, 30), 200.0);
    EXPECT_EQ(s.pendulum, 20.0);
    s.pendulum = 0.0;
    sense(s, level(60, 30), -200.0);
    EXPECT_EQ(s.pendulum, -20.0);
}

TEST(SensedHeading, UndefinedFieldKeepsThePreviousHeading) {
    SensorState s{};
    // At the magnetic equator heading north the field's across and vertical parts
    // both vanish: nothing defined before, so zero.
    EXPECT_EQ(sense(s, level(0, 0), 0.0), 0.0);
    const double east = sense(s, level(0, 90), 0.0);
    EXPECT_NEAR(east, 90.0, 1e-9);
    EXPECT_EQ(sense(s, level(0, 0), 0.0), east);
    EXPECT_EQ(sense(s, level(0, 0, 15), 0.0), east);
}

TEST(SensedHeading, AcrossComponentIsKeptWithinTheFieldBeforeAsin) {
    // So small a heading that its square underflows: R is 0 while Y is not, and
    // |Y/R| is limited to 1, which gives a defined heading of north.
    SensorState s{};
    sense(s, level(0, 90), 0.0);
    EXPECT_EQ(sense(s, level(0, 1e-200), 0.0), 0.0);
}

TEST(Acceleration, FirstStepTakesTheWholeTimeSinceLoad) {
    SensorState s{};
    SimInputs in{};
    in.timeSec = 10.0;
    in.speedLon = 36.0;
    stepAcceleration(s, in);
    EXPECT_DOUBLE_EQ(s.accelFiltered, 36.0 * (1 / 3.6) / 10.0 * 0.05);
    EXPECT_EQ(s.prevSpeed, 36.0);
    EXPECT_EQ(s.prevTime, 10.0);
}

TEST(Acceleration, SameTimeLeavesTheFilterAndRecomputesTheAngle) {
    SensorState s{};
    s.prevSpeed = 100.0;
    s.prevTime = 5.0;
    s.accelFiltered = 2.0;
    SimInputs in{};
    in.timeSec = 5.0;
    in.speedLon = 500.0;
    stepAcceleration(s, in);
    EXPECT_EQ(s.prevSpeed, 100.0);
    EXPECT_EQ(s.prevTime, 5.0);
    EXPECT_EQ(s.accelFiltered, 2.0);
    EXPECT_EQ(s.accelAngle, std::atan(2.0 * (1 / 9.81)) * 57.295779513);
}

TEST(Acceleration, FilterNeverPassesTenAndTiltsAbout45Degrees) {
    SensorState s{};
    SimInputs in{};
    for (int i = 1; i <= 200; ++i) {
        in.timeSec = i * 0.05;
        in.speedLon = i * 1000.0;
        stepAcceleration(s, in);
        ASSERT_LE(s.accelFiltered, 10.0);
    }
    EXPECT_EQ(s.accelFiltered, 10.0);
    EXPECT_NEAR(s.accelAngle, 45.5, 0.1);
    in.timeSec += 1.0;
    for (int i = 0; i < 100; ++i, in.timeSec += 0.05) {
        in.speedLon -= 1e6;
        stepAcceleration(s, in);
    }
    EXPECT_EQ(s.accelFiltered, -10.0);
}

TEST(Acceleration, DifferencesPastTheLargestDoubleLeaveTheFilterAsItWas) {
    // Speed and time both change by more than the largest double: the raw
    // acceleration is infinity over infinity. Taken in, it would leave the filter,
    // and with it the sensed heading, undefined for good.
    SensorState s{};
    s.accelFiltered = 2.0;
    s.prevSpeed = -1e308;
    s.prevTime = -1e308;
    SimInputs in{};
    in.speedLon = 1e308;
    in.timeSec = 1e308;
    stepAcceleration(s, in);
    EXPECT_EQ(s.accelFiltered, 2.0);
    EXPECT_EQ(s.prevSpeed, 1e308);
    EXPECT_EQ(s.prevTime, 1e308);
    EXPECT_EQ(s.accelAngle, std::atan(2.0 * (1 / 9.81)) * 57.295779513);
}

}  // namespace
