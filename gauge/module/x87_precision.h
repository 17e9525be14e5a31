// The x87 unit's precision belongs to the host. A Direct3D host may leave it at 24
// bits, and on 32-bit x86 the math library computes atan, asin, pow and their
// kin on the x87 unit, so the dials would drop to single precision. A dial's update
// holds the unit at 53 bits and gives the host its own mode back on the way out.
// Everything else is SSE arithmetic, which the x87 mode does not touch.
#pragma once

#include <cstdint>

#if defined(__i386__)

struct DoublePrecisionScope {
    uint16_t hostMode;

    DoublePrecisionScope() {
        asm volatile("fnstcw %0" : "=m"(hostMode) : : "memory");
        // Precision control, bits 8 and 9: 10 is 53 bits.
        const uint16_t doubleMode = static_cast<uint16_t>((hostMode & ~0x0300u) | 0x0200u);
        asm volatile("fldcw %0" : : "m"(doubleMode) : "memory");
    }
    ~DoublePrecisionScope() { asm volatile("fldcw %0" : : "m"(hostMode) : "memory"); }
    DoublePrecisionScope(const DoublePrecisionScope&) = delete;
    DoublePrecisionScope& operator=(const DoublePrecisionScope&) = delete;
};

#else

// On x86-64 the math library computes in SSE registers.
struct DoublePrecisionScope {};

#endif
