/*
 * Turns the compass gauges' elements into readings and the readings into trace columns. The
 * elements are looked up by gauge name and kind once, when a reader is built, so a module that
 * lacks one fails there and not in the middle of a flight. Each read then only asks the panel for
 * the current values of those elements. Modules without the compass get an empty column set
 * instead of an error.
 */
#include "compass_trace.h"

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
    // A std::string must not be built from a null pointer, so a readout without text becomes an
    // empty one.
    r.readout = readout->text != nullptr ? readout->text : "";
    r.readoutVisible = (readout->header.imageFlags & kImageHidden) == 0;
    return r;
}

void writeDial(const DialReading& d, TraceLine& line) {
    line.number(d.card);
    line.number(d.needle);
    line.text(d.readout);
    line.flag(d.readoutVisible);
}

}  // namespace

PanelReader::PanelReader(const GaugeModule& module) {
    auto dial = [&module](const char* name) {
        // The cast relies on the lookup having asked for the String kind; asking for another kind
        // here would make later reads of the text and header meaningless.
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

TraceColumns compassTrace(const GaugeModule& module) {
    // The names must keep the order of the writes below: four values for the DMK, the same four
    // for the DGMK, then the lamp, nine in all. The reader is held by value in the closure, but it
    // carries only pointers to elements, not copies of them.
    return {"dmk_card,dmk_needle,dmk_readout,dmk_readout_visible,dgmk_card,dgmk_needle,"
            "dgmk_readout,dgmk_readout_visible,lamp_image",
            [reader = PanelReader(module)](const Panel& panel, TraceLine& line) {
                const PanelReading r = reader.read(panel);
                writeDial(r.dmk, line);
                writeDial(r.dgmk, line);
                line.number(r.lamp);
            }};
}

bool holdsCompass(const GaugeModule& module) {
    // DGMK_SoglKey counts towards recognising the compass although the reader takes nothing from
    // it.
    for (const char* name : {"DMK", "DGMK", "DGMK_SoglKey", "VykKorrLamp"}) {
        if (module.findGauge(name) == nullptr) return false;
    }
    return true;
}

TraceColumns moduleTrace(const GaugeModule& module) {
    if (holdsCompass(module)) return compassTrace(module);
    return {"", [](const Panel&, TraceLine&) {}};
}
