// What the compass gauges showed after an update, read from their elements, and
// the trace's columns of it.
#pragma once

#include <string>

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
