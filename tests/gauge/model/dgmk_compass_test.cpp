#include "gauge/model/dgmk_compass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A compass in straight flight, slaving allowed, its last update a running one.
DgmkCompass running() {
    DgmkCompass c{};
    c.timeRunning = 1;
    c.correctionOn = 1;
    return c;
}

// At the magnetic equator heading north the sensor repeats its last reading: a way
// to present the gyro an exact sensed heading.
SimInputs sensing(DgmkCompass& c, double sensed, int32_t tick, double timeSec = 0.0) {
    c.sensor.lastSensed = sensed;
    SimInputs in{};
    in.tick = tick;
    in.timeSec = timeSec;
    return in;
}

struct StartupCase {
    int32_t tick;
    double drift, driftRate;
};

class DgmkStartup : public testing::TestWithParam<StartupCase> {};

TEST_P(DgmkStartup, SeedsMisalignmentAndDriftRateFromTheTick) {
    const StartupCase s = GetParam();
    DgmkCompass c{};
    c.correction = 12.5;
    c.heading = 40.0;
    c.turnRate = 3.0;
    dgmkStartup(c, s.tick);
    EXPECT_EQ(c.drift, s.drift);
    EXPECT_DOUBLE_EQ(c.driftRate, s.driftRate);
    // Nothing else is reset.
    EXPECT_EQ(c.correction, 12.5);
    EXPECT_EQ(c.heading, 40.0);
    EXPECT_EQ(c.turnRate, 3.0);
}

INSTANTIATE_TEST_SUITE_P(
    Ticks, DgmkStartup,
    testing::Values(StartupCase{1000, 282, -0.017}, StartupCase{0, 0, -0.018},
                    StartupCase{37, 37, -0.018}, StartupCase{358, 358, 0.007},
                    StartupCase{359, 0, 0.008}, StartupCase{-1000, -282, -0.019},
                    StartupCase{INT32_MAX, 215, 0.003}));

struct FilterCase {
    double turnRate, raw, expected;
};

class TurnRateFilter : public testing::TestWithParam<FilterCase> {};

TEST_P(TurnRateFilter, GrowsSlowlyAndFallsTwiceAsFast) {
    const FilterCase f = GetParam();
    DgmkCompass c = running();
    c.turnRate = f.turnRate;
    SimInputs in = sensing(c, 0, 0);
    in.turnRateRaw = f.raw;
    dgmkUpdate(c, in);
    EXPECT_DOUBLE_EQ(c.turnRate, f.expected) << f.turnRate << " toward " << f.raw;
}

INSTANTIATE_TEST_SUITE_P(
    Rates, TurnRateFilter,
    testing::Values(FilterCase{10, 20, 10.08}, FilterCase{10, 0, 9.84}, FilterCase{0, 20, 0.32},
                    FilterCase{-10, -20, -10.08}, FilterCase{-10, 0, -9.84},
                    FilterCase{10, -10, 9.68}, FilterCase{0, -20, -0.32}));

TEST(TurnRateFilter, AStepPastTheLargestDoubleLeavesTheFilterAsItWas) {
    // From a large rate, a sample of the other sign so large that the difference
    // overflows: taken in, the rate would turn infinite, then undefined for good.
    DgmkCompass c = running();
    SimInputs in = sensing(c, 0, 0);
    in.turnRateRaw = 1e308;
    dgmkUpdate(c, in);
    const double large = c.turnRate;
    ASSERT_EQ(large, 2 * 0.008 * 1e308);
    in.turnRateRaw = -std::numeric_limits<double>::max();
    dgmkUpdate(c, in);
    EXPECT_EQ(c.turnRate, large);
    in.turnRateRaw = 0.0;
    dgmkUpdate(c, in);
    EXPECT_EQ(c.turnRate, large + 2 * 0.008 * (0.0 - large));
}

TEST(CorrectionCutout, TurningMeansTurnRateSquaredAbove450) {
    // No double squares to exactly 450: the boundary lies between these two.
    double below = std::sqrt(450.0);
    while (below * below > 450.0) below = std::nextafter(below, 0.0);
    const double above = std::nextafter(below, 100.0);
    ASSERT_GT(above * above, 450.0);
    for (const auto& [rate, count] : {std::pair{below, 7}, std::pair{above, 11}}) {
        DgmkCompass c = running();
        c.turnRate = rate;
        c.cutoutCount = 10;
        SimInputs in = sensing(c, 0, 1);
        in.turnRateRaw = rate;  // holds the filtered rate where it is
        dgmkUpdate(c, in);
        EXPECT_EQ(c.cutoutCount, count) << rate;
    }
}

TEST(CorrectionCutout, CountsOnlyNewTicksAndCutsOutAbove180) {
    DgmkCompass c = running();
    SimInputs in = sensing(c, 0, 0);
    in.turnRateRaw = c.turnRate = 100.0;
    for (int tick = 1; tick <= 180; ++tick) {
        in.tick = tick;
        dgmkUpdate(c, in);
        dgmkUpdate(c, in);  // the same tick again counts nothing
    }
    EXPECT_EQ(c.cutoutCount, 180);
    EXPECT_EQ(c.correctionOn, 1);
    in.tick = 181;
    dgmkUpdate(c, in);
    EXPECT_EQ(c.correctionOn, 0);
    for (int tick = 182; tick < 400; ++tick) {
        in.tick = tick;
        dgmkUpdate(c, in);
    }
    EXPECT_EQ(c.cutoutCount, 268);
}

TEST(PendulumTarget, WrapsAboveHalfATurnThenLimitsTo80) {
    // With no turn the target is the bank; the first filter step moves a fifth of it.
    for (const auto& [bank, pendulum] : {std::pair{190.0, -16.0}, std::pair{100.0, 16.0},
                                        std::pair{-100.0, -16.0}, std::pair{50.0, 10.0}}) {
        DgmkCompass c = running();
        SimInputs in = sensing(c, 0, 0);
        in.bankDeg = bank;
        dgmkUpdate(c, in);
        EXPECT_DOUBLE_EQ(c.sensor.pendulum, pendulum) << "bank " << bank;
    }
}

TEST(PendulumTarget, LeansWithTheTurnAtSpeed) {
    DgmkCompass c = running();
    c.turnRate = 384.0;  // 3 degrees per second
    SimInputs in = sensing(c, 0, 0);
    in.turnRateRaw = 384.0;
    in.speedLon = 300.0;
    in.speedLat = 400.0;  // 500 km/h in all
    dgmkUpdate(c, in);
    const double turnAngle =
        std::atan(500.0 * (384.0 * 0.0078125 * (1 / 57.295779513)) * (1 / (3.6 * 9.81))) *
        57.295779513;
    EXPECT_DOUBLE_EQ(c.sensor.pendulum, turnAngle * 0.2);
}

TEST(PendulumTarget, AnUndefinedTurnAngleLeavesThePendulumWhereItWas) {
    // A speed too great to square makes the total speed infinite; with no turn the
    // turn angle is then infinity times zero. The pendulum holds, and follows the
    // bank again once the speed is one.
    DgmkCompass c = running();
    c.sensor.pendulum = 4.0;
    SimInputs in = sensing(c, 0, 0);
    in.speedLon = 1e200;
    dgmkUpdate(c, in);
    EXPECT_EQ(c.sensor.pendulum, 4.0);
    in.speedLon = 400.0;
    in.bankDeg = 50.0;
    dgmkUpdate(c, in);
    EXPECT_DOUBLE_EQ(c.sensor.pendulum, (50.0 - 4.0) * 0.2 + 4.0);
}

TEST(Drift, FollowsTheEarthRateAtThePoleAndThePerStartRateAtTheEquator) {
    for (const auto& [lat, rate, change] :
         {std::tuple{90.0, 0.0, -0.025}, std::tuple{0.0, 0.013, 0.013},
          std::tuple{-90.0, 0.0, 0.025}, std::tuple{30.0, -0.018, -0.0304992}}) {
        DgmkCompass c = running();
        c.drift = 100.0;
        c.driftRate = rate;
        SimInputs in = sensing(c, 0, 0, 6.5);
        in.latDeg = lat;
        dgmkUpdate(c, in);
        EXPECT_NEAR(c.drift - 100.0, change, 5e-8) << "lat " << lat;
        EXPECT_EQ(c.driftTime, 6.5);
        EXPECT_EQ(c.timeRunning, 0);
    }
}

TEST(Drift, StepsEverySixSecondsAndNotTwiceInARow) {
    DgmkCompass c = running();
    c.drift = 10.0;
    c.driftRate = 0.01;
    dgmkUpdate(c, sensing(c, 0, 0, 6.0));  // not above 6: no step
    EXPECT_EQ(c.drift, 10.0);
    EXPECT_EQ(c.timeRunning, 1);
    dgmkUpdate(c, sensing(c, 0, 0, 6.01));
    EXPECT_DOUBLE_EQ(c.drift, 10.01);
    // The very next update steps again (time jumped), but adds nothing: the step
    // before left timeRunning at 0.
    dgmkUpdate(c, sensing(c, 0, 0, 20.0));
    EXPECT_DOUBLE_EQ(c.drift, 10.01);
    EXPECT_EQ(c.driftTime, 20.0);
}

TEST(Drift, WrapsIntoOneTurn) {
    DgmkCompass c = running();
    c.drift = -0.5;
    dgmkUpdate(c, sensing(c, 0, 0, 0.0));
    EXPECT_EQ(c.drift, 359.5);
    c.drift = 360.5;
    dgmkUpdate(c, sensing(c, 0, 0, 0.0));
    EXPECT_DOUBLE_EQ(c.drift, 0.5);
}

TEST(Drift, FirstUpdateAfterStartupAtTime100KeepsTheSeed) {
    DgmkCompass c{};
    dgmkStartup(c, 1000);
    SimInputs in = sensing(c, 0, 1000, 100.0);
    dgmkUpdate(c, in);
    EXPECT_EQ(c.driftTime, 100.0);
    EXPECT_EQ(c.drift, 282.0);
    EXPECT_EQ(c.heading, 282.0);
}

TEST(Drift, FrozenTimeOtherThanTheStepsKeepsRunning) {
    DgmkCompass c = running();
    c.driftTime = 3.0;
    for (int tick = 1; tick < 5; ++tick) {
        dgmkUpdate(c, sensing(c, 0, tick, 4.0));
        EXPECT_EQ(c.timeRunning, 1);
    }
}

struct SlewCase {
    const char* what;
    double heading, sensed;  // err = heading - sensed
    int fastSlew, cutoutCount;
    double correction;
};

class Slaving : public testing::TestWithParam<SlewCase> {};

TEST_P(Slaving, TakesTheSlowTermAlwaysAndTheFastTermOutsideOneDegree) {
    const SlewCase s = GetParam();
    DgmkCompass c = running();
    c.heading = s.heading;
    c.fastSlew = s.fastSlew;
    c.syncCount = s.fastSlew ? 18 : 0;
    c.cutoutCount = s.cutoutCount;
    dgmkUpdate(c, sensing(c, s.sensed, 1));
    EXPECT_DOUBLE_EQ(c.correction, s.correction) << s.what;
}

INSTANTIATE_TEST_SUITE_P(
    Errors, Slaving,
    testing::Values(SlewCase{"err 0", 100, 100, 0, 0, 0.0028},
                    SlewCase{"err 0.5, fast", 100.5, 100, 1, 0, -0.0028},
                    SlewCase{"err 1, fast", 100, 99, 1, 0, -0.0028},
                    SlewCase{"err -1, fast", 99, 100, 1, 0, 0.0028},
                    SlewCase{"err 5, fast", 105, 100, 1, 0, -0.0028 - 0.83},
                    SlewCase{"err -5, fast", 95, 100, 1, 0, 0.0028 + 0.83},
                    SlewCase{"err -170 across north", 10, 180, 1, 0, 0.0028 + 0.83},
                    SlewCase{"cut out, fast", 105, 100, 1, 200, -0.83},
                    SlewCase{"cut out, slow", 105, 100, 0, 200, 0.0}));

TEST(Slaving, NothingMovesWithoutANewTick) {
    DgmkCompass c = running();
    c.heading = 50.0;
    c.fastSlew = 1;
    c.syncCount = 18;
    c.cutoutCount = 100;
    dgmkUpdate(c, sensing(c, 80, 0, 1.0));
    dgmkUpdate(c, sensing(c, 80, 0, 2.0));
    EXPECT_EQ(c.correction, 0.0);
    EXPECT_EQ(c.cutoutCount, 100);
    EXPECT_EQ(c.syncCount, 16);  // one per update
    EXPECT_EQ(c.fastSlew, 1);
}

TEST(Slaving, AfterADriftStepTheSlowTermWaits) {
    DgmkCompass c = running();
    c.heading = 50.0;
    dgmkUpdate(c, sensing(c, 80, 1, 7.0));  // drift step: timeRunning now 0
    const double after = c.correction;
    EXPECT_DOUBLE_EQ(after, 0.0028);
    dgmkUpdate(c, sensing(c, 80, 2, 7.0));
    EXPECT_EQ(c.correction, after);
    // Time moves on: the update sets timeRunning, the one after slaves again.
    dgmkUpdate(c, sensing(c, 80, 3, 7.05));
    EXPECT_EQ(c.correction, after);
    dgmkUpdate(c, sensing(c, 80, 4, 7.1));
    EXPECT_DOUBLE_EQ(c.correction, after + 0.0028);
}

TEST(Slaving, CorrectionStaysWithinOneTurnByWholeTurns) {
    // Past a whole turn either way it is brought back by exactly one turn.
    DgmkCompass up = running();
    up.correction = 359.5;
    up.fastSlew = 1;
    up.syncCount = 18;
    up.heading = 100.0;
    dgmkUpdate(up, sensing(up, 120, 1));
    EXPECT_EQ(up.correction, 359.5 + 0.0028 + 0.83 - 360.0);
    EXPECT_NEAR(up.heading, 0.3328, 1e-12);

    DgmkCompass down = running();
    down.correction = -359.5;
    down.fastSlew = 1;
    down.syncCount = 18;
    down.heading = 120.0;
    dgmkUpdate(down, sensing(down, 100, 1));
    EXPECT_EQ(down.correction, -359.5 - 0.0028 - 0.83 + 360.0);
    EXPECT_NEAR(down.heading, 359.6672, 1e-12);

    // Within a turn nothing changes.
    DgmkCompass within = running();
    within.correction = 359.0;
    within.heading = 100.0;
    dgmkUpdate(within, sensing(within, 120, 1));
    EXPECT_EQ(within.correction, 359.0 + 0.0028);
}

}  // namespace
