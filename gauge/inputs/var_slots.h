// The simulator variables the dials read, in the order the module keeps them.
#pragma once

#include <cstdint>

#include "panels/sim_variables.h"

// The module keeps one record per variable, in this order.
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

inline constexpr uint32_t kVarTokens[kVarCount] = {
    kTokenTick,     kTokenTimeSec, kTokenTurnRate, kTokenBank,       kTokenSpeedLon,
    kTokenSpeedLat, kTokenHeading, kTokenLatitude, kTokenMagHeading,
};
