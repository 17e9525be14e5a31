// A fresh module on a panel, flown level at a heading and clicked into a state.
#pragma once

#include <string>

#include "support/fresh_module.h"
#include "support/sim_state.h"

struct FlownPanel : PanelFixture {
    SimState sim;

    FlownPanel() { sim.latitude = 50 * SimState::kLatitudeUnitsPerDeg; }

    // Updates with a new tick each, level at that heading (magnetic and true).
    void fly(double heading, int updates) {
        sim.magHeading = heading;
        sim.heading = heading;
        for (int i = 0; i < updates; ++i) {
            sim.tick += 1;
            sim.time += 0.1;
            sim.serve(panel);
            panel.update();
        }
    }
    // Clicks a dial's course knob up from 0 to that course.
    void setCourse(const char* dial, int course) {
        const bool dmk = std::string(dial) == "DMK";
        for (int i = 0; i < course; ++i) panel.click(gauge(dial), dmk ? 100 : 10, dmk ? 300 : 260);
    }
    void showReadout(const char* dial) { panel.click(gauge(dial), 150, 250); }
};
