// The x87 precision the panel leaves the module in while it drives it.
#include <gtest/gtest.h>

#include "host/panel/x87_mode.h"

namespace {

#if defined(__i386__) || defined(__x86_64__)

TEST(X87Precision, AScopeSetsItsPrecisionAndGivesTheOldOneBack) {
    const int start = x87Precision();
    for (const int outer : {24, 53, 64}) {
        for (const int inner : {0, 24, 53, 64}) {
            SCOPED_TRACE(std::to_string(outer) + " then " + std::to_string(inner));
            {
                const X87PrecisionScope o(outer);
                EXPECT_EQ(x87Precision(), outer);
                {
                    const X87PrecisionScope i(inner);
                    EXPECT_EQ(x87Precision(), inner == 0 ? outer : inner);
                }
                EXPECT_EQ(x87Precision(), outer);
            }
            EXPECT_EQ(x87Precision(), start);
        }
    }
}

TEST(X87Precision, TwentyFourBitsRoundExtendedArithmetic) {
    // The mode is in force: an x87 sum of 1 and 2^-30 keeps the small part only
    // with more than 24 bits.
    volatile long double one = 1.0L;
    volatile long double tiny = 0x1p-30L;
    volatile long double sum24;
    volatile long double sum64;
    {
        const X87PrecisionScope single(24);
        sum24 = one + tiny;
    }
    {
        const X87PrecisionScope extended(64);
        sum64 = one + tiny;
    }
    EXPECT_EQ(sum24, 1.0L);
    EXPECT_EQ(sum64, 1.0L + 0x1p-30L);
}

#endif

}  // namespace
