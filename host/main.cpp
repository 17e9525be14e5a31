// panelhost: loads a gauge module as the simulator would and drives its gauges.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <unistd.h>

#include "replay.h"
#ifdef PANELHOST_RENDER
#include "render/commands.h"
#endif

namespace fs = std::filesystem;

namespace {

// Writes the trace beside its destination and moves it into place only when
// complete, so a failed run leaves nothing at the destination.
void replayToFile(const Flight& flight, Panel& panel, const fs::path& out) {
    const fs::path partial = out.string() + ".partial-" + std::to_string(getpid());
    try {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        if (!file) throw InputError(out.string() + ": cannot write the trace");
        replayFlight(flight, panel, file);
        file.close();
        if (!file) throw InputError(out.string() + ": cannot write the trace");
        fs::rename(partial, out);
    } catch (...) {
        std::error_code ignored;
        fs::remove(partial, ignored);
        throw;
    }
}

int runReplay(const fs::path& flightPath, const std::string& tracePath, const fs::path& modulePath) {
    const Flight flight = readFlight(flightPath);
    GaugeModule module(modulePath);
    Panel panel(module);
    if (tracePath.empty()) {
        replayFlight(flight, panel, std::cout);
        std::cout.flush();
        if (!std::cout) throw InputError("cannot write the trace to standard output");
    } else {
        replayToFile(flight, panel, tracePath);
        std::cerr << "trace of " << flight.rows.size() << " updates written to " << tracePath
                  << "\n";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Panel host for the remote compass gauge module"};
    app.require_subcommand(1);

    fs::path flightPath;
    std::string tracePath;
    fs::path modulePath = defaultModulePath();
    CLI::App* replay = app.add_subcommand(
        "replay", "Replay a recorded flight through the gauges and trace what they show");
    replay->add_option("FLIGHT", flightPath, "flight CSV: one row of simulator values per update")
        ->required();
    replay->add_option("--trace", tracePath, "write the trace here instead of standard output");
    replay->add_option("--module", modulePath, "the gauge module to load")
        ->capture_default_str();

#ifdef PANELHOST_RENDER
    RenderCommands render(app);
#endif

    CLI11_PARSE(app, argc, argv);

    try {
        if (replay->parsed()) return runReplay(flightPath, tracePath, modulePath);
#ifdef PANELHOST_RENDER
        if (render.parsed()) return render.run();
#endif
    } catch (const std::exception& e) {
        std::cerr << "panelhost: error: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
