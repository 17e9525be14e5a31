#include "pilot.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

namespace {

// A row of the flight's inputs holds its values and its events, "click:GAUGE:X:Y"
// each: with the most events an update takes, it stays a line that replay reads.
constexpr size_t kMostRowValueBytes = 9 * 32;
constexpr size_t kMostEventBytes = sizeof("click:") + kMaxActionGaugeBytes + 2 * 12 + 1;
static_assert(kMostRowValueBytes + kMaxEventsPerUpdate * kMostEventBytes < kMaxFlightLineBytes);

struct Press {
    std::string gauge;
    PixelPoint at;
};

// The gauge an action names (GAUGE, or FILE!GAUGE), or why there is none.
using FindGauge = std::function<Panel::GaugeLookup(const std::string& name)>;

// The middle of the gauge's nth area that takes left clicks, from 1.
std::optional<PixelPoint> nthArea(const GaugeHeader* gauge, int n) {
    for (const MouseRect* r = gauge->mouseTable; r != nullptr && r->kind != MouseRectKind::EndOfList;
         ++r) {
        if (r->kind == MouseRectKind::Child && (r->trigger & kMouseLeftSingle) != 0 && --n == 0) {
            return PixelPoint{r->left + r->width / 2, r->top + r->height / 2};
        }
    }
    return std::nullopt;
}

Press pressFor(const ScenarioAction& a, const FindGauge& find, const FindWindowPoint& window,
               const std::string& source) {
    const std::string where = source + ":" + std::to_string(a.line) + ": ";
    if (a.point) {
        if (!window) throw InputError(where + "a click on a point of the window needs a panel window");
        WindowPress press = window(*a.point);
        if (press.gauge.empty()) {
            throw InputError(where + "no gauge of a served module at " + std::to_string(a.point->x) + ", " +
                             std::to_string(a.point->y) + " of the window");
        }
        return {std::move(press.gauge), press.at};
    }
    std::string gauge = a.kind == ScenarioAction::Kind::Sync ? "DGMK_SoglKey" : a.gauge;
    const Panel::GaugeLookup found = find(gauge);
    if (found.gauge == nullptr) throw InputError(where + found.problem);
    const GaugeHeader* header = found.gauge;
    int32_t cursor = kCursorHand;
    if (a.kind == ScenarioAction::Kind::Click) cursor = a.knob == "up" ? kCursorUpArrow : kCursorDownArrow;
    const std::optional<PixelPoint> at =
        a.area > 0 ? nthArea(header, a.area) : clickPointWithCursor(header, cursor);
    if (!at) {
        throw InputError(where + "the module's " + gauge +
                         (a.area > 0 ? " has no area " + std::to_string(a.area) + " taking clicks"
                                     : std::string(" has no such area to click")));
    }
    return {gauge, *at};
}

// Steers the model through one leg; false once the leg is flown.
class LegPilot {
public:
    LegPilot(const ScenarioLeg& leg, const AircraftState& s)
        : leg_(leg), startTime_(s.timeSec), previous_(s.headingDeg), startLatitude_(s.latitudeDeg) {
        if (leg.kind == ScenarioLeg::Kind::Turn) {
            if (leg.through) {
                sign_ = *leg.through >= 0 ? 1 : -1;
                remaining_ = std::fabs(*leg.through);
            } else {
                const double shorter = headingDifference(*leg.toHeading, s.headingDeg);
                sign_ = leg.direction != 0 ? leg.direction : (shorter >= 0 ? 1 : -1);
                remaining_ = std::fmod(sign_ * shorter + 360.0, 360.0);
            }
        }
    }

    bool steer(FlightModel& model) {
        const AircraftState& s = model.state();
        model.setAcceleration(0);
        switch (leg_.kind) {
            case ScenarioLeg::Kind::Straight:
                model.setTargetBank(0);
                return s.timeSec - startTime_ < leg_.seconds - 1e-9;
            case ScenarioLeg::Kind::Turn: {
                // The heading change since the last step, unwrapped.
                remaining_ -= sign_ * headingDifference(s.headingDeg, previous_);
                previous_ = s.headingDeg;
                const double bank =
                    leg_.bank ? *leg_.bank : FlightModel::bankFor(*leg_.rate, s.speedKmh);
                // Roll out early enough to stop turning on the heading.
                const double rollOut = std::fabs(s.turnRateDps) * std::fabs(s.bankDeg) /
                                       FlightModel::kRollRateDps / 2;
                if (remaining_ <= rollOut) return false;
                model.setTargetBank(sign_ * bank);
                return true;
            }
            case ScenarioLeg::Kind::Accelerate: {
                const double gap = leg_.toSpeed - s.speedKmh;
                if (std::fabs(gap) < 1e-9) return false;
                const double step = *leg_.rate * model.dt();
                model.setAcceleration(std::fabs(gap) <= step ? gap / model.dt()
                                                             : std::copysign(*leg_.rate, gap));
                model.setTargetBank(0);
                return true;
            }
            case ScenarioLeg::Kind::North: {
                const double off = headingDifference(leg_.toLatitude >= s.latitudeDeg ? 0 : 180, s.headingDeg);
                if (std::fabs(off) > 2) {
                    model.setTargetBank(off > 0 ? 25 : -25);
                } else {
                    model.setTargetBank(0);
                    onCourse_ = true;
                }
                // Once on course, the latitude nears the target step by step until it is
                // reached, or until the track has passed its nearest point to it, as it
                // does beside a pole: then the leg has come as near as it can.
                const double gap = std::fabs(leg_.toLatitude - s.latitudeDeg);
                if (onCourse_ && gap > previousGap_) return false;
                previousGap_ = gap;
                // On until the latitude is reached from the side it started.
                return (leg_.toLatitude > s.latitudeDeg) == (leg_.toLatitude > startLatitude_) &&
                       leg_.toLatitude != s.latitudeDeg;
            }
        }
        return false;
    }

private:
    const ScenarioLeg& leg_;
    double startTime_;
    int sign_ = 1;
    double remaining_ = 0;
    double previous_;
    double startLatitude_;
    bool onCourse_ = false;  // north: heading for the target latitude
    double previousGap_ = 360;
};

ScenarioFlight flyScenario(const Scenario& scenario, const FindGauge& find,
                           const FindWindowPoint& window, const UpdateLimit& limit) {
    ScenarioFlight out;
    out.flight.source = scenario.source;
    out.variationDeg = scenario.variationDeg;

    // Each action as the presses it makes from its start, one per update.
    struct Pending {
        const ScenarioAction* action;
        Press press;
        int left;           // presses still to make, for a count
        double until = -1;  // or while time is before this
    };
    std::vector<Pending> pending;
    for (const ScenarioAction& a : scenario.actions) {
        Pending p{&a, {}, a.times, -1};
        if (a.kind != ScenarioAction::Kind::Attach) p.press = pressFor(a, find, window, scenario.source);
        if (a.holdSeconds > 0) p.until = a.at + a.holdSeconds;
        pending.push_back(p);
    }
    // The actions by their time, so that each update looks only at those due and those
    // still pressing; within an update the events keep the scenario's order.
    std::vector<size_t> byTime(pending.size());
    for (size_t i = 0; i < byTime.size(); ++i) byTime[i] = i;
    std::stable_sort(byTime.begin(), byTime.end(),
                     [&](size_t a, size_t b) { return pending[a].action->at < pending[b].action->at; });
    size_t nextDue = 0;
    std::vector<size_t> started;  // due and perhaps still pressing, in scenario order
    long presses = 0;
    const auto actionError = [&](const ScenarioAction& a, const std::string& what) {
        return InputError(scenario.source + ":" + std::to_string(a.line) + ": " + what);
    };

    FlightModel model(scenario.start, scenario.variationDeg, scenario.updatesPerSecond,
                      scenario.startTick);
    size_t legIndex = 0;
    std::optional<LegPilot> pilot;
    int line = 0;
    while (true) {
        const AircraftState& s = model.state();
        FlightRow row;
        row.line = ++line;
        row.values = model.simulatorValues();
        bool sync = false;
        const size_t startedBefore = started.size();
        while (nextDue < byTime.size() && s.timeSec + 1e-9 >= pending[byTime[nextDue]].action->at) {
            started.push_back(byTime[nextDue++]);
        }
        if (started.size() != startedBefore) std::sort(started.begin(), started.end());
        size_t kept = 0;
        for (const size_t index : started) {
            Pending& p = pending[index];
            // Once it has stopped pressing an action stays stopped: time only goes on.
            // Held, it presses on the updates from its start until `hold` later, with the
            // start's allowance for time summed step by step: 6 s at 18 a second is 108.
            const bool active = p.until >= 0 ? s.timeSec + 1e-9 < p.until : p.left > 0;
            if (!active) continue;
            started[kept++] = index;
            if (row.events.size() == kMaxEventsPerUpdate) {
                std::ostringstream what;
                what << "this action makes the update at " << s.timeSec << " s take more than "
                     << kMaxEventsPerUpdate << " presses and attaches, the most an update takes";
                throw actionError(*p.action, what.str());
            }
            if (p.action->kind == ScenarioAction::Kind::Attach) {
                row.events.push_back({FlightEvent::Kind::Attach, "", 0, 0, 0});
            } else {
                if (++presses > limit.presses) {
                    throw actionError(*p.action, "this action takes the flight's presses beyond " +
                                                     limit.pressesText);
                }
                row.events.push_back({FlightEvent::Kind::Click, p.press.gauge, p.press.at.x,
                                      p.press.at.y, 0});
                sync = sync || p.action->kind == ScenarioAction::Kind::Sync;
            }
            if (p.until < 0) --p.left;
        }
        started.resize(kept);
        out.flight.rows.push_back(std::move(row));
        out.states.push_back(s);
        out.syncPressed.push_back(sync);

        // The pilot sets the controls for the next step, leg after leg.
        while (legIndex < scenario.legs.size()) {
            if (!pilot) pilot.emplace(scenario.legs[legIndex], s);
            if (pilot->steer(model)) break;
            pilot.reset();
            ++legIndex;
        }
        if (legIndex == scenario.legs.size()) break;
        if (out.flight.rows.size() >= static_cast<size_t>(limit.updates)) {
            throw InputError(scenario.source + ":" + std::to_string(scenario.legs[legIndex].line) +
                             ": this leg takes the flight beyond " + limit.text);
        }
        model.step();
    }
    // An action the flight ends before would be silently lost.
    const double endSec = out.states.back().timeSec;
    for (const ScenarioAction& a : scenario.actions) {
        if (a.at > endSec + 1e-9) {
            std::ostringstream what;
            what << scenario.source << ":" << a.line << ": the action at " << a.at
                 << " s comes after the flight has ended, at " << endSec << " s";
            throw InputError(what.str());
        }
    }
    return out;
}

}  // namespace

ScenarioFlight flyScenario(const Scenario& scenario, const GaugeModule& module,
                           const UpdateLimit& limit) {
    return flyScenario(
        scenario,
        [&module](const std::string& name) -> Panel::GaugeLookup {
            if (GaugeHeader* gauge = module.findGauge(name)) return {gauge, {}};
            return {nullptr, "unknown gauge \"" + name + "\" (the module has: " +
                                 module.gaugeNames() + ")"};
        },
        {}, limit);
}

ScenarioFlight flyScenario(const Scenario& scenario, const Panel& panel, const UpdateLimit& limit,
                           const FindWindowPoint& window) {
    return flyScenario(
        scenario, [&panel](const std::string& name) { return panel.lookUpGauge(name); }, window, limit);
}

FindWindowPoint windowPoints(const PanelLayout& layout, const Panel& panel) {
    return [&layout, &panel](PixelPoint point) -> WindowPress {
        const std::optional<WindowHit> hit = gaugeAt(layout, panel, point.x, point.y);
        if (!hit) return {};
        return {hit->placed->file + "!" + hit->placed->name, hit->at};
    };
}
