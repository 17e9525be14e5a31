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

int runReplay(const fs::path& flightPath, const std::string& tracePath, const fs::path& modulePath,
              int x87Precision) {
    const Flight flight = readFlight(flightPath);
    GaugeModule module(modulePath);
    Panel panel(module);
    panel.setModuleX87Precision(x87Precision);
    if (tracePath.empty()) {
#if defined(_WIN32)
        _setmode(_fileno(stdout), _O_BINARY);  // the same bytes as elsewhere: no CR
#endif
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
    app.allow_windows_style_options(false);  // "/path" is a path, on Windows too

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
    replay
        ->add_option("--x87-precision", x87Precision,
                     "bits of x87 precision (24, 53 or 64) to leave the module in, as a "
                     "Direct3D host may (24); by default the host's own")
        ->check(CLI::IsMember({24, 53, 64}));

    CLI11_PARSE(app, argc, argv);

    try {
        if (replay->parsed()) return runReplay(flightPath, tracePath, modulePath, x87Precision);
    } catch (const std::exception& e) {
        std::cerr << "panelhost: error: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
