/*
 * Drives a panel through a flight's rows and writes what its gauges show as CSV. driveFlight owns
 * the loop and calls an observer after each update; replayFlight supplies one that reads the panel
 * through a PanelReader and writes a line. The reader finds its elements once, at construction, so
 * a module without them fails before the first row.
 */
#include "replay.h"

#include <cstdio>

#include "files.h"

namespace {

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

void writeDial(std::ostream& out, const DialReading& d) {
    out << ',' << traceNumber(d.card) << ',' << traceNumber(d.needle) << ",\"" << d.readout
        << "\"," << (d.readoutVisible ? 1 : 0);
}

}  // namespace

// 17 significant digits bring a finite double back exactly when read again: 0.1 is written as
// 0.10000000000000001. The longest result takes 24 characters, within the 32.
std::string traceNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

PanelReader::PanelReader(const GaugeModule& module) {
    // The cast on the readout relies on the kind asked for: an element of kind String is taken to
    // be the header at the start of a StringElement.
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

void checkFlightEvents(const Flight& flight, const GaugeModule& module) {
    for (const FlightRow& row : flight.rows) {
        for (const FlightEvent& e : row.events) {
            if (e.kind != FlightEvent::Kind::Click || module.findGauge(e.gauge) != nullptr) continue;
            throw inputError(flight.source, row.line, e.column,
                             "unknown gauge " + quotedInput(e.gauge) +
                                 " (the module has: " + module.gaugeNames() + ")");
        }
    }
}

// Within a row the variables are set first, then the events run in their order, then comes one
// update, so the observer sees the effect of both.
void driveFlight(const Flight& flight, Panel& panel, const UpdateObserver& observer) {
    const GaugeModule& module = panel.module();
    checkFlightEvents(flight, module);
    GaugeHeader* dgmk = module.findGauge("DGMK");
    for (const FlightRow& row : flight.rows) {
        throwIfInterrupted();
        for (size_t i = 0; i < kFlightVariables.size(); ++i) {
            panel.setVariable(kFlightVariables[i].token, row.values[i]);
        }
        for (const FlightEvent& e : row.events) {
            if (e.kind == FlightEvent::Kind::Attach) {
                // A module without this gauge skips the event; no error is raised.
                if (dgmk != nullptr) panel.attach(dgmk);
            } else {
                // The lookup can't fail here: checkFlightEvents has already found each clicked
                // gauge.
                panel.click(module.findGauge(e.gauge), e.x, e.y);
            }
        }
        panel.update();
        observer(row, panel);
    }
}

void replayFlight(const Flight& flight, Panel& panel, std::ostream& trace,
                  const AfterUpdate& afterUpdate) {
    // driveFlight checks again, but checking here first keeps a bad flight from leaving a header
    // in the trace.
    checkFlightEvents(flight, panel.module());
    const PanelReader reader(panel.module());
    trace << "row,dmk_card,dmk_needle,dmk_readout,dmk_readout_visible,dgmk_card,dgmk_needle,"
             "dgmk_readout,dgmk_readout_visible,lamp_image\n";
    int rowNumber = 0;
    driveFlight(flight, panel, [&](const FlightRow&, const Panel& p) {
        const PanelReading r = reader.read(p);
        trace << ++rowNumber;
        writeDial(trace, r.dmk);
        writeDial(trace, r.dgmk);
        trace << ',' << traceNumber(r.lamp) << '\n';
        // Runs once the row is in the trace, and gets the row's number counted from 1, not its
        // line in the flight.
        if (afterUpdate) afterUpdate(rowNumber);
    });
}
