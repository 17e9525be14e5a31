// Flies a scenario: the pilot works through its legs with the flight model and
// presses the panel's knobs and keys at the actions' times. The result is a
// flight like a recorded one, plus the aircraft's state at each update.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/layout/panel_layout.h"
#include "host/panel/panel.h"
#include "scenario.h"

struct ScenarioFlight {
    Flight flight;
    std::vector<AircraftState> states;  // at each row
    std::vector<bool> syncPressed;      // the sync key clicked at that row
    double variationDeg = 0;
};

// The most updates a flight may take (so the most memory and time it may cost), and
// the most presses its actions may make in all, and how a message names each limit.
struct UpdateLimit {
    long updates = kDefaultMaxUpdates;
    std::string text = std::to_string(kDefaultMaxUpdates) + " updates";
    long presses = kDefaultMaxPresses;
    std::string pressesText = std::to_string(kDefaultMaxPresses) + " presses";
    static constexpr long kDefaultMaxUpdates = 200'000;  // 3 hours at 18 a second
    // Five a update on average over the longest flight; some 60 MB as they are kept.
    static constexpr long kDefaultMaxPresses = 1'000'000;
};

// The most events (presses and attaches) one update may take: each is a word of the
// update's row of the flight's inputs, which replay reads up to kMaxFlightLineBytes,
// so a row of them all stays far below that.
inline constexpr int kMaxEventsPerUpdate = 1000;

// Throws InputError when an action names something the gauges lack, when an action
// comes after the flight has ended, when the flight would pass the limit of updates
// (naming the leg's line) or of presses, and when one update would take more than
// kMaxEventsPerUpdate events (naming the action's line). The actions name the module's gauges, or the panel's
// (GAUGE, or FILE!GAUGE where two modules share the name).
// A click on a point of the window goes to the gauge `window` finds there: a flight
// without a window (`window` empty) refuses such an action.
struct WindowPress {
    std::string gauge;  // as an action names it, FILE!GAUGE; empty when none is there
    PixelPoint at;      // in the gauge's own pixels
};
using FindWindowPoint = std::function<WindowPress(PixelPoint point)>;
ScenarioFlight flyScenario(const Scenario& scenario, const GaugeModule& module,
                           const UpdateLimit& limit = {});
ScenarioFlight flyScenario(const Scenario& scenario, const Panel& panel,
                           const UpdateLimit& limit = {}, const FindWindowPoint& window = {});

// The gauges of a panel's window by their places on it.
FindWindowPoint windowPoints(const PanelLayout& layout, const Panel& panel);
