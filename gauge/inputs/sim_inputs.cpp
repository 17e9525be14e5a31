#include "sim_inputs.h"

#include <cmath>

#include "../module/exports.h"

constinit ModuleVarTable gModuleVars = {{
    {.token = kTokenTick},
    {.token = kTokenTimeSec},
    {.token = kTokenTurnRate},
    {.token = kTokenBank},
    {.token = kTokenSpeedLon},
    {.token = kTokenSpeedLat},
    {.token = kTokenHeading},
    {.token = kTokenLatitude},
    {.token = kTokenMagHeading},
}};

namespace {

// Simulator speeds times this are km/h.
constexpr double kSpeedToKmh = 0.911;
// Latitude units to degrees north.
constexpr double kLatitudeToDeg = 90.0 / 10001750.0;

}  // namespace

int32_t tickFromValue(double value) {
    if (value >= 2147483648.0) return INT32_MAX;
    if (value <= -2147483649.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

void convertInputs(SimInputs& in, const ModuleVarTable& table, VarMask mask) {
    for (int slot = 0; slot < kVarCount; ++slot) {
        const double v = table.vars[slot].value;
        if ((mask & (1u << slot)) == 0 || !std::isfinite(v)) continue;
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
}

void refreshInputs(SimInputs& in, VarMask mask) {
    const PanelServices* host = hostServices();
    for (int slot = 0; slot < kVarCount; ++slot) {
        if (mask & (1u << slot)) host->lookup_var(&gModuleVars.vars[slot]);
    }
    convertInputs(in, gModuleVars, mask);
}
