// Flies a scenario: the pilot works through its legs with the flight model and
// presses the panel's knobs and keys at the actions' times. The result is a
// flight like a recorded one, plus the aircraft's state at each update.
#pragma once

#include <string>
#include <vector>

#include "host/panel/panel.h"
#include "scenario.h"

struct ScenarioFlight {
    Flight flight;
    std::vector<AircraftState> states;  // at each row
    std::vector<bool> syncPressed;      // the sync key clicked at that row
    double variationDeg = 0;
};

// The most updates a flight may take (so the most memory and time it may cost), and
// how a message names that limit.
struct UpdateLimit {
    long updates = kDefaultMaxUpdates;
    std::string text = std::to_string(kDefaultMaxUpdates) + " updates";
    static constexpr long kDefaultMaxUpdates = 200'000;  // 3 hours at 18 a second
};

// Throws InputError when an action names something the gauges lack, when an action
// comes after the flight has ended, and when the flight would pass the limit
// (naming the leg's line). The actions name the module's gauges, or the panel's
// (GAUGE, or FILE!GAUGE where two modules share the name).
ScenarioFlight flyScenario(const Scenario& scenario, const GaugeModule& module,
                           const UpdateLimit& limit = {});
ScenarioFlight flyScenario(const Scenario& scenario, const Panel& panel,
                           const UpdateLimit& limit = {});
