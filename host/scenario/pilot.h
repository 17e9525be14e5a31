// Flies a scenario: the pilot works through its legs with the flight model and
// presses the panel's knobs and keys at the actions' times. The result is a
// flight like a recorded one, plus the aircraft's state at each update.
#pragma once

#include <vector>

#include "host/gauge_module.h"
#include "scenario.h"

struct ScenarioFlight {
    Flight flight;
    std::vector<AircraftState> states;  // at each row
    std::vector<bool> syncPressed;      // the sync key clicked at that row
    double variationDeg = 0;
};

// Throws InputError when an action names something the module's gauges lack.
ScenarioFlight flyScenario(const Scenario& scenario, const GaugeModule& module);
