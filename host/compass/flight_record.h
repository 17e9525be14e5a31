// What a flown scenario showed, update by update: the aircraft, what the two
// dials sensed and displayed, the courses, readouts, lamp and key.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "host/flight/replay.h"
#include "host/panel/panel.h"
#include "host/scenario/pilot.h"

struct UpdateRecord {
    AircraftState aircraft;
    double magHeadingDeg = 0;
    double dmkSensed = 0;   // the sensor's heading behind each dial, by the host's reference model
    double dmkShown = 0;    // the heading the needle's nose points at on the card
    double dgmkSensed = 0;
    double dgmkShown = 0;
    double dmkCourse = 0;
    double dgmkCourse = 0;
    std::string dmkReadout;
    std::string dgmkReadout;
    bool dmkReadoutShown = false;
    bool dgmkReadoutShown = false;
    bool lampLit = false;
    int cutoutCount = 0;    // the gyro's turn count, by the host's reference model
    bool syncPressed = false;
};

// Drives the scenario's flight through the panel, calling `frame` after every
// update (it may be empty), and returns one record per update.
std::vector<UpdateRecord> recordFlight(const ScenarioFlight& flown, Panel& panel,
                                       const UpdateObserver& frame = {});

// The flight record: one row per update, each column's unit in its name.
void writeFlightCsv(const std::vector<UpdateRecord>& records, std::ostream& out);
