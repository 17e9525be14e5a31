#include "replay.h"

#include <charconv>
#include <cmath>

#include "host/files/files.h"

namespace {

char* writeTraceNumber(char* text /* 32 bytes */, double value) {
    // Formatted as printf's "%.17g" formats it, digit for digit. A whole number (the
    // cards, the lamp) it writes as an integer, which is quicker to make.
    constexpr double kPlainIntegers = 1e15;
    if (std::fabs(value) < kPlainIntegers && value == std::trunc(value)) {
        if (value == 0 && std::signbit(value)) *text++ = '-';
        return std::to_chars(text, text + 31, static_cast<long long>(value)).ptr;
    }
    return std::to_chars(text, text + 32, value, std::chars_format::general, 17).ptr;
}

const ElementHeader* requireElement(const GaugeModule& module, const char* gaugeName,
                                    ElementKind kind, const char* what) {
    const GaugeHeader* gauge = module.findGauge(gaugeName);
    if (gauge == nullptr) {
        throw ModuleError(module.path().string() + ": the module has no gauge " + gaugeName);
    }
    const ElementHeader* element = findElement(gauge, kind);
    if (element == nullptr) {
        throw ModuleError(module.path().string() + ": gauge " + gaugeName + " has no " + what);
    }
    return element;
}

DialReading readDial(const Panel& panel, const ElementHeader* card, const ElementHeader* needle,
                     const StringElement* readout) {
    DialReading r;
    r.card = panel.elementValue(card);
    r.needle = panel.elementValue(needle);
    r.readout = readout->text != nullptr ? readout->text : "";
    r.readoutVisible = (readout->header.imageFlags & kImageHidden) == 0;
    return r;
}

}  // namespace

std::string traceNumber(double value) {
    char text[32];
    return std::string(text, writeTraceNumber(text, value));
}

PanelReader::PanelReader(const GaugeModule& module) {
    auto dial = [&module](const char* name) {
        return DialElements{
            requireElement(module, name, ElementKind::Sprite, "course card"),
            requireElement(module, name, ElementKind::Needle, "needle"),
            reinterpret_cast<const StringElement*>(
                requireElement(module, name, ElementKind::String, "readout"))};
    };
    dmk_ = dial("DMK");
    dgmk_ = dial("DGMK");
    lamp_ = requireElement(module, "VykKorrLamp", ElementKind::Icon, "lamp");
}

PanelReading PanelReader::read(const Panel& panel) const {
    return {readDial(panel, dmk_.card, dmk_.needle, dmk_.readout),
            readDial(panel, dgmk_.card, dgmk_.needle, dgmk_.readout), panel.elementValue(lamp_)};
}

void checkRowEvents(const std::string& source, const FlightRow& row, const GaugeModule& module) {
    for (const FlightEvent& e : row.events) {
        if (e.kind != FlightEvent::Kind::Click || module.findGauge(e.gauge) != nullptr) continue;
        throw inputError(source, row.line, e.column,
                         "unknown gauge " + quotedInput(e.gauge) +
                             " (the module has: " + module.gaugeNames() + ")");
    }
}

void checkFlightEvents(const Flight& flight, const GaugeModule& module) {
    for (const FlightRow& row : flight.rows) checkRowEvents(flight.source, row, module);
}

namespace {

// The next row, or null at the end.
using NextRow = std::function<const FlightRow*()>;

void driveRows(const std::string& source, const NextRow& next, Panel& panel,
               const UpdateObserver& observer) {
    const GaugeModule& module = panel.module();
    GaugeHeader* dgmk = module.findGauge("DGMK");
    while (const FlightRow* row = next()) {
        throwIfInterrupted();
        checkRowEvents(source, *row, module);
        for (size_t i = 0; i < kFlightVariables.size(); ++i) {
            panel.setVariable(kFlightVariables[i].token, row->values[i]);
        }
        for (const FlightEvent& e : row->events) {
            if (e.kind == FlightEvent::Kind::Attach) {
                if (dgmk != nullptr) panel.attach(dgmk);
            } else {
                panel.click(module.findGauge(e.gauge), e.x, e.y);
            }
        }
        panel.update();
        observer(*row, panel);
    }
}

NextRow rowsOf(const Flight& flight) {
    return [&flight, i = size_t{0}]() mutable {
        return i < flight.rows.size() ? &flight.rows[i++] : nullptr;
    };
}

NextRow rowsOf(FlightReader& flight) {
    return [&flight, row = FlightRow{}]() mutable { return flight.next(row) ? &row : nullptr; };
}

int replayRows(const std::string& source, const NextRow& next, Panel& panel, std::ostream& trace,
               const AfterUpdate& afterUpdate) {
    TraceWriter writer(panel.module(), trace);
    int rowNumber = 0;
    driveRows(source, next, panel, [&](const FlightRow&, const Panel& p) {
        writer.row(p);
        ++rowNumber;
        if (afterUpdate) afterUpdate(rowNumber);
    });
    return rowNumber;
}

}  // namespace

TraceWriter::TraceWriter(const GaugeModule& module, std::ostream& out) : reader_(module), out_(out) {
    out_ << "row,dmk_card,dmk_needle,dmk_readout,dmk_readout_visible,dgmk_card,dgmk_needle,"
            "dgmk_readout,dgmk_readout_visible,lamp_image\n";
}

void TraceWriter::row(const Panel& panel) {
    const PanelReading r = reader_.read(panel);
    line_.clear();
    integer(++rows_);
    dial(r.dmk);
    dial(r.dgmk);
    line_ += ',';
    number(r.lamp);
    line_ += '\n';
    out_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
}

void TraceWriter::integer(int value) {
    char text[16];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    line_.append(text, end);
}

void TraceWriter::number(double value) {
    char text[32];
    line_.append(text, writeTraceNumber(text, value));
}

void TraceWriter::dial(const DialReading& d) {
    line_ += ',';
    number(d.card);
    line_ += ',';
    number(d.needle);
    line_ += ",\"";
    line_ += d.readout;
    line_ += d.readoutVisible ? "\",1" : "\",0";
}

void driveFlight(const Flight& flight, Panel& panel, const UpdateObserver& observer) {
    checkFlightEvents(flight, panel.module());
    driveRows(flight.source, rowsOf(flight), panel, observer);
}

void driveFlight(FlightReader& flight, Panel& panel, const UpdateObserver& observer) {
    driveRows(flight.source(), rowsOf(flight), panel, observer);
}

int replayFlight(const Flight& flight, Panel& panel, std::ostream& trace,
                 const AfterUpdate& afterUpdate) {
    checkFlightEvents(flight, panel.module());
    return replayRows(flight.source, rowsOf(flight), panel, trace, afterUpdate);
}

int replayFlight(FlightReader& flight, Panel& panel, std::ostream& trace,
                 const AfterUpdate& afterUpdate) {
    return replayRows(flight.source(), rowsOf(flight), panel, trace, afterUpdate);
}
