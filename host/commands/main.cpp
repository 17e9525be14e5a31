// panelhost: loads a gauge module as the simulator would and drives its gauges.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <sstream>
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "command_line.h"
#include "files.h"
#include "replay.h"
#include "text.h"
#ifdef PANELHOST_RENDER
#include "render/commands.h"
#include "report/fly.h"
#endif

namespace fs = std::filesystem;

namespace {

int runReplay(const fs::path& flightPath, const std::string& tracePath, const fs::path& modulePath,
              int x87Precision) {
    // Read row by row as the trace is written: memory stays the same however long the
    // flight, and a fault found late still leaves no trace file behind.
    FlightFile flight(flightPath);
    GaugeModule module(modulePath);
    Panel panel(module);
    panel.setModuleX87Precision(x87Precision);
    if (tracePath.empty()) {
#if defined(_WIN32)
        _setmode(_fileno(stdout), _O_BINARY);  // the same bytes as elsewhere: no CR
#endif
        replayFlight(flight.reader(), panel, std::cout);
        std::cout.flush();
        if (!std::cout) throw InputError("cannot write the trace to standard output");
    } else {
        int updates = 0;
        writeFileAtomically(tracePath, "the trace", [&](std::ostream& out) {
            updates = replayFlight(flight.reader(), panel, out);
        });
        std::cerr << "trace of " << counted(updates, "update") << " written to " << tracePath << "\n";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Panel host for the remote compass gauge module", "panelhost"};
    app.set_version_flag("--version", "panelhost " PANELHOST_VERSION);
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
        ->check(CLI::Validator(
            [](const std::string& text) -> std::string {
                return text == "24" || text == "53" || text == "64"
                           ? ""
                           : "must be 24, 53 or 64 bits, not " + text;
            },
            "24|53|64"));

#ifdef PANELHOST_RENDER
    FlyOptions flyOptions;
    flyOptions.scenario = fs::path(PANELHOST_SCENARIO_DIR) / "demo.toml";
    flyOptions.module = defaultModulePath();
    CLI::App* fly = app.add_subcommand(
        "fly", "Fly a scenario through the gauges; write the flight, the panel's frames and a report");
    fly->add_option("SCENARIO", flyOptions.scenario, "scenario (TOML)")->capture_default_str();
    fly->add_option("--out", flyOptions.out, "folder for the results (default: out/SCENARIO)");
    fly->add_option("--frame-seconds", flyOptions.frameSeconds,
                    "a frame of the panel this often, in seconds of flight")
        ->capture_default_str()
        ->check(CLI::Validator(
            [](const std::string& text) -> std::string {
                double v = 0;
                std::istringstream in(text);
                if (!(in >> v) || !in.eof() || !(v > 0 && v <= FlyOptions::kMaxFrameSeconds)) {
                    return "must be a number of seconds above 0 and at most " +
                           std::to_string(static_cast<long>(FlyOptions::kMaxFrameSeconds)) +
                           ", not " + text;
                }
                return "";
            },
            "SECONDS"));
    fly->add_option("--max-updates", flyOptions.maxUpdates,
                    "the most updates a flight may take (a limit on its time and memory)")
        ->capture_default_str()
        ->check(wholeNumberOf("updates"));
    fly->add_option("--max-frames", flyOptions.maxFrames,
                    "the most frames of the panel a flight may write (a limit on disk space)")
        ->capture_default_str()
        ->check(wholeNumberOf("frames"));
    addLightingOption(fly, flyOptions.lighting);
    addPanelOptions(fly, flyOptions.panel);
    fly->add_option("--module", flyOptions.module, "the gauge module to load")->capture_default_str();

    RenderCommands render(app);
#endif

    if (const int status = parseCommandLine(app, argc, argv); status >= 0) return status;

    catchInterrupts();
    try {
        if (replay->parsed()) return runReplay(flightPath, tracePath, modulePath, x87Precision);
#ifdef PANELHOST_RENDER
        if (fly->parsed()) {
            const fs::path report = flyAndReport(flyOptions);
            std::cout << "report: " << report.string() << "\n";
            return 0;
        }
        if (render.parsed()) return render.run();
#endif
    } catch (const Interrupted& e) {
        std::cerr << "panelhost: stopped by a signal; unfinished output removed\n";
        endByInterrupt(e);
    } catch (const std::exception& e) {
        std::cerr << "panelhost: error: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
