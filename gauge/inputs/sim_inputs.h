// Simulator inputs: the shared table of module variables, the per-dial snapshot
// converted from it, and the single-step angle wrapping used throughout.
#pragma once

#include <cstdint>

#include "../module/host_services.h"

// Tokens of the simulator variables the dials read.
enum VarToken : uint32_t {
    kTokenTick = 1,
    kTokenTimeSec = 604,
    kTokenTurnRate = 70,
    kTokenBank = 79,
    kTokenSpeedLon = 551,
    kTokenSpeedLat = 552,
    kTokenHeading = 86,
    kTokenLatitude = 71,
    kTokenMagHeading = 81,
};

// One record per variable, shared by both dials; each refreshes the ones it reads.
enum VarSlot : int {
    kVarTick,
    kVarTimeSec,
    kVarTurnRate,
    kVarBank,
    kVarSpeedLon,
    kVarSpeedLat,
    kVarHeading,
    kVarLatitude,
    kVarMagHeading,
    kVarCount,
};

struct ModuleVarTable {
    ModuleVar vars[kVarCount];
};

extern ModuleVarTable gModuleVars;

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
int32_t tickFromValue(double value);

// Converts the masked variables' current values into `in`. A value that is not
// finite leaves that field as it was, so one bad sample cannot poison a dial.
void convertInputs(SimInputs& in, const ModuleVarTable& table, VarMask mask);

// Looks up the masked variables through the host, then converts them.
void refreshInputs(SimInputs& in, VarMask mask);
