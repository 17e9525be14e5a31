// The default panel flown through the sample flight, its readouts shown by a last
// click: the frame the panel benchmarks draw, natively and under Wine.
#pragma once

#include <sstream>

#include "host/compass/compass_trace.h"
#include "host/compass/default_layout.h"
#include "host/flight/replay.h"
#include "host/render/element_painter.h"

struct SampleFlightPanel {
    GaugeModule module{GAUGE_MODULE_PATH};
    Panel panel{module};
    ElementPainter painter{panel};
    PanelLayout layout = defaultLayout(panel);

    SampleFlightPanel() {
        Flight flight = readFlight(SAMPLE_FLIGHT_PATH);
        flight.rows.back().events.push_back({FlightEvent::Kind::Click, "DMK", 200, 280, 0});
        flight.rows.back().events.push_back({FlightEvent::Kind::Click, "DGMK", 150, 260, 0});
        std::ostringstream trace;
        replayFlight(flight, panel, trace, compassTrace(module));
    }
};
