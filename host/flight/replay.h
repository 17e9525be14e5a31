// Replays a recorded flight through a panel and traces what the gauges showed.
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "flight.h"
#include "host/panel/panel.h"

// What one dial showed after an update.
struct DialReading {
    double card = 0.0;
    double needle = 0.0;
    std::string readout;
    bool readoutVisible = false;
};

struct PanelReading {
    DialReading dmk;
    DialReading dgmk;
    double lamp = 0.0;
};

// Reads the dials' and the lamp's elements after an update. Throws ModuleError
// when the module lacks one of the four gauges or their elements.
class PanelReader {
public:
    explicit PanelReader(const GaugeModule& module);
    PanelReading read(const Panel& panel) const;

private:
    struct DialElements {
        const ElementHeader* card;
        const ElementHeader* needle;
        const StringElement* readout;
    };
    DialElements dmk_;
    DialElements dgmk_;
    const ElementHeader* lamp_;
};

// Checks every event's gauge against the module's linkage; throws InputError.
void checkFlightEvents(const Flight& flight, const GaugeModule& module);

// Called after each update with the row that drove it.
using UpdateObserver = std::function<void(const FlightRow& row, const Panel& panel)>;

// For each row: stores its values, applies its events, runs one update, then tells
// the observer. A row's events are checked against the module as it comes.
void driveFlight(const Flight& flight, Panel& panel, const UpdateObserver& observer);
void driveFlight(FlightReader& flight, Panel& panel, const UpdateObserver& observer);

// Called after each update's trace row with the update's number, from 1.
using AfterUpdate = std::function<void(int update)>;

// Writes a trace: its header at once, then one row per update asked for.
class TraceWriter {
public:
    TraceWriter(const GaugeModule& module, std::ostream& out);
    // The row of what the gauges show now, numbered from 1.
    void row(const Panel& panel);

private:
    void integer(int value);
    void number(double value);
    void dial(const DialReading& d);

    PanelReader reader_;
    std::ostream& out_;
    int rows_ = 0;
    std::string line_;  // formatted in a buffer of its own: the trace is most of a replay's output
};

// Drives the flight and writes a trace as it goes: a header, then one row per
// update. Returns the number of updates.
int replayFlight(const Flight& flight, Panel& panel, std::ostream& trace,
                 const AfterUpdate& afterUpdate = {});
int replayFlight(FlightReader& flight, Panel& panel, std::ostream& trace,
                 const AfterUpdate& afterUpdate = {});

// A number as written in traces: 17 significant digits, so it reads back exactly
// (the digits of printf's "%.17g").
std::string traceNumber(double value);
