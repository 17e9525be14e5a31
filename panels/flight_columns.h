// The columns of a flight in the replay format: one row per gauge update, the raw
// values the simulator served by these tokens, then the row's panel events. The
// host reads flights in it; a recorder module writes them.
#pragma once

#include <array>
#include <cstdint>

#include "panels/sim_variables.h"

struct FlightVariable {
    const char* column;
    uint32_t token;
};
inline constexpr std::array<FlightVariable, 9> kFlightVariables = {{
    {"tick", kTokenTick},
    {"time", kTokenTimeSec},
    {"turn_rate", kTokenTurnRate},
    {"bank", kTokenBank},
    {"speed_lon", kTokenSpeedLon},
    {"speed_lat", kTokenSpeedLat},
    {"heading", kTokenHeading},
    {"latitude", kTokenLatitude},
    {"mag_heading", kTokenMagHeading},
}};

// The events column: space-separated events, of which `attach` connects the panel
// window's gauges (service 14) before the row's update.
inline constexpr const char* kFlightEventsColumn = "events";
inline constexpr const char* kFlightAttachEvent = "attach";

// The recorder module's gauge, by its name: the host's trace of other modules' gauges
// passes over it, as it does over the compass's, both being this project's own.
inline constexpr const char* kRecorderGaugeName = "FlightRecorder";

// The environment variable through which a host names the folder where recorder
// modules it loads write their recordings; the simulator sets none, and a module
// then takes its platform's default.
inline constexpr const char* kRecordingsFolderVariable = "FLIGHT_RECORDINGS_DIR";
