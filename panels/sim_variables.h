// The simulator variables the panel system serves by token, and the raw units it
// serves them in. The one home of these numbers for every module, the host that
// serves them and the tests.
#pragma once

#include <cstdint>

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

// Raw units. Speeds times this are km/h.
inline constexpr double kSpeedToKmh = 0.911;
// Latitude: this many units are 90 degrees north.
inline constexpr double kLatitudeUnitsAtPole = 10001750.0;
inline constexpr double kLatitudeToDeg = 90.0 / kLatitudeUnitsAtPole;
inline constexpr double kLatitudeUnitsPerDeg = kLatitudeUnitsAtPole / 90.0;
// Turn rate in units of 1/128 degree per second.
inline constexpr double kRawTurnToDegPerSec = 0.0078125;
inline constexpr double kTurnRateUnitsPerDegPerSec = 128.0;
