// snapshot --out PNG: the panel window after a short level flight, as the simulator
// shows it; with --compare, the panel at load above it, captioned.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "command_line.h"
#include "drawing_options.h"
#include "host/compass/default_layout.h"
#include "host/compass/level_flight.h"
#include "host/files/files.h"
#include "host/flight/replay.h"
#include "host/render/panel_picture.h"
#include "host/shown/shown_panel.h"
#include "subcommands.h"

namespace fs = std::filesystem;

namespace {

struct SnapshotOptions {
    fs::path out;
    fs::path module;
    PanelChoice panel;
    Lighting lighting = Lighting::Day;
    bool compare = false;
};

// The checks that need only the command line come first, so an unusable output path is meant to
// end the command before a module is loaded or a flight flown. One panel and one painter then
// serve both pictures, so what each shows depends on when it is drawn.
int runSnapshot(const SnapshotOptions& o) {
    refuseInputAsOutput(o.out, {{o.module, "module"}, {o.panel.file, "panel file"}});
    checkFileCanBeWritten(o.out, "the picture");
    GaugeModule module(o.module);
    ShownPanel shown(module, o.panel, defaultLayout, std::cerr);
    // Asked a second time because the files the panel really read are known only once it has been
    // built; the check above could name just the module and the panel file.
    refuseInputAsOutput(o.out, shown.filesRead());
    ElementPainter painter(shown.panel(), o.lighting);
    const PanelLayout& layout = shown.layout();
    const Flight flight = levelFlight(module);
    // The panel at load only for --compare, which shows it.
    const Surface atLoad = o.compare ? drawPanelFrame(shown.panel(), painter, layout) : Surface();
    // Driving changes the panel in place, so the picture at load has to be drawn before this call.
    // The observer is empty because only the state after the last row is drawn.
    driveFlight(flight, shown.panel(), [](const FlightRow&, const Panel&) {});
    const Surface afterFlight = drawPanelFrame(shown.panel(), painter, layout);
    if (!o.compare) {
        writePng(afterFlight.get(), o.out);
        std::cerr << "panel written to " << o.out.string() << "\n";
        return 0;
    }
    // The caption tells what the window's own dials show.
    Caption after = {"After " + std::to_string(kLevelFlightUpdates) + " updates, " + kLevelFlightHeading};
    // Each dial that the layout holds adds a caption line and punctuates the one before it. With
    // both, the first line ends in ":" and the DMK's in ";"; with the DGMK alone, the first line
    // ends in ":" and its own stays open; with neither, the first line is left as it is.
    for (const auto& [name, what] : {std::pair{"DMK", kLevelFlightDmkShows}, {"DGMK", kLevelFlightDgmkShows}}) {
        const GaugeHeader* dial = module.findGauge(name);
        if (std::any_of(layout.gauges.begin(), layout.gauges.end(),
                        [&](const PlacedGauge& g) { return g.gauge == dial; })) {
            after.back() += after.size() == 1 ? ":" : ";";
            after.emplace_back(what);
        }
    }
    const std::string light = o.lighting == Lighting::Day ? "by day" : "by night";
    const Surface sheet = captioned({{{"At load, " + light}, &atLoad}, {after, &afterFlight}}, o.lighting);
    writePng(sheet.get(), o.out);
    std::cerr << "panel written to " << o.out.string() << "\n";
    return 0;
}

}  // namespace

Subcommand addSnapshotCommand(CLI::App& app) {
    // The parser writes into these fields after this function has returned, so they live on the
    // heap and the returned closure shares their ownership until the command runs.
    auto o = std::make_shared<SnapshotOptions>();
    CLI::App* snapshot = app.add_subcommand(
        "snapshot", "Draw the panel window after a short level flight, as the simulator shows it, "
                    "into one PNG");
    snapshot->add_option("--out", o->out, "the PNG to write")->required();
    snapshot->add_flag("--compare", o->compare,
                       "the panel at load above the panel after the flight, each captioned");
    addLightingOption(snapshot, o->lighting);
    addPanelOptions(snapshot, o->panel);
    addModuleOption(snapshot, o->module);
    return {snapshot, [o] { return runSnapshot(*o); }};
}
