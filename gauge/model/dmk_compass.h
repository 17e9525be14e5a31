// The remote magnetic compass: the sensed heading shown through a first-order lag
// stepped once per simulation tick.
#pragma once

#include "magnetic_sensor.h"

struct DmkCompass {
    SimInputs inputs;
    SensorState sensor;
    double heading;  // displayed heading, degrees, within [0, 360]
    int32_t prevTick;
};

// One update of the compass from a fresh snapshot of its inputs.
void dmkUpdate(DmkCompass& c, const SimInputs& in);
