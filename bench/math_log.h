// The math-library calls of one gauge update, as the recording build of the module
// makes them: which function, on which arguments, in call order.
#pragma once

#include <cstdint>

enum class MathFn : uint8_t { Sin, Cos, SinCos, Atan, Asin, Pow };

struct MathCall {
    MathFn fn;
    double x;
    double y;  // pow's exponent; 0 otherwise
};

struct MathLog {
    static constexpr int kCapacity = 64;
    int count;
    bool overflowed;  // more calls than kCapacity since the last clear
    MathCall calls[kCapacity];
};

// Exported by the recording build only.
extern "C" MathLog* RemoteCompassMathLog();
using MathLogAccessor = MathLog* (*)();
