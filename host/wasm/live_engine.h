// The live panel's WebAssembly side (live.wasm, a WASI reactor): the compass module
// linked in, served by the host's panel core, flown by a page's keyboard and mouse
// through the host's flight model, or through a scenario flown beforehand by its
// pilot. The page calls its exports (host/web/live_module.mjs wraps them); text
// crosses in one input buffer the page fills and one result the page reads, both in
// linear memory. Every export catches what the host throws and leaves its message as
// the result.
//
// By concern: the call protocol (live_protocol.cpp), the window set up
// (live_window.cpp), the scenario played and its kept states (live_player.cpp),
// flying by hand and the mouse (live_by_hand.cpp), what is shown (live_exports.cpp)
// and the designer's preview (live_preview.cpp).
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/compass/compass_trace.h"
#include "host/compass/flight_record.h"
#include "host/compass/linked_compass.h"
#include "host/layout/panel_layout.h"
#include "host/paint/lighting.h"
#include "host/paint/panel_painting.h"
#include "host/report/report.h"
#include "host/scenario/pilot.h"
#include "host/shown/shown_panel.h"

#define LIVE_EXPORT(name) extern "C" __attribute__((export_name(#name)))

// What the page plays and seeks through, row by row: a scenario flown beforehand by
// its pilot, or a recorded flight read in slices.
class PlayedFlight {
public:
    virtual ~PlayedFlight() = default;
    virtual size_t rows() const = 0;
    // Row n, as it is served; valid until the next call.
    virtual const FlightRow& row(size_t n) = 0;
    // The aircraft it gives, its magnetic heading, and whether it presses the sync key.
    virtual AircraftState state(size_t n) const = 0;
    virtual double magHeadingDeg(size_t n) const = 0;
    virtual bool syncPressed(size_t n) const = 0;
    virtual double variationDeg() const = 0;
    // Whether every row is there to be played: a recording is read in slices first.
    virtual bool complete() const { return true; }
    // What its report is titled and told by.
    virtual ReportSource source() const = 0;
};

// The one panel of an instance: the module's state is its globals, zero at load only.
struct Live {
    GaugeModule module = linkedCompass();
    std::unique_ptr<ShownPanel> shown;  // the window, set up as every command sets it up
    Panel* panel = nullptr;             // the shown window's
    const PanelLayout& layout() const { return shown->layout(); }
    std::vector<DrawingLayer> layers;  // of each gauge placed
    std::unique_ptr<PanelReader> reader;
    Scenario scenario;
    std::unique_ptr<PlayedFlight> played;  // while not taken over
    size_t nextRow = 0;
    // The report of the rows played, each once in order, when the page asked for it.
    std::unique_ptr<UpdateRecorder> recorder;
    std::unique_ptr<ReportData> report;
    size_t reportedRows = 0;
    std::vector<CompassState> checkpoints;  // before rows 0, kCheckpointRows, 2 kCheckpointRows...
    std::optional<FlightModel> model;     // by hand
    AircraftState served;                 // what the gauges were last given
    double variationDeg = 0;
    bool attached = false;
    long updates = 0;
    Lighting lighting = Lighting::Day;
};

// Made by live_create.
extern std::unique_ptr<Live> gLive;
Live& live();

// The call protocol: the text the page wrote, and what it reads back.
extern std::string gInput;
extern std::string gResult;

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

// Runs `body`, whose text becomes the result: its length, or -1 with the message of
// what it threw.
template <typename Body>
int answered(Body body) {
    return guarded([&] { gResult = body(); }) != 0 ? -1 : static_cast<int>(gResult.size());
}

// The next row played served and the panel updated (live_player.cpp).
void playRow(Live& l);

// The name the next panel's scenario, or the recording read, goes by in messages
// (live_source_name); "scenario" until one is given.
extern std::string gSourceName;

// A scenario flown by its pilot, played as it flew (live_player.cpp).
std::unique_ptr<PlayedFlight> flownScenario(ScenarioFlight flown, const Scenario& scenario);

// The pilot lets go: the flight model carries on from the last state served; and one
// update flown by hand (live_by_hand.cpp).
void takeOver(Live& l);
void stepByHand(Live& l);
