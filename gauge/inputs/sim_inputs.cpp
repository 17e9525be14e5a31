/*
 * Turns raw simulator values into the units and angle ranges the compass models work in, one slot
 * at a time. Fields outside the mask keep their earlier contents.
 */
#include "sim_inputs.h"

#include <cmath>

// NaN would pass both range tests and make the cast undefined, so it must be filtered out first,
// as convertInputs does.
int32_t tickFromValue(double value) {
    if (value >= 2147483648.0) return INT32_MAX;
    // Values such as -2147483648.5 still truncate into range, so the limit lies one lower.
    if (value <= -2147483649.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

void convertInputs(SimInputs& in, const SimValues& values, VarMask mask) {
    for (int slot = 0; slot < kVarCount; ++slot) {
        const double v = values.raw[slot];
        if ((mask & (1u << slot)) == 0 || !std::isfinite(v)) continue;
        switch (slot) {
            case kVarTick: in.tick = tickFromValue(v); break;
            case kVarTimeSec: in.timeSec = v; break;
            case kVarTurnRate: in.turnRateRaw = v; break;
            // A bank of 350 becomes -10.
            case kVarBank: in.bankDeg = v > 180.0 ? v - 360.0 : v; break;  // the upper step only
            case kVarSpeedLon: in.speedLon = v * kSpeedToKmh; break;
            case kVarSpeedLat: in.speedLat = v * kSpeedToKmh; break;
            case kVarHeading: in.headingDeg = wrap360(v); break;
            case kVarLatitude: in.latDeg = v * kLatitudeToDeg; break;
            case kVarMagHeading: in.magHeadingDeg = wrap360(v); break;
            default: break;
        }
    }
}
