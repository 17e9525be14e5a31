// The gauges' reference pictures (tests/render/golden/NAME.png): the states they show,
// for the Cairo executor's test and for the GDI+ executor's under Wine.
#pragma once

#include "host/compass/level_flight.h"
#include "host/flight/replay.h"
#include "host/paint/lighting.h"
#include "support/flown_panel.h"

// Pairs a gauge, or the whole panel, with a lighting and a routine that flies the panel into the
// wanted state. A test hands setUp a panel, then draws it and compares the picture under the
// case's name, so the name also picks the reference file. As setUp is a plain function pointer,
// its lambdas can capture nothing and must do their work through the PanelFlying argument.
struct GoldenCase {
    const char* name;
    const char* gauge;  // null: the whole default panel
    Lighting lighting;
    void (*setUp)(PanelFlying&);
};

// The readout is called up after the long flight, not before it, and the short flight at the same
// heading lets the panel run on before the picture is taken.
inline void readoutAfterFlight(PanelFlying& f, const char* dial, int course, double heading) {
    f.setCourse(dial, course);
    f.fly(heading, 160);
    f.showReadout(dial);
    f.fly(heading, 1);
}

inline const GoldenCase kGoldenCases[] = {
    {"dmk_course030_heading075_readout", "DMK", Lighting::Day,
     [](PanelFlying& f) { readoutAfterFlight(f, "DMK", 30, 75); }},
    {"dgmk_course300_heading282", "DGMK", Lighting::Day,
     [](PanelFlying& f) {
         f.setCourse("DGMK", 300);
         f.fly(282, 160);
     }},
    {"dgmk_course005_heading200_readout_night", "DGMK", Lighting::Night,
     [](PanelFlying& f) { readoutAfterFlight(f, "DGMK", 5, 200); }},
    {"dmk_course135_heading010_night", "DMK", Lighting::Night,
     [](PanelFlying& f) {
         f.setCourse("DMK", 135);
         f.fly(10, 160);
     }},
    {"lamp_lit", "VykKorrLamp", Lighting::Day, [](PanelFlying&) {}},
    {"lamp_dark", "VykKorrLamp", Lighting::Day, [](PanelFlying& f) { f.fly(0, 1); }},
    {"lamp_lit_night", "VykKorrLamp", Lighting::Night, [](PanelFlying&) {}},
    // What `snapshot` writes: the panel after the built-in level flight.
    {"panel_after_level_flight", nullptr, Lighting::Day,
     [](PanelFlying& f) { driveFlight(levelFlight(f.flownModule), f.flown, [](const FlightRow&, const Panel&) {}); }},
    {"panel_after_level_flight_night", nullptr, Lighting::Night,
     [](PanelFlying& f) { driveFlight(levelFlight(f.flownModule), f.flown, [](const FlightRow&, const Panel&) {}); }},
    {"panel_course045_heading120", nullptr, Lighting::Day,
     [](PanelFlying& f) {
         // Both dials get the same course before the flight; the readout is called up on the DMK
         // alone.
         f.setCourse("DMK", 45);
         f.setCourse("DGMK", 45);
         f.fly(120, 160);
         f.showReadout("DMK");
         f.fly(120, 1);
     }},
};

