/*
 * Checks how raw simulator values become the inputs the compasses work on: angle wrapping, the
 * tick's conversion to a 32-bit integer, and the scaling of the other variables. The two small
 * helpers build a raw sample, either with one slot set or with the same value everywhere, and
 * convertInputs turns it into a SimInputs under a mask of variables. Since convertInputs writes
 * into an existing SimInputs, the later tests also look at what it leaves untouched.
 */
#include "gauge/inputs/sim_inputs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(Wrapping, TakesOneStepEachWay) {
    // Both ends stay as they are: 360 is not folded to 0, nor -180 to 180 below.
    EXPECT_EQ(wrap360(360.0), 360.0);
    EXPECT_EQ(wrap360(-1.0), 359.0);
    // A single step of 360 is taken, not a modulo, so 721 ends at 361 and -400 at -40, both still
    // outside one turn.
    EXPECT_EQ(wrap360(721.0), 361.0);
    EXPECT_EQ(wrap360(-400.0), -40.0);
    EXPECT_EQ(wrapSigned180(180.0), 180.0);
    EXPECT_EQ(wrapSigned180(190.0), -170.0);
    EXPECT_EQ(wrapSigned180(-190.0), 170.0);
    EXPECT_EQ(wrapSigned180(-180.0), -180.0);
}

struct TickCase {
    double value;
    int32_t tick;
};

class TickConversion : public testing::TestWithParam<TickCase> {};

TEST_P(TickConversion, TruncatesTowardZeroAndSaturates) {
    EXPECT_EQ(tickFromValue(GetParam().value), GetParam().tick) << GetParam().value;
}

// -0.9 gives 0 where rounding down would give -1. 2147483647.9 still truncates into range, while
// 2147483648.0 is the first value that has to saturate.
INSTANTIATE_TEST_SUITE_P(
    Values, TickConversion,
    testing::Values(TickCase{17.9, 17}, TickCase{-0.9, 0}, TickCase{-17.9, -17},
                    TickCase{2147483647.9, INT32_MAX}, TickCase{2147483648.0, INT32_MAX},
                    TickCase{3e9, INT32_MAX}, TickCase{1e300, INT32_MAX},
                    TickCase{-2147483648.9, INT32_MIN}, TickCase{-3e9, INT32_MIN},
                    TickCase{-1e300, INT32_MIN}));

// The other slots are zero.
SimValues valuesWith(VarSlot slot, double value) {
    SimValues v{};
    v.raw[slot] = value;
    return v;
}

SimValues allValues(double value) {
    SimValues v;
    for (double& raw : v.raw) raw = value;
    return v;
}

struct ConversionCase {
    VarSlot slot;
    double raw;
    // A member pointer lets one test body read whichever field the slot feeds.
    double SimInputs::*field;
    double expected;
};

class Conversion : public testing::TestWithParam<ConversionCase> {};

TEST_P(Conversion, ConvertsTheRawValue) {
    const ConversionCase c = GetParam();
    SimInputs in{};
    convertInputs(in, valuesWith(c.slot, c.raw), kVarsAll);
    // Scaled values such as -100 * 0.911 may differ from the literal in the last bits, so the
    // comparison allows a few units of rounding.
    EXPECT_DOUBLE_EQ(in.*(c.field), c.expected) << "raw " << c.raw;
}

INSTANTIATE_TEST_SUITE_P(
    Fields, Conversion,
    testing::Values(
        // Bank takes only the upper step.
        ConversionCase{kVarBank, 180, &SimInputs::bankDeg, 180},
        ConversionCase{kVarBank, 190, &SimInputs::bankDeg, -170},
        ConversionCase{kVarBank, -200, &SimInputs::bankDeg, -200},
        ConversionCase{kVarHeading, 360, &SimInputs::headingDeg, 360},
        ConversionCase{kVarHeading, -1, &SimInputs::headingDeg, 359},
        ConversionCase{kVarMagHeading, 721, &SimInputs::magHeadingDeg, 361},
        ConversionCase{kVarLatitude, 10001750, &SimInputs::latDeg, 90},
        ConversionCase{kVarLatitude, -5000875, &SimInputs::latDeg, -45},
        ConversionCase{kVarSpeedLon, 1000, &SimInputs::speedLon, 911},
        ConversionCase{kVarSpeedLat, -100, &SimInputs::speedLat, -91.1},
        ConversionCase{kVarTimeSec, 12.5, &SimInputs::timeSec, 12.5},
        ConversionCase{kVarTurnRate, -384, &SimInputs::turnRateRaw, -384}));

TEST(Conversion, TakesOnlyTheDialsOwnVariables) {
    SimInputs in{};
    // 50 lies inside every wrap range, so the heading arrives unchanged, and a field outside the
    // mask shows up by keeping its initial 0.
    convertInputs(in, allValues(50.0), kVarsDmk);
    EXPECT_EQ(in.tick, 50);
    EXPECT_EQ(in.magHeadingDeg, 50.0);
    EXPECT_EQ(in.turnRateRaw, 0.0);
    EXPECT_EQ(in.speedLat, 0.0);
    EXPECT_EQ(in.headingDeg, 0.0);
}

TEST(Conversion, NonFiniteValueKeepsTheFieldsPreviousValue) {
    SimInputs in{};
    // 30 rather than 0, so that a field reset to zero by a bad sample would be noticed.
    convertInputs(in, allValues(30.0), kVarsAll);
    const SimInputs before = in;
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()}) {
        // The same object takes all three bad values in turn, so the good values must survive
        // repeated bad samples. A NaN let through would also fail, as it equals nothing.
        convertInputs(in, allValues(bad), kVarsAll);
        EXPECT_EQ(in.tick, before.tick);
        EXPECT_EQ(in.timeSec, before.timeSec);
        EXPECT_EQ(in.turnRateRaw, before.turnRateRaw);
        EXPECT_EQ(in.bankDeg, before.bankDeg);
        EXPECT_EQ(in.speedLon, before.speedLon);
        EXPECT_EQ(in.speedLat, before.speedLat);
        EXPECT_EQ(in.headingDeg, before.headingDeg);
        EXPECT_EQ(in.latDeg, before.latDeg);
        EXPECT_EQ(in.magHeadingDeg, before.magHeadingDeg);
    }
}

}  // namespace
