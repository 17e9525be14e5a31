// The live panel's WebAssembly side (live.wasm, a WASI reactor): the compass module
// linked in, served by the host's panel core, flown by a page's keyboard and mouse
// through the host's flight model, or through a scenario flown beforehand by its
// pilot. The page calls these exports; text crosses in one input buffer the page
// fills and one result the page reads, both in linear memory. Every export catches
// what the host throws and leaves its message as the result.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gauge/module/instances.h"
#include "host/compass/compass_trace.h"
#include "host/compass/default_layout.h"
#include "host/compass/level_flight.h"
#include "host/compass/linked_compass.h"
#include "host/flight/replay.h"
#include "host/loader/bitmap.h"
#include "host/paint/draw_ops_json.h"
#include "host/paint/gauge_painting.h"
#include "host/paint/panel_painting.h"
#include "host/scenario/pilot.h"
#include "host/shown/shown_panel.h"

#define LIVE_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace {

// A scenario played keeps the module's state before every this many rows, as it first
// plays them: any update is then reached from the nearest before it in at most as many.
constexpr size_t kCheckpointRows = 64;

// The bounds of what the page may ask of the aircraft.
constexpr double kMaxBankDeg = 60;
constexpr double kMaxAccelKmhPerSec = 30;
constexpr double kMinSpeedKmh = 150;
constexpr double kMaxSpeedKmh = 1000;
constexpr double kMaxLatitudeDeg = 89;

struct Live {
    GaugeModule module = linkedCompass();
    std::unique_ptr<ShownPanel> shown;
    Panel* panel = nullptr;  // the shown one's
    const PanelLayout& layout() const { return shown->layout(); }
    std::unique_ptr<PanelReader> reader;
    Scenario scenario;
    std::optional<ScenarioFlight> flown;  // played while not taken over
    size_t nextRow = 0;
    std::vector<CompassState> checkpoints;  // before rows 0, kCheckpointRows, 2 kCheckpointRows...
    std::optional<FlightModel> model;     // by hand
    AircraftState served;                 // what the gauges were last given
    double variationDeg = 0;
    bool attached = false;
    long updates = 0;
    Lighting lighting = Lighting::Day;
};

std::unique_ptr<Live> gLive;
std::string gInput;
std::string gResult;

void number(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    out += text;
}

void quoted(std::string& out, const std::string& text) {
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

// Runs `body`; a throw becomes the result, and 1 the status the page reads.
template <typename Body>
int guarded(Body body) {
    try {
        body();
        return 0;
    } catch (const std::exception& e) {
        gResult = e.what();
        return 1;
    }
}

Live& live() {
    if (!gLive) throw std::runtime_error("the live panel is not made yet (live_create)");
    return *gLive;
}

// The scenario's next row served and the panel updated; the module's state kept first
// when the row starts a stretch not kept yet.
void playRow(Live& l) {
    if (l.nextRow % kCheckpointRows == 0 && l.nextRow / kCheckpointRows == l.checkpoints.size()) {
        l.checkpoints.push_back(saveCompassState());
    }
    const FlightRow& row = l.flown->flight.rows[l.nextRow];
    l.served = l.flown->states[l.nextRow];
    ++l.nextRow;
    serveRow(*l.panel, row);
    l.attached |= std::any_of(row.events.begin(), row.events.end(),
                              [](const FlightEvent& e) { return e.kind == FlightEvent::Kind::Attach; });
    l.panel->update();
    l.updates = static_cast<long>(l.nextRow);
}

// The panel as it was after `update` rows of the scenario (1 to all of them): from
// where it is when that is on the way, else from the nearest state kept before.
void playTo(Live& l, size_t update) {
    if (!l.checkpoints.empty()) {
        const size_t kept = std::min((update - 1) / kCheckpointRows, l.checkpoints.size() - 1);
        if (l.nextRow > update || l.nextRow < kept * kCheckpointRows) {
            restoreCompassState(l.checkpoints[kept]);
            l.nextRow = kept * kCheckpointRows;
        }
    }
    while (l.nextRow < update) playRow(l);
}

// The pilot lets go: the flight model carries on from the last state served.
void takeOver(Live& l) {
    if (l.model) return;
    l.model.emplace(l.scenario.start, l.variationDeg, l.scenario.updatesPerSecond,
                    l.scenario.startTick);
    if (l.nextRow > 0) {
        l.model->resume(l.served);
        l.model->step();
    }
    l.flown.reset();
}

double magnetic(const AircraftState& s, double variationDeg) {
    return wrapHeading(s.headingDeg - variationDeg);
}

void dial(std::string& out, const char* name, const DialReading& d, const CourseSetter& course) {
    out += ",\"";
    out += name;
    out += "\":{\"card\":";
    number(out, d.card);
    out += ",\"needle\":";
    number(out, d.needle);
    out += ",\"course\":";
    number(out, course.course);
    out += ",\"shows\":";
    number(out, shownHeading(d));
    out += ",\"readout\":";
    quoted(out, d.readout);
    out += d.readoutVisible ? ",\"readoutVisible\":true}" : ",\"readoutVisible\":false}";
}

}  // namespace

// Room for `bytes` of input text, which the page then writes.
LIVE_EXPORT(live_input) char* liveInput(uint32_t bytes) {
    gInput.assign(bytes, '\0');
    return gInput.data();
}

LIVE_EXPORT(live_result) const char* liveResult() { return gResult.data(); }
LIVE_EXPORT(live_result_bytes) uint32_t liveResultBytes() {
    return static_cast<uint32_t>(gResult.size());
}

// The input holds a scenario's text, a panel file's and a window's name, one after
// the other, of these lengths. The scenario is flown when `play` is 1; else the
// aircraft starts where it starts, flown by hand. Without a panel file, the default
// panel. The layout's notes are the result.
// After them, the name of the window's background bitmap and the bitmap file's bytes,
// when the page carries one.
LIVE_EXPORT(live_create)
int liveCreate(uint32_t scenarioBytes, uint32_t panelBytes, uint32_t windowBytes,
               uint32_t backgroundNameBytes, uint32_t backgroundBytes, int play) {
    return guarded([&] {
        if (size_t{scenarioBytes} + panelBytes + windowBytes + backgroundNameBytes + backgroundBytes >
            gInput.size()) {
            throw std::runtime_error("the texts are longer than the input given");
        }
        // The module's state is its globals, zero at load only: one panel an instance.
        if (gLive) throw std::runtime_error("the live panel is made once an instance");
        auto l = std::make_unique<Live>();
        l->scenario = parseScenario(gInput.substr(0, scenarioBytes), "scenario");
        std::optional<GivenPanel> given;
        if (panelBytes > 0) {
            given.emplace();
            given->text = gInput.substr(scenarioBytes, panelBytes);
            given->window = gInput.substr(scenarioBytes + panelBytes, windowBytes);
            if (backgroundBytes > 0) {
                const size_t name = size_t{scenarioBytes} + panelBytes + windowBytes;
                given->backgroundName = gInput.substr(name, backgroundNameBytes);
                const std::span bytes(reinterpret_cast<const uint8_t*>(gInput.data()) + name +
                                          backgroundNameBytes,
                                      backgroundBytes);
                given->background = std::make_shared<const Bitmap>(
                    decodeBackground(bytes, given->backgroundName));
            }
        }
        l->shown = std::make_unique<ShownPanel>(l->module, given ? &*given : nullptr, defaultLayout);
        l->panel = &l->shown->panel();
        l->reader = std::make_unique<PanelReader>(l->module);
        l->variationDeg = l->scenario.variationDeg;
        if (play != 0) {
            l->flown = flyScenario(l->scenario, *l->panel, {}, windowPoints(l->layout(), *l->panel));
        } else {
            takeOver(*l);
        }
        l->served = l->flown && !l->flown->states.empty() ? l->flown->states.front()
                                                         : l->model->state();
        gLive = std::move(l);
        gResult.clear();
        for (const std::string& note : gLive->layout().notes) gResult += note + "\n";
    });
}

// One gauge update: the scenario's next row, or the aircraft flown by hand one step.
LIVE_EXPORT(live_update) int liveUpdate() {
    return guarded([] {
        Live& l = live();
        if (l.flown && l.nextRow >= l.flown->flight.rows.size()) takeOver(l);
        if (l.flown) {
            playRow(l);
            return;
        }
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
    });
}

// Whether the page is still playing the scenario.
LIVE_EXPORT(live_playing) int livePlaying() { return gLive && gLive->flown ? 1 : 0; }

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
        taken = l.panel->click(l.layout().gauges[gauge].gauge, x, y) ? 1 : 0;
    });
    return failed != 0 ? -1 : taken;
}

LIVE_EXPORT(live_set_bank) int liveSetBank(double bankRightDeg) {
    return guarded([&] {
        takeOver(live());
        live().model->setTargetBank(std::fmax(-kMaxBankDeg, std::fmin(kMaxBankDeg, bankRightDeg)));
    });
}

LIVE_EXPORT(live_set_acceleration) int liveSetAcceleration(double kmhPerSec) {
    return guarded([&] {
        takeOver(live());
        live().model->setAcceleration(
            std::fmax(-kMaxAccelKmhPerSec, std::fmin(kMaxAccelKmhPerSec, kmhPerSec)));
    });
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

// The window's drawing as JSON (host/paint/draw_ops_json.h); its length.
LIVE_EXPORT(live_drawing) int liveDrawing() {
    const int failed = guarded([] {
        Live& l = live();
        gResult = drawingJson(paintPanel(*l.panel, l.layout(), l.lighting));
    });
    return failed != 0 ? -1 : static_cast<int>(gResult.size());
}

LIVE_EXPORT(live_bitmaps) int liveBitmaps() {
    const int failed = guarded([] {
        Live& l = live();
        gResult = bitmapsJson(*l.panel, l.layout().background.get());
    });
    return failed != 0 ? -1 : static_cast<int>(gResult.size());
}

// The window's gauges as placed, each with its own size and its mouse table's
// areas: {"width", "height", "gauges": [{"name", "x", "y", "width", "height",
// "ownWidth", "ownHeight", "areas": [[left, top, width, height, cursor, repeats]]}]}.
LIVE_EXPORT(live_layout) int liveLayout() {
    const int failed = guarded([] {
        Live& l = live();
        std::string out = "{\"width\":" + std::to_string(l.layout().width) +
                          ",\"height\":" + std::to_string(l.layout().height) + ",\"gauges\":[";
        bool first = true;
        for (const PlacedGauge& g : l.layout().gauges) {
            if (!first) out += ',';
            first = false;
            out += "{\"name\":";
            quoted(out, g.gauge != nullptr ? std::string(g.gauge->name) : g.name);
            out += ",\"ours\":";
            out += g.gauge != nullptr ? "true" : "false";
            out += ",\"x\":" + std::to_string(g.x) + ",\"y\":" + std::to_string(g.y) +
                   ",\"width\":" + std::to_string(g.width) + ",\"height\":" + std::to_string(g.height);
            out += ",\"areas\":[";
            if (g.gauge != nullptr) {
                const PixelSize own = gaugeSize(*l.panel, g.gauge);
                bool firstArea = true;
                for (const MouseRect* r = g.gauge->mouseTable;
                     r != nullptr && r->kind != MouseRectKind::EndOfList; ++r) {
                    if (r->kind != MouseRectKind::Child || (r->trigger & kMouseLeftSingle) == 0) continue;
                    if (!firstArea) out += ',';
                    firstArea = false;
                    out += '[' + std::to_string(r->left) + ',' + std::to_string(r->top) + ',' +
                           std::to_string(r->width) + ',' + std::to_string(r->height) + ',' +
                           std::to_string(r->cursor) + ',' +
                           ((r->trigger & kMouseLeftRepeat) == kMouseLeftRepeat ? "true" : "false") + ']';
                }
                out += "],\"ownWidth\":" + std::to_string(own.width) +
                       ",\"ownHeight\":" + std::to_string(own.height) + '}';
            } else {
                out += "]}";
            }
        }
        out += "]}";
        gResult = std::move(out);
    });
    return failed != 0 ? -1 : static_cast<int>(gResult.size());
}

// What a user checks the dials against, after the last update: the aircraft as the
// gauges were given it, what each dial shows and its course, and the gyro's
// cut-out count and correction, read from the linked-in module's own state.
LIVE_EXPORT(live_numbers) int liveNumbers() {
    const int failed = guarded([] {
        Live& l = live();
        const AircraftState& s = l.served;
        const PanelReading r = l.reader->read(*l.panel);
        std::string out = "{\"update\":" + std::to_string(l.updates);
        out += ",\"playing\":";
        out += l.flown ? "true" : "false";
        out += ",\"time\":";
        number(out, s.timeSec);
        out += ",\"trueHeading\":";
        number(out, s.headingDeg);
        out += ",\"magneticHeading\":";
        number(out, magnetic(s, l.flown ? l.flown->variationDeg : l.variationDeg));
        out += ",\"variation\":";
        number(out, l.flown ? l.flown->variationDeg : l.variationDeg);
        out += ",\"latitude\":";
        number(out, s.latitudeDeg);
        out += ",\"bank\":";
        number(out, s.bankDeg);
        out += ",\"turnRate\":";
        number(out, s.turnRateDps);
        out += ",\"speed\":";
        number(out, s.speedKmh);
        out += ",\"acceleration\":";
        number(out, s.accelKmhPerSec);
        dial(out, "dmk", r.dmk, gDmkCourse);
        dial(out, "dgmk", r.dgmk, gDgmkCourse);
        out += ",\"cutoutCount\":" + std::to_string(gDgmk.cutoutCount);
        out += ",\"correctionOn\":";
        out += gDgmk.correctionOn != 0 ? "true" : "false";
        out += ",\"lamp\":";
        number(out, r.lamp);
        out += lampLit(r) ? ",\"lampLit\":true" : ",\"lampLit\":false";
        out += ",\"night\":";
        out += l.lighting == Lighting::Night ? "true" : "false";
        out += '}';
        gResult = std::move(out);
    });
    return failed != 0 ? -1 : static_cast<int>(gResult.size());
}

// Seeking through the scenario played, as the flight report's player does.

// The scenario's rows, all its updates; -1 once it is no longer played.
LIVE_EXPORT(live_rows) int liveRows() {
    return gLive && gLive->flown ? static_cast<int>(gLive->flown->flight.rows.size()) : -1;
}

// The panel after `update` rows of the scenario played, 1 to all of them.
LIVE_EXPORT(live_seek) int liveSeek(uint32_t update) {
    return guarded([&] {
        Live& l = live();
        if (!l.flown) throw std::runtime_error("the scenario is no longer played: there is nothing to seek in");
        if (update < 1 || update > l.flown->flight.rows.size()) {
            throw std::runtime_error("no update " + std::to_string(update) + " in the scenario's " +
                                     std::to_string(l.flown->flight.rows.size()));
        }
        playTo(l, update);
    });
}

// The first update whose time is `timeSec` or later (the last when none is).
LIVE_EXPORT(live_update_at) int liveUpdateAt(double timeSec) {
    if (!gLive || !gLive->flown || gLive->flown->states.empty()) return -1;
    const std::vector<AircraftState>& states = gLive->flown->states;
    const auto at = std::partition_point(states.begin(), states.end(),
                                         [&](const AircraftState& s) { return s.timeSec < timeSec; });
    return static_cast<int>(std::min<ptrdiff_t>(at - states.begin(), std::ssize(states) - 1)) + 1;
}

// Keeps the module's state through at most `rows` more rows beyond the last kept, and
// leaves the panel as it was; 1 once every stretch of the scenario is kept.
LIVE_EXPORT(live_prepare) int livePrepare(uint32_t rows) {
    int done = 0;
    const int failed = guarded([&] {
        Live& l = live();
        if (!l.flown) throw std::runtime_error("the scenario is no longer played: there is nothing to prepare");
        if (l.nextRow == 0) throw std::runtime_error("the scenario is not played yet (live_update)");
        const size_t total = l.flown->flight.rows.size();
        const size_t needed = (total - 1) / kCheckpointRows + 1;
        if (l.checkpoints.size() < needed) {
            const size_t shown = l.nextRow;
            const size_t lastKept = (l.checkpoints.size() - 1) * kCheckpointRows;
            playTo(l, std::min(total, lastKept + std::max<size_t>(rows, 1) + 1));
            playTo(l, shown);
        }
        done = l.checkpoints.size() >= needed ? 1 : 0;
    });
    return failed != 0 ? -1 : done;
}

// ---- The designer's preview: a panel folder chosen in the page, read by the same
// reader and placed as natively; the window chosen made with live_create. ----

// Whether a file of the panel folder may be read, before the page reads it: `kind` 0
// the panel file, 1 a background bitmap, of `bytes` bytes; the input holds its name.
// 1, with the message as the result, when it is larger than its limit.
LIVE_EXPORT(live_file_fits) int liveFileFits(int kind, double bytes) {
    return guarded([&] {
        const bool panelFile = kind == 0;
        const std::uintmax_t limit = panelFile ? kMaxPanelFileBytes : kMaxBackgroundBitmapBytes;
        if (!(bytes <= static_cast<double>(limit))) {
            throw inputTooLarge(gInput, panelFile ? "panel file" : "background bitmap", {limit, ""});
        }
    });
}

// The input holds a panel file's name and its text, of these lengths. The result:
// {"notes": [what was passed over], "drawn": the window drawn when none is named (-1:
// none holds a gauge of the module), "windows": [{"key", "title", "ident",
// "virtualCockpit", "background", "gauges", "ours"}]}, the sections in file order.
LIVE_EXPORT(live_windows) int liveWindows(uint32_t nameBytes, uint32_t panelBytes) {
    const int failed = guarded([&] {
        if (size_t{nameBytes} + panelBytes > gInput.size()) {
            throw std::runtime_error("the texts are longer than the input given");
        }
        const std::string name = gInput.substr(0, nameBytes);
        if (panelBytes > kMaxPanelFileBytes) throw inputTooLarge(name, "panel file", {kMaxPanelFileBytes, ""});
        const PanelFile file = parsePanelFile(gInput.substr(nameBytes, panelBytes), name);
        const GaugeModule module = linkedCompass();
        std::string out = "{\"notes\":[";
        if (const std::string note = passedOverNote(file); !note.empty()) quoted(out, note);
        int drawn = -1;
        try {
            drawn = static_cast<int>(&chooseSection(file, "", module) - file.sections.data());
        } catch (const InputError&) {
        }
        out += "],\"drawn\":" + std::to_string(drawn) + ",\"windows\":[";
        for (const PanelSection& s : file.sections) {
            if (&s != file.sections.data()) out += ',';
            out += "{\"key\":";
            quoted(out, s.key);
            out += ",\"title\":";
            quoted(out, s.title);
            out += ",\"ident\":";
            quoted(out, s.ident);
            out += s.virtualCockpit ? ",\"virtualCockpit\":true" : ",\"virtualCockpit\":false";
            out += ",\"background\":";
            quoted(out, s.background);
            const auto ours = std::count_if(s.gauges.begin(), s.gauges.end(),
                                            [&](const PanelGaugeLine& g) { return isOurs(g, module); });
            out += ",\"gauges\":" + std::to_string(s.gauges.size()) + ",\"ours\":" + std::to_string(ours) + '}';
        }
        out += "]}";
        gResult = std::move(out);
    });
    return failed != 0 ? -1 : static_cast<int>(gResult.size());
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
        // Where the flight left the aircraft: its last row's values, in the model's units.
        const auto value = [&](uint32_t token) { return flight.rows.back().values[flightColumnOf(token)]; };
        AircraftState served;
        served.tick = static_cast<int64_t>(value(kTokenTick));
        served.timeSec = value(kTokenTimeSec);
        served.latitudeDeg = value(kTokenLatitude) * kLatitudeToDeg;
        served.headingDeg = value(kTokenHeading);
        served.speedKmh = std::hypot(value(kTokenSpeedLon), value(kTokenSpeedLat)) * kSpeedToKmh;
        served.bankDeg = -value(kTokenBank);  // served positive left wing down
        served.turnRateDps = value(kTokenTurnRate) * kRawTurnToDegPerSec;
        const double trueDeg = served.headingDeg, magneticDeg = value(kTokenMagHeading);
        l.variationDeg = trueDeg - magneticDeg;
        l.model->setVariation(l.variationDeg);
        l.model->resume(served);
        l.model->step();
        l.served = served;
    });
}
