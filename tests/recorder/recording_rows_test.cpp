// The recorder's numbers, formatted in integers with no heap, are printf's "%.17g":
// compared on the doubles where conversions go wrong and on random bit patterns.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "recorder/recording_rows.h"

namespace {

// Formats one number through appendNumber, which moves at past the characters it writes; the
// string is built from that span, so no terminating null is relied on. The 64 bytes hold the
// longest text %.17g gives a double, 24 characters as in -1.7976931348623157e+308.
std::string recorded(double value) {
    char text[64];
    char* at = text;
    EXPECT_TRUE(appendNumber(at, text + sizeof text, value));
    return std::string(text, at);
}

std::string printed(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Copies the bit pattern as it is, so that NaNs, infinities and subnormals can be made as well as
// ordinary numbers.
double fromBits(uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

TEST(RecordedNumbers, AreWrittenAsPrintfWritesThemToSeventeenDigits) {
    // Several cases sit where %.17g changes form: 1e16 is still written out in 17 digits, while
    // 1e17 takes an exponent; 1e-4 is written 0.0001 or its 17-digit like, while the double just
    // below it takes e-05.
    const double cases[] = {0.0, -0.0, 1.0, -1.0, 0.1, 1.0 / 3, 2.0 / 3, 1e-4, 9.9999999999999991e-5, 1e16,
                            1e17, 99999999999999999.0, 123456789012345678.0, 0.5, 2.5, 1e21, 1e-300,
                            std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                            std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min(),
                            5e-324 * 3, 9007199254740993.0, 4503599627370497.5, 439.07793633369923,
                            6667833.333333334, 358.00274085326606, 0.055555555555555552, 1e308, -1e308,
                            3e9, 1.5e-5, 0.00012345678901234567};
    for (const double value : cases) EXPECT_EQ(recorded(value), printed(value)) << printed(value);
}

TEST(RecordedNumbers, MatchPrintfOnRandomBitPatterns) {
    std::mt19937_64 random(20261224);
    int compared = 0;
    for (int i = 0; i < 50000; ++i) {
        const double value = fromBits(random());
        // An exponent field of all ones is an infinity or a NaN, about 1 pattern in 2048, so some
        // 24 of the 50000 are passed over and the count below stays well above its floor.
        if (!std::isfinite(value)) continue;
        ASSERT_EQ(recorded(value), printed(value)) << printed(value);
        ++compared;
    }
    EXPECT_GT(compared, 47000);
}

TEST(RecordedNumbers, MatchPrintfOnTheMagnitudesASimulatorServesAndOnSubnormals) {
    std::mt19937_64 random(1975);
    for (int i = 0; i < 50000; ++i) {
        const uint64_t mantissa = random() & ((uint64_t{1} << 52) - 1);
        const uint64_t sign = (random() & 1) << 63;
        // Binary exponents of 2^-40 to 2^40, then none (subnormal).
        const uint64_t exponent = i % 2 == 0 ? static_cast<uint64_t>(1023 - 40 + static_cast<int>(random() % 81)) : 0;
        // Even turns get a biased exponent from 983 to 1063; odd turns get 0, which with a nonzero
        // mantissa makes a subnormal.
        const double value = fromBits(sign | (exponent << 52) | mantissa);
        ASSERT_EQ(recorded(value), printed(value)) << printed(value);
    }
}

TEST(RecordedNumbers, ReadBackToTheSameDoubleAndNameTheNonFinite) {
    // Seventeen significant digits are enough to tell any two doubles apart, so reading the text
    // back must give the very same value.
    for (const double value : {0.1, 1.0 / 3, 6.02214076e23, 5e-324}) {
        EXPECT_EQ(std::strtod(recorded(value).c_str(), nullptr), value);
    }
    EXPECT_EQ(recorded(std::nan("")), "nan");
    EXPECT_EQ(recorded(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(recorded(-std::numeric_limits<double>::infinity()), "-inf");
}

TEST(RecordedNumbers, AreNotWrittenWhereTheyDoNotFit) {
    // 0.1 takes 19 characters, 0.10000000000000001, and cannot fit in 8; the position must then
    // stay where it was, with no part of a number counted as written.
    char text[8];
    char* at = text;
    EXPECT_FALSE(appendNumber(at, text + sizeof text, 0.1));
    EXPECT_EQ(at, text);
}

}  // namespace
