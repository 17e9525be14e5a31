// Flying by hand: the page's keys on the flight model, its jumps, its mouse on the
// gauges' mouse tables, and the snapshot's level flight as a start.
#include <cmath>

#include "host/compass/level_flight.h"
#include "host/json_writer.h"
#include "host/paint/gauge_painting.h"
#include "host/shown/gauge_files.h"
#include "live_engine.h"

namespace {

// The bounds of what the page may ask of the aircraft.
constexpr double kMaxBankDeg = 60;
constexpr double kMaxAccelKmhPerSec = 30;
constexpr double kMinSpeedKmh = 150;
constexpr double kMaxSpeedKmh = 1000;
constexpr double kMaxLatitudeDeg = 89;

}  // namespace

void takeOver(Live& l) {
    if (l.model) return;
    l.model.emplace(l.scenario.start, l.variationDeg, l.scenario.updatesPerSecond,
                    l.scenario.startTick);
    if (l.nextRow > 0) {
        l.model->resume(l.served);
        l.model->step();
    }
    l.played.reset();
    l.report.reset();
    l.recorder.reset();
}

void stepByHand(Live& l) {
    l.served = l.model->state();
    const auto values = l.model->simulatorValues();
    for (size_t i = 0; i < kFlightVariables.size(); ++i) {
        l.panel->setVariable(kFlightVariables[i].token, values[i]);
    }
    if (!l.attached) {
        l.panel->attachWindow();
        l.attached = true;
    }
    l.model->step();
    const AircraftState& s = l.model->state();
    if ((s.speedKmh <= kMinSpeedKmh && s.accelKmhPerSec < 0) ||
        (s.speedKmh >= kMaxSpeedKmh && s.accelKmhPerSec > 0)) {
        l.model->setAcceleration(0);
    }
    l.panel->update();
    ++l.updates;
}

// The page's hand on the controls: the scenario stops being flown.
LIVE_EXPORT(live_take_over) int liveTakeOver() {
    return guarded([] { takeOver(live()); });
}

// A press at pixel (x, y) of the window's gauge number `gauge`, in the gauge's own
// pixels (its mouse table's); the result is 1 when an area took it.
LIVE_EXPORT(live_click) int liveClick(uint32_t gauge, int32_t x, int32_t y) {
    int taken = 0;
    const int failed = guarded([&] {
        Live& l = live();
        if (gauge >= l.layout().gauges.size() || l.layout().gauges[gauge].gauge == nullptr) {
            throw std::runtime_error("no gauge of the module at that place");
        }
        if (moduleKey(l.layout().gauges[gauge].file) == "flight_recorder") {
            throw std::runtime_error("the flight recorder records in the simulator: the page writes no files");
        }
        taken = l.panel->click(l.layout().gauges[gauge].gauge, x, y) ? 1 : 0;
    });
    return failed != 0 ? -1 : taken;
}

// The open gauges' element callbacks called with no update, as a frame drawn between
// updates calls them: a click's effect drawn while the page is paused.
LIVE_EXPORT(live_call_elements) int liveCallElements() {
    return guarded([] { live().panel->callElementCallbacks(); });
}

// Where a press at (x, y) of the window's picture, in its pixels, goes: {"gauge": its
// number in the window, "x", "y": the point in the gauge's own pixels, "cursor" and
// "repeats": its area's}, or null where no area of the top gauge of the module there
// takes it. Other makers' gauges take no press.
LIVE_EXPORT(live_hit) int liveHit(double x, double y) {
    return answered([&]() -> std::string {
        const Live& l = live();
        const std::optional<WindowHit> hit = gaugeAt(l.layout(), *l.panel, x, y);
        if (!hit) return "null";
        if (!l.panel->followable(hit->placed->gauge)) return "null";  // its mouse table checked first
        const MouseRect* area = clickAreaAt(hit->placed->gauge, hit->at.x, hit->at.y);
        if (area == nullptr) return "null";
        JsonWriter j;
        j.raw("{").key("gauge").number(static_cast<size_t>(hit->placed - l.layout().gauges.data()));
        j.key("x").number(hit->at.x).key("y").number(hit->at.y);
        j.key("cursor").number(area->cursor);
        j.key("repeats").boolean((area->trigger & kMouseLeftRepeat) == kMouseLeftRepeat).raw("}");
        return std::move(j.text);
    });
}

// The bank and the acceleration the page asks for, held within their bounds here
// (the page keeps none of its own): the value set, or NaN with the message as the result.
LIVE_EXPORT(live_set_bank) double liveSetBank(double bankRightDeg) {
    const double set = std::fmax(-kMaxBankDeg, std::fmin(kMaxBankDeg, bankRightDeg));
    const int failed = guarded([&] {
        if (std::isnan(bankRightDeg)) throw std::runtime_error("a bank is a number of degrees");
        takeOver(live());
        live().model->setTargetBank(set);
    });
    return failed != 0 ? std::nan("") : set;
}

LIVE_EXPORT(live_set_acceleration) double liveSetAcceleration(double kmhPerSec) {
    const double set = std::fmax(-kMaxAccelKmhPerSec, std::fmin(kMaxAccelKmhPerSec, kmhPerSec));
    const int failed = guarded([&] {
        if (std::isnan(kmhPerSec)) throw std::runtime_error("an acceleration is a number of km/h a second");
        takeOver(live());
        live().model->setAcceleration(set);
    });
    return failed != 0 ? std::nan("") : set;
}

// Puts the aircraft on a true heading, at a latitude, or under a magnetic variation.
LIVE_EXPORT(live_set_heading) int liveSetHeading(double trueDeg) {
    return guarded([&] {
        if (!std::isfinite(trueDeg)) throw std::runtime_error("a heading is a number of degrees");
        takeOver(live());
        AircraftState s = live().model->state();
        s.headingDeg = wrapHeading(trueDeg);
        live().model->resume(s);
    });
}

LIVE_EXPORT(live_set_latitude) int liveSetLatitude(double deg) {
    return guarded([&] {
        if (!std::isfinite(deg) || std::fabs(deg) > kMaxLatitudeDeg) {
            throw std::runtime_error("a latitude is within 89 degrees of the equator");
        }
        takeOver(live());
        AircraftState s = live().model->state();
        s.latitudeDeg = deg;
        live().model->resume(s);
    });
}

LIVE_EXPORT(live_set_variation) int liveSetVariation(double eastDeg) {
    return guarded([&] {
        if (!std::isfinite(eastDeg) || std::fabs(eastDeg) > 180) {
            throw std::runtime_error("a variation is within 180 degrees");
        }
        takeOver(live());
        live().variationDeg = eastDeg;
        live().model->setVariation(eastDeg);
    });
}

LIVE_EXPORT(live_set_night) int liveSetNight(int night) {
    return guarded([&] { live().lighting = night != 0 ? Lighting::Night : Lighting::Day; });
}

// The snapshot's level flight (host/compass/level_flight.h) flown into the panel just
// made by hand, before its first update: the window then shows what `panelhost
// snapshot` draws of it, and is flown by hand on from where the flight left the
// aircraft.
LIVE_EXPORT(live_fly_level_flight) int liveFlyLevelFlight() {
    return guarded([] {
        Live& l = live();
        if (l.updates != 0 || !l.model) {
            throw std::runtime_error("the level flight is flown into a panel made by hand, before its first update");
        }
        const Flight flight = levelFlight(l.module);
        driveFlight(flight, *l.panel, [](const FlightRow&, const Panel&) {});
        l.attached = true;
        l.updates = static_cast<long>(flight.rows.size());
        // Where the flight left the aircraft: its last row as served, in the model's
        // units; a row holds no longitude, and the model flies on from the meridian.
        AircraftState served = servedAircraft(flight.rows.back(), nullptr);
        served.longitudeDeg = 0;
        l.variationDeg = served.headingDeg - servedMagHeading(flight.rows.back());
        l.model->setVariation(l.variationDeg);
        l.model->resume(served);
        l.model->step();
        l.served = served;
    });
}
