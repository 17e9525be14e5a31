// What the live page shows of the linked-in compass beside its drawing: each dial as
// read from its elements, with its course, and the gyro's cut-out count and its
// correction, read from the module's own state.
#pragma once

#include "host/compass/compass_trace.h"
#include "host/json_writer.h"

// The members "dmk" and "dgmk" ({"card", "needle", "course", "shows", "readout",
// "readoutVisible"}), "cutoutCount", "correctionOn", "lamp" and "lampLit", written
// into the object `j` is writing.
void writeCompassNumbers(JsonWriter& j, const PanelReading& reading);
