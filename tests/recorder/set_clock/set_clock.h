// The flight recorder built for its tests with clocks they set: the module's clocks
// read what the test writes into its exported `RecorderClocks`, so spacing writes
// and naming recordings are tested without waiting.
#pragma once

#include "recorder/recording_clock.h"

struct SetClocks {
    uint32_t milliseconds;
    CalendarTime local;
    CalendarTime utc;
};
