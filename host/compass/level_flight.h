// The snapshot's flight: a short straight and level flight that sets both dials'
// courses and leaves one readout shown.
#pragma once

#include "host/flight/flight.h"
#include "host/loader/gauge_module.h"

// Straight and level at 450 km/h, magnetic heading 75, true heading 80, latitude 55
// north, one update per tick. The DGMK is attached at a tick that starts its gyro
// aligned; the DMK's course knob is held up for the first 30 updates and the DGMK's
// down for the first 20, each clicked where its mouse table puts that knob half, so
// at the end the DMK shows its readout and the DGMK's has gone. A module without
// those dials or their knobs (another maker's) flies the same flight unclicked.
Flight levelFlight(const GaugeModule& module);

inline constexpr int kLevelFlightUpdates = 100;
// What the panel shows after it: the heading, and what each dial shows.
inline constexpr const char* kLevelFlightHeading = "magnetic heading 75";
inline constexpr const char* kLevelFlightDmkShows = "DMK course 30, readout shown";
inline constexpr const char* kLevelFlightDgmkShows = "DGMK course 340, readout gone";
