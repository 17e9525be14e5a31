// Replays a recorded flight through a panel and traces what the gauges showed.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "flight.h"
#include "host/panel/panel.h"

// Checks every click event's gauge against the panel's (GAUGE, or FILE!GAUGE where
// two modules share the name); throws InputError naming the place.
void checkFlightEvents(const Flight& flight, const Panel& panel);
// The same for one row of the flight `source` names.
void checkRowEvents(const std::string& source, const FlightRow& row, const Panel& panel);

// Called after each update with the row that drove it.
using UpdateObserver = std::function<void(const FlightRow& row, const Panel& panel)>;

// A row served to the panel: its values stored and its events applied (`attach`
// connects every gauge of the panel's window, a click goes to the gauge it names),
// before the update it drives.
void serveRow(Panel& panel, const FlightRow& row);

// For each row: stores its values, applies its events (`attach` connects every
// gauge of the panel's window, a click goes to the gauge it names), runs one update,
// then tells the observer. A row's events are checked against the panel as it comes.
void driveFlight(const Flight& flight, Panel& panel, const UpdateObserver& observer);
void driveFlight(FlightReader& flight, Panel& panel, const UpdateObserver& observer);

// What to say of a flight whose tick does not advance: the gauges then see no new
// simulation step. Known from the header, before the rows are read: a flight
// without a `tick` column. Known after them: a tick that never changed over more
// than one row. Empty otherwise.
std::string missingTickWarning(const FlightReader& flight);
std::string stillTickWarning(const FlightReader& flight);

// One row of a trace as it is formatted, field by field, each after a comma.
class TraceLine {
public:
    // 17 significant digits, as traceNumber writes them.
    void number(double value);
    // As shown, in quotes.
    void text(std::string_view shown);
    // 1 or 0.
    void flag(bool on) { line_ += on ? ",1" : ",0"; }

private:
    friend class TraceWriter;
    std::string line_;
};

// What a trace shows of the panel after each update: its columns' names, and what
// reads their fields from the gauges of the module it knows.
struct TraceColumns {
    std::string header;  // comma-separated
    // The fields of this update, one for each column.
    std::function<void(const Panel& panel, TraceLine& line)> fields;
};

// Called after each update's trace row with the update's number, from 1.
using AfterUpdate = std::function<void(int update)>;

// Writes a trace: its header (`row`, then the columns') at once, then one row per
// update asked for.
class TraceWriter {
public:
    TraceWriter(const TraceColumns& columns, std::ostream& out);
    // The row of what the gauges show now, numbered from 1.
    void row(const Panel& panel);

private:
    const TraceColumns& columns_;
    std::ostream& out_;
    int rows_ = 0;
    TraceLine line_;  // formatted in a buffer of its own: the trace is most of a replay's output
};

// Drives the flight and writes a trace of those columns as it goes: a header, then
// one row per update. Returns the number of updates.
int replayFlight(const Flight& flight, Panel& panel, std::ostream& trace,
                 const TraceColumns& columns, const AfterUpdate& afterUpdate = {});
int replayFlight(FlightReader& flight, Panel& panel, std::ostream& trace,
                 const TraceColumns& columns, const AfterUpdate& afterUpdate = {});

// A number as written in traces: 17 significant digits, so it reads back exactly
// (the digits of printf's "%.17g").
std::string traceNumber(double value);

// The flight in the replay format: the raw values as the host served them and the
// events, one row per update, numbers that read back exactly.
void writeReplayInputs(const Flight& flight, std::ostream& out);
