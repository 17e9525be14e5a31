// Simulator inputs: the per-dial snapshot converted from the variables' raw values,
// and the single-step angle wrapping used throughout.
#pragma once

#include <cmath>
#include <cstdint>

#include "var_slots.h"

// Which variables a dial reads, as bits of (1 << VarSlot).
using VarMask = uint32_t;
inline constexpr VarMask kVarsAll = (1u << kVarCount) - 1;
inline constexpr VarMask kVarsDmk = (1u << kVarTick) | (1u << kVarTimeSec) | (1u << kVarBank) |
                                    (1u << kVarSpeedLon) | (1u << kVarLatitude) |
                                    (1u << kVarMagHeading);

// A dial's converted snapshot of the simulator, filled at the start of its update.
struct SimInputs {
    int32_t tick;
    double timeSec;
    double turnRateRaw;  // 1/128 degree per second
    double bankDeg;
    double speedLon;  // km/h
    double speedLat;  // km/h
    double headingDeg;
    double latDeg;
    double magHeadingDeg;
};

// Subtract 360 once if above 360, then add 360 once if below 0: 360 itself stays.
inline double wrap360(double x) {
    if (x > 360.0) x -= 360.0;
    if (x < 0.0) x += 360.0;
    return x;
}

// A signed difference wrapped once toward +-180.
inline double wrapSigned180(double d) {
    if (d > 180.0) d -= 360.0;
    if (d < -180.0) d += 360.0;
    return d;
}

// Truncation toward zero to a signed 32-bit tick, saturating outside the range.
inline int32_t tickFromValue(double value) {
    if (value >= 2147483648.0) return INT32_MAX;
    if (value <= -2147483649.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// The variables' values as the simulator serves them, by slot.
struct SimValues {
    double raw[kVarCount];
};

// Converts one variable's raw value into its field of `in`. A value that is not
// finite leaves that field as it was, so one bad sample cannot poison a dial.
inline void convertInput(SimInputs& in, int slot, double v) {
    if (!std::isfinite(v)) return;
    switch (slot) {
        case kVarTick: in.tick = tickFromValue(v); break;
        case kVarTimeSec: in.timeSec = v; break;
        case kVarTurnRate: in.turnRateRaw = v; break;
        case kVarBank: in.bankDeg = v > 180.0 ? v - 360.0 : v; break;  // the upper step only
        case kVarSpeedLon: in.speedLon = v * kSpeedToKmh; break;
        case kVarSpeedLat: in.speedLat = v * kSpeedToKmh; break;
        case kVarHeading: in.headingDeg = wrap360(v); break;
        case kVarLatitude: in.latDeg = v * kLatitudeToDeg; break;
        case kVarMagHeading: in.magHeadingDeg = wrap360(v); break;
        default: break;
    }
}

// Converts the masked variables' values into `in`, as convertInput does each.
inline void convertInputs(SimInputs& in, const SimValues& values, VarMask mask) {
    for (int slot = 0; slot < kVarCount; ++slot) {
        if ((mask & (1u << slot)) != 0) convertInput(in, slot, values.raw[slot]);
    }
}
