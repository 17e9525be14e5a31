// The x87 unit's precision belongs to the host. A Direct3D host may leave it at 24
// bits. On 32-bit Windows the module computes on the x87 unit alone (it runs on
// processors without SSE), and so does the math library's atan, asin, pow and their
// kin: in the host's mode the dials would drop to single precision. Every entry
// from the host that computes with doubles holds the unit at 53 bits, where each
// operation rounds as a 64-bit double does, and gives the host its own mode back on
// the way out: the dials' updates, the needle callbacks and the course knobs'
// handlers. The other callbacks and handlers only load, store, compare or convert
// doubles, which the precision does not change.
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
