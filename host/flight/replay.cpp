/*
 * Feeds flight rows to a panel one at a time and writes what the gauges show as comma-separated
 * text. Flights held in memory and flights read from a stream are both wrapped as a function
 * giving the next row, so one loop drives them: check the row's clicks, store its values, apply
 * its events, update, then tell the observer. Replaying is that loop with an observer that writes
 * a trace row. The rest formats numbers, warns of a tick that stands still and writes a flight
 * back out.
 */
#include "replay.h"

#include <charconv>
#include <cmath>

#include "host/files/files.h"

namespace {

// Returns the end of what it wrote; no terminating zero is added.
char* writeTraceNumber(char* text /* 32 bytes */, double value) {
    // Formatted as printf's "%.17g" formats it, digit for digit. A whole number (the
    // cards, the lamp) it writes as an integer, which is quicker to make.
    constexpr double kPlainIntegers = 1e15;
    // Below 1e15 a whole double converts to long long exactly, and 17 digits hold it without an
    // exponent. NaN and the infinities fail the first comparison and go to the general form.
    if (std::fabs(value) < kPlainIntegers && value == std::trunc(value)) {
        // An integer has no negative zero, so the sign of -0.0 is written by hand, giving -0. The
        // limit below is 31 because this may have used one of the 32 bytes.
        if (value == 0 && std::signbit(value)) *text++ = '-';
        return std::to_chars(text, text + 31, static_cast<long long>(value)).ptr;
    }
    // The longest result is 24 characters: a sign, 17 digits, a point and an exponent such as
    // e-300.
    return std::to_chars(text, text + 32, value, std::chars_format::general, 17).ptr;
}

}  // namespace

void checkRowEvents(const std::string& source, const FlightRow& row, const Panel& panel) {
    for (const FlightEvent& e : row.events) {
        if (e.kind != FlightEvent::Kind::Click) continue;
        const Panel::GaugeLookup found = panel.lookUpGauge(e.gauge);
        if (found.gauge == nullptr) throw inputError(source, row.line, e.column, found.problem);
    }
}

// Values are stored before the events, so a click reaches its gauge with this row's variables in
// place. Clicks must have passed checkRowEvents first: the gauge found here is used without a
// test.
void serveRow(Panel& panel, const FlightRow& row) {
    for (size_t i = 0; i < kFlightVariables.size(); ++i) {
        panel.setVariable(kFlightVariables[i].token, row.values[i]);
    }
    for (const TokenValue& t : row.otherTokens) panel.setVariable(t.token, t.value);
    for (const FlightEvent& e : row.events) {
        if (e.kind == FlightEvent::Kind::Attach) {
            panel.attachWindow();
        } else {
            panel.click(panel.findGauge(e.gauge), e.x, e.y);
        }
    }
}

namespace {

// The next row, or null at the end.
using NextRow = std::function<const FlightRow*()>;

void driveRows(const std::string& source, const NextRow& next, Panel& panel,
               const UpdateObserver& observer) {
    while (const FlightRow* row = next()) {
        throwIfInterrupted();
        // Checked before anything is served, so a click on an unknown gauge throws with the panel
        // still as the previous row left it.
        checkRowEvents(source, *row, panel);
        serveRow(panel, *row);
        panel.update();
        observer(*row, panel);
    }
}

NextRow rowsOf(const Flight& flight) {
    // The row pointers lead into the flight itself, which must outlive the function.
    return [&flight, i = size_t{0}]() mutable {
        return i < flight.rows.size() ? &flight.rows[i++] : nullptr;
    };
}

NextRow rowsOf(FlightReader& flight) {
    // One row is reused for the whole flight: each call overwrites what the last pointer showed,
    // so an observer that needs a row later must copy it.
    return [&flight, row = FlightRow{}]() mutable { return flight.readRow(row) ? &row : nullptr; };
}

int replayRows(const std::string& source, const NextRow& next, Panel& panel, std::ostream& trace,
               const TraceColumns& columns, const AfterUpdate& afterUpdate) {
    // Writes the header at once, so a flight without rows still gives a trace of one line.
    TraceWriter writer(columns, trace);
    int rowNumber = 0;
    driveRows(source, next, panel, [&](const FlightRow&, const Panel& p) {
        writer.row(p);
        ++rowNumber;
        if (afterUpdate) afterUpdate(rowNumber);
    });
    return rowNumber;
}

}  // namespace

std::string traceNumber(double value) {
    char text[32];
    return std::string(text, writeTraceNumber(text, value));
}

void checkFlightEvents(const Flight& flight, const Panel& panel) {
    for (const FlightRow& row : flight.rows) checkRowEvents(flight.source, row, panel);
}

void TraceLine::number(double value) {
    char text[32];
    line_ += ',';
    line_.append(text, writeTraceNumber(text, value));
}

void TraceLine::text(std::string_view shown) {
    line_ += ",\"";
    line_ += shown;
    line_ += '"';
}

TraceWriter::TraceWriter(const TraceColumns& columns, std::ostream& out)
    : columns_(columns), out_(out) {
    out_ << "row" << (columns_.header.empty() ? "" : ",") << columns_.header << '\n';
}

void TraceWriter::row(const Panel& panel) {
    std::string& line = line_.line_;
    line.clear();
    char text[16];
    // The row number has no comma before it; each field added after it brings its own.
    line.append(text, std::to_chars(text, text + sizeof text, ++rows_).ptr);
    columns_.fields(panel, line_);
    line += '\n';
    out_.write(line.data(), static_cast<std::streamsize>(line.size()));
}

void driveFlight(const Flight& flight, Panel& panel, const UpdateObserver& observer) {
    // The whole flight is checked first, so a bad click in the last row throws before the first
    // row is served. The stream overload cannot look ahead: the rows before a bad one have already
    // run.
    checkFlightEvents(flight, panel);
    driveRows(flight.source, rowsOf(flight), panel, observer);
}

void driveFlight(FlightReader& flight, Panel& panel, const UpdateObserver& observer) {
    driveRows(flight.source(), rowsOf(flight), panel, observer);
}

int replayFlight(const Flight& flight, Panel& panel, std::ostream& trace,
                 const TraceColumns& columns, const AfterUpdate& afterUpdate) {
    // Comes before the trace writer is made, so a flight with a bad click leaves no header in the
    // output.
    checkFlightEvents(flight, panel);
    return replayRows(flight.source, rowsOf(flight), panel, trace, columns, afterUpdate);
}

int replayFlight(FlightReader& flight, Panel& panel, std::ostream& trace,
                 const TraceColumns& columns, const AfterUpdate& afterUpdate) {
    return replayRows(flight.source(), rowsOf(flight), panel, trace, columns, afterUpdate);
}

namespace {
constexpr const char* kNoNewStep = ": the gauges see no new simulation step";
}  // namespace

std::string missingTickWarning(const FlightReader& flight) {
    // Column 0 is taken to be the tick, so this depends on the order of kFlightVariables.
    return flight.hasColumn(0) ? "" : "warning: " + flight.source() + " has no tick column" + kNoNewStep;
}

std::string stillTickWarning(const FlightReader& flight) {
    // Meaningful after the rows are read. A missing column is left to missingTickWarning, so a
    // flight gets at most one of the two warnings.
    if (!flight.hasColumn(0) || flight.rowsRead() <= 1 || flight.tickChanged()) return "";
    return "warning: " + flight.source() + ": the tick never changes" + kNoNewStep;
}

void writeReplayInputs(const Flight& flight, std::ostream& out) {
    for (const FlightVariable& v : kFlightVariables) out << v.column << ',';
    out << kFlightEventsColumn << '\n';
    for (const FlightRow& row : flight.rows) {
        for (const double value : row.values) out << traceNumber(value) << ',';
        // Empty before the first event, so two events read as attach click:G:10:20 with no space
        // at either end.
        const char* space = "";
        for (const FlightEvent& e : row.events) {
            out << space;
            if (e.kind == FlightEvent::Kind::Attach) {
                out << kFlightAttachEvent;
            } else {
                out << "click:" << e.gauge << ':' << e.x << ':' << e.y;
            }
            space = " ";
        }
        out << '\n';
    }
}
