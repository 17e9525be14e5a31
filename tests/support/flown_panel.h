// A panel of the compass flown level at a heading and clicked into a state; and
// such a panel of a fresh module.
#pragma once

#include <string>

#include "host/loader/gauge_module.h"
#include "host/panel/panel.h"
#include "support/sim_state.h"

struct PanelFlying {
    Panel& flown;
    const GaugeModule& flownModule;
    SimState sim;

    PanelFlying(Panel& panel, const GaugeModule& module) : flown(panel), flownModule(module) {
        sim.latitude = 50 * SimState::kLatitudeUnitsPerDeg;
    }

    // Updates with a new tick each, level at that heading (magnetic and true).
    void fly(double heading, int updates) {
        sim.magHeading = heading;
        sim.heading = heading;
        for (int i = 0; i < updates; ++i) {
            sim.tick += 1;
            sim.time += 0.1;
            sim.serve(flown);
            flown.update();
        }
    }
    // Clicks a dial's course knob up from 0 to that course.
    void setCourse(const char* dial, int course) {
        const bool dmk = std::string(dial) == "DMK";
        for (int i = 0; i < course; ++i) flown.click(flownModule.findGauge(dial), dmk ? 100 : 10, dmk ? 300 : 260);
    }
    void showReadout(const char* dial) { flown.click(flownModule.findGauge(dial), 150, 250); }
};

#ifndef _WIN32
#include "support/fresh_module.h"

struct FlownPanel : PanelFixture, PanelFlying {
    FlownPanel() : PanelFlying(panel, *module) {}
};
#endif
