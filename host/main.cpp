// panelhost: loads a gauge module as the simulator would and drives its gauges.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <unistd.h>
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "replay.h"
#if PANELHOST_SCENARIOS
#include "report/report.h"
#include "scenario/flight_record.h"
#endif
#ifdef PANELHOST_RENDER
#include "render/commands.h"
#endif

namespace fs = std::filesystem;

namespace {

// Writes a file beside its destination and moves it into place only when
// complete, so a failed run leaves nothing at the destination.
void writeAtomically(const fs::path& out, const char* what,
                     const std::function<void(std::ostream&)>& write) {
    // The partial file sits in the destination's own folder, so the rename stays within one file
    // system, and the process id keeps two runs with the same destination apart: process 412
    // writes trace.txt through trace.txt.partial-412.
    const fs::path partial = out.string() + ".partial-" + std::to_string(getpid());
    try {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        if (!file) throw InputError(out.string() + ": cannot write " + what);
        write(file);
        // Closing writes out what is still buffered, so a full disk may show only now. The stream
        // is checked after it and before the rename, or a cut-off file could take the
        // destination's place.
        file.close();
        if (!file) throw InputError(out.string() + ": cannot write " + what);
        fs::rename(partial, out);
    } catch (...) {
        // The overload with an error code does not throw, so a failed removal cannot replace the
        // exception that is passed on below.
        std::error_code ignored;
        fs::remove(partial, ignored);
        throw;
    }
}

int runReplay(const fs::path& flightPath, const std::string& tracePath, const fs::path& modulePath,
              int x87Precision) {
    // The flight is read before the module is opened, so an exception from reading it ends the run
    // without touching the module.
    const Flight flight = readFlight(flightPath);
    GaugeModule module(modulePath);
    // The panel is declared after the module it is built on and is therefore destroyed before it.
    Panel panel(module);
    panel.setModuleX87Precision(x87Precision);
    if (tracePath.empty()) {
#if defined(_WIN32)
        _setmode(_fileno(stdout), _O_BINARY);  // the same bytes as elsewhere: no CR
#endif
        replayFlight(flight, panel, std::cout);
        // Without the flush, output still in the buffer could fail after the check below, and the
        // run would end with 0 on an incomplete trace.
        std::cout.flush();
        if (!std::cout) throw InputError("cannot write the trace to standard output");
    } else {
        writeAtomically(tracePath, "the trace", [&](std::ostream& out) { replayFlight(flight, panel, out); });
        std::cerr << "trace of " << flight.rows.size() << " updates written to " << tracePath
                  << "\n";
    }
    return 0;
}

#if PANELHOST_SCENARIOS
int runFly(const fs::path& scenarioPath, fs::path outDir, const fs::path& modulePath) {
    const Scenario scenario = readScenario(scenarioPath);
    GaugeModule module(modulePath);
    // The scenario is flown first, with the module but no panel; recordFlight then takes the
    // finished flight through the panel.
    const ScenarioFlight flown = flyScenario(scenario, module);
    // With no --out, demo.toml goes to out/demo under the working directory.
    if (outDir.empty()) outDir = fs::path("out") / scenarioPath.stem();
    // This must come before the first write, since writeAtomically opens its partial file in this
    // folder and creates no folders. A folder that already exists is no error.
    fs::create_directories(outDir);
    Panel panel(module);
    const std::vector<UpdateRecord> records = recordFlight(flown, panel);
    const fs::path csv = outDir / "flight.csv";
    // The record is complete on disk before the report is begun, so it stays there if the report
    // fails.
    writeAtomically(csv, "the flight record", [&](std::ostream& out) { writeFlightCsv(records, out); });
    writeReport(outDir, scenario, records, {}, PANELHOST_WEB_DIR);
    std::cerr << scenario.name << ": " << records.size() << " updates ("
              << records.back().aircraft.timeSec << " s) in " << csv.string() << "\n";
    // The report's path is the one line this function sends to standard output; its progress goes
    // to standard error, so a script can capture the path alone.
    std::cout << "report: " << fs::absolute(outDir / "index.html").string() << "\n";
    return 0;
}

#endif

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Panel host for the remote compass gauge module"};
    app.require_subcommand(1);
    app.allow_windows_style_options(false);  // "/path" is a path, on Windows too

    // The options hold references to these variables and fill them during the parse, so they must
    // outlive it. Defaults are set before the options are added because capture_default_str reads
    // them at that moment for the help text.
    fs::path flightPath;
    std::string tracePath;
    fs::path modulePath = defaultModulePath();
    int x87Precision = 0;
    CLI::App* replay = app.add_subcommand(
        "replay", "Replay a recorded flight through the gauges and trace what they show");
    replay->add_option("FLIGHT", flightPath, "flight CSV: one row of simulator values per update")
        ->required();
    replay->add_option("--trace", tracePath, "write the trace here instead of standard output");
    replay->add_option("--module", modulePath, "the gauge module to load")
        ->capture_default_str();
    // The check refuses an explicit 0, so a 0 reaching runReplay means that the option was not
    // given.
    replay
        ->add_option("--x87-precision", x87Precision,
                     "bits of x87 precision (24, 53 or 64) to leave the module in, as a "
                     "Direct3D host may (24); by default the host's own")
        ->check(CLI::IsMember({24, 53, 64}));

#if PANELHOST_SCENARIOS
    fs::path scenarioPath = fs::path(PANELHOST_SCENARIO_DIR) / "demo.toml";
    fs::path outDir;
    CLI::App* fly = app.add_subcommand(
        "fly", "Fly a scenario through the gauges and write what they showed");
    // Unlike FLIGHT, this argument may be left out, and the demo scenario is flown. Both
    // subcommands may share modulePath because exactly one of them is accepted per run.
    fly->add_option("SCENARIO", scenarioPath, "scenario (TOML)")->capture_default_str();
    fly->add_option("--out", outDir, "folder for the results (default: out/SCENARIO)");
    fly->add_option("--module", modulePath, "the gauge module to load")->capture_default_str();
#endif

#ifdef PANELHOST_RENDER
    RenderCommands render(app);
#endif

    // The macro returns from main itself on a parse error or a request for help, so nothing below
    // runs with half-filled options.
    CLI11_PARSE(app, argc, argv);

    try {
        if (replay->parsed()) return runReplay(flightPath, tracePath, modulePath, x87Precision);
#if PANELHOST_SCENARIOS
        if (fly->parsed()) return runFly(scenarioPath, outDir, modulePath);
#endif
#ifdef PANELHOST_RENDER
        if (render.parsed()) return render.run();
#endif
    } catch (const std::exception& e) {
        std::cerr << "panelhost: error: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
