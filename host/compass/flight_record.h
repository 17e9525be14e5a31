// What a flown scenario showed, update by update: the aircraft, what the two
// dials sensed and displayed, the courses, readouts, lamp and key.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/flight/flight.h"
#include "host/compass/compass_trace.h"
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
    std::vector<FlightEvent> events;  // what the row did beside serving: attach, presses
    std::vector<TriggeredKeyEvent> keyEvents;  // what the update's gauges triggered
};

// The records of a flight, update by update as the panel is driven: what the dials
// showed, read from the panel, beside what the host's reference model sensed of the
// row (fed every row once, in order).
class UpdateRecorder {
public:
    // Another module than the compass has no dials to read: its records hold the
    // aircraft and the reference model's senses alone.
    explicit UpdateRecorder(const Panel& panel);
    ~UpdateRecorder();
    // After the update `row` drove.
    UpdateRecord record(const FlightRow& row, const Panel& panel, const AircraftState& aircraft,
                        double magHeadingDeg, bool syncPressed);

private:
    struct Probe;
    std::unique_ptr<Probe> probe_;
    std::optional<PanelReader> reader_;
};

// Drives the scenario's flight through the panel, calling `frame` after every
// update (it may be empty), and returns one record per update.
std::vector<UpdateRecord> recordFlight(const ScenarioFlight& flown, Panel& panel,
                                       const UpdateObserver& frame = {});

// The aircraft a recorded flight's row gives, from the raw values served (the units
// of panels/sim_variables.h): the speed is the served velocity's, the longitude is
// not served (NaN) and the acceleration is the speed's change since `previous`, the
// row before, over the served time between them (0 at the first row, and held where
// the time does not advance).
AircraftState servedAircraft(const FlightRow& row, const AircraftState* previous);
// The magnetic heading a row served, within [0, 360).
double servedMagHeading(const FlightRow& row);

// Replays a recorded flight through the panel, calling `frame` after every update
// (it may be empty), and returns one record per update: the aircraft as its rows
// served it, the sync key pressed where a row clicks the compass's key. Throws
// InputError naming the row that would pass the limit.
std::vector<UpdateRecord> recordReplay(FlightReader& flight, Panel& panel, const UpdateLimit& limit,
                                       const UpdateObserver& frame = {});

// The flight record: one row per update, each column's unit in its name.
void writeFlightCsv(const std::vector<UpdateRecord>& records, std::ostream& out);
