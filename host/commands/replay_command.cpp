// replay FLIGHT [--trace OUT]: a recorded flight through the gauges of a panel
// window (by default the compass's four), traced.
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "command_line.h"
#include "drawing_options.h"
#include "host/compass/compass_trace.h"
#include "host/compass/default_layout.h"
#include "host/flight/gauge_trace.h"
#include "host/files/files.h"
#include "host/flight/replay.h"
#include "host/shown/shown_panel.h"
#include "host/text.h"
#include "subcommands.h"

namespace fs = std::filesystem;

namespace {

struct ReplayOptions {
    fs::path flight;
    std::string trace;  // empty: standard output
    fs::path module;
    PanelChoice panel;  // the window whose gauges the flight drives
    fs::path recordings;
    int x87Precision = 0;
};

int runReplay(const ReplayOptions& o) {
    if (!o.trace.empty()) {
        refuseInputAsOutput(o.trace, {{o.flight, "flight"}, {o.module, "module"}});
        checkFileCanBeWritten(o.trace, "the trace");
    }
    // Read row by row as the trace is written: memory stays the same however long the
    // flight, and a fault found late still leaves no trace file behind.
    FlightFile flight(o.flight);
    if (const std::string missing = missingTickWarning(flight.reader()); !missing.empty()) {
        std::cerr << missing << "\n";
    }
    tellRecordingsFolder(o.recordings);
    GaugeModule module = commandModule(o.module);
    ShownPanel shown(module, o.panel, defaultLayout, std::cerr);
    Panel& panel = shown.panel();
    noteRecordingsUnused(o.recordings, panel, std::cerr);
    panel.setModuleX87Precision(o.x87Precision);
    const TraceColumns columns = joinTrace(moduleTrace(module), otherGaugesTrace(panel, &module));
    if (o.trace.empty()) {
#if defined(_WIN32)
        _setmode(_fileno(stdout), _O_BINARY);  // the same bytes as elsewhere: no CR
#endif
        replayFlight(flight.reader(), panel, std::cout, columns);
        std::cout.flush();
        if (!std::cout) throw InputError("cannot write the trace to standard output");
    } else {
        int updates = 0;
        writeFileAtomically(o.trace, "the trace", [&](std::ostream& out) {
            updates = replayFlight(flight.reader(), panel, out, columns);
        });
        std::cerr << "trace of " << counted(updates, "update") << " written to " << o.trace << "\n";
    }
    // A tick that never changed is known at the end.
    if (const std::string still = stillTickWarning(flight.reader()); !still.empty()) {
        std::cerr << still << "\n";
    }
    return 0;
}

}  // namespace

Subcommand addReplayCommand(CLI::App& app) {
    auto o = std::make_shared<ReplayOptions>();
    CLI::App* replay = app.add_subcommand(
        "replay", "Replay a recorded flight through the gauges and trace what they show");
    replay->add_option("FLIGHT", o->flight, "flight CSV: one row of simulator values per update")
        ->required();
    replay->add_option("--trace", o->trace, "write the trace here instead of standard output");
    addPanelOptions(replay, o->panel);
    addRecordingsOption(replay, o->recordings);
    addModuleOption(replay, o->module);
#if !defined(PANELHOST_LINKED_COMPASS)  // WebAssembly's arithmetic is 64-bit only
    replay
        ->add_option("--x87-precision", o->x87Precision,
                     "bits of x87 precision (24, 53 or 64) to leave the module in, as a "
                     "Direct3D host may (24); by default the host's own")
        ->check(CLI::Validator(
            [](const std::string& text) -> std::string {
                return text == "24" || text == "53" || text == "64"
                           ? ""
                           : "must be 24, 53 or 64 bits, not " + text;
            },
            "24|53|64"));
#endif
    return {replay, [o] { return runReplay(*o); }};
}
