// What the compass gauges showed after an update, read from their elements, and
// the trace's columns of it.
#pragma once

#include <string>

#include "host/angles.h"
#include "host/flight/replay.h"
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

// The heading under a dial's aircraft-symbol nose on its card: the symbol's bitmap
// points right, 90 degrees short of the course the card turns to.
inline double shownHeading(const DialReading& dial) { return wrapHeading(dial.needle + dial.card + 90.0); }

// The lamp's icon shows its lit lens, image 0; -1 shows none.
inline bool lampLit(const PanelReading& reading) { return reading.lamp == 0.0; }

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

// The trace's columns for the compass module: `dmk_card dmk_needle dmk_readout
// dmk_readout_visible dgmk_card dgmk_needle dgmk_readout dgmk_readout_visible
// lamp_image`. Throws ModuleError as PanelReader does.
TraceColumns compassTrace(const GaugeModule& module);

// Whether the module holds the compass's four gauges, whose columns a trace shows.
bool holdsCompass(const GaugeModule& module);

// The trace's columns for the module a command loads: the compass's for the compass,
// none for another module's gauges.
TraceColumns moduleTrace(const GaugeModule& module);
