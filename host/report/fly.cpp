/*
 * Turns one scenario into a folder of output. The scenario is flown first to get the flight's rows
 * and states; that flight then goes through the panel, with a callback that traces every update
 * and draws a frame at a fixed interval. The CSV files and the report come last, since they need
 * the finished records.
 */
#include "fly.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>

#include "host/files.h"
#include "host/render/panel_picture.h"
#include "host/render/progress.h"
#include "report.h"

namespace fs = std::filesystem;

std::filesystem::path flyAndReport(const FlyOptions& options) {
    const Scenario scenario = readScenario(options.scenario);
    GaugeModule module(options.module);
    const ScenarioFlight flown = flyScenario(scenario, module);
    Panel panel(module);
    ElementPainter painter(panel, options.lighting);
    const PanelLayout layout = layoutFor(options.panel, panel, std::cerr);
    const fs::path dir = options.out.empty() ? fs::path("out") / options.scenario.stem() : options.out;
    const fs::path framesDir = dir / "frames";
    std::error_code made;
    fs::create_directories(framesDir, made);
    if (made) throw InputError(framesDir.string() + ": cannot make the folder (" + made.message() + ")");
    // Frames of an earlier run go first: a shorter flight or a longer interval would not overwrite
    // them all, and the rest would stay among the new ones.
    for (const auto& old : fs::directory_iterator(framesDir)) fs::remove(old.path());

    // The interval in updates: 0.5 s at 18 updates a second gives 9. It is at least 1, since the
    // callback takes a remainder by it.
    const long every =
        std::max(1L, std::lround(options.frameSeconds * scenario.updatesPerSecond));
    std::vector<ReportFrame> frames;
    ProgressBar progress(stderr, static_cast<long>(flown.flight.rows.size()), "updates");
    long update = 0;
    std::ostringstream trace;
    TraceWriter tracer(module, trace);
    const std::vector<UpdateRecord> records =
        recordFlight(flown, panel, [&](const FlightRow&, const Panel& shown) {
            tracer.row(shown);
            if (update % every == 0) {
                char name[32];
                // Named by update, not by count of frames: with an interval of 20 the second is
                // frame_000020.png.
                std::snprintf(name, sizeof name, "frame_%06ld.png", update);
                writePng(drawPanel(painter, layout).get(), framesDir / name);
                frames.push_back({flown.states[static_cast<size_t>(update)].timeSec,
                                  std::string("frames/") + name});
            }
            // Counted up only here, so the lines above use the index of the update shown, from 0.
            progress.update(++update);
        });
    progress.finish();

    const fs::path csv = dir / "flight.csv";
    writeFileAtomically(csv, "the flight record", [&](std::ostream& out) { writeFlightCsv(records, out); });
    writeFileAtomically(dir / "inputs.csv", "the flight's inputs",
                        [&](std::ostream& out) { writeReplayInputs(flown.flight, out); });
    writeFileAtomically(dir / "trace.csv", "the trace", [&](std::ostream& out) { out << trace.str(); });
    ReportPanel shownPanel{layout.width, layout.height, {}};
    for (const PlacedGauge& g : layout.gauges) {
        if (g.gauge != nullptr) shownPanel.gauges.push_back({g.gauge->name, g.x, g.y, g.width, g.height});
    }
    writeReport(dir, scenario, records, frames, shownPanel, PANELHOST_WEB_DIR);
    std::cerr << scenario.name << ": " << records.size() << " updates ("
              << records.back().aircraft.timeSec << " s), " << frames.size() << " frames, in "
              << dir.string() << "\n";
    return fs::absolute(dir / "index.html");
}
