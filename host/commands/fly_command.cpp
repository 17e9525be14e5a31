// fly [SCENARIO]: a scenario flown through the panel; the flight, its replay files
// and the report, whose page replays the flight through the module built for
// WebAssembly, written into one folder; with --frames, the panel's frames as PNG too.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <utility>

#include "command_line.h"
#include "drawing_options.h"
#include "host/compass/compass_trace.h"
#include "host/compass/default_layout.h"
#include "host/compass/flight_record.h"
#include "host/files/data_folder.h"
#include "host/files/files.h"
#include "output_owners.h"
#include "host/render/panel_picture.h"
#include "host/report/report.h"
#include "host/scenario/pilot.h"
#include "host/shown/shown_panel.h"
#include "host/text.h"
#include "progress.h"
#include "subcommands.h"

namespace fs = std::filesystem;

namespace {

struct FlyOptions {
    fs::path scenario = dataFolder() / "scenarios" / "demo.toml";
    fs::path out;  // empty: out/SCENARIO
    fs::path module;
    bool frames = false;        // the panel's frames as PNG files
    double frameSeconds = 1.0;  // a frame of the panel this often
    Lighting lighting = Lighting::Day;
    PanelChoice panel;  // the panel the frames show
    fs::path recordings;
    long maxUpdates = UpdateLimit::kDefaultMaxUpdates;
    long maxFrames = kDefaultMaxFrames;
    long maxPresses = UpdateLimit::kDefaultMaxPresses;
    // A frame is some 130 KB of PNG: 2000 of them about 260 MB.
    static constexpr long kDefaultMaxFrames = 2000;
    // Frames no further apart than a day.
    static constexpr double kMaxFrameSeconds = 86400;
};

// The flight's files beside the report.
constexpr const char* kFlightFile = "flight.csv";
constexpr const char* kInputsFile = "inputs.csv";
constexpr const char* kTraceFile = "trace.csv";

// The panel's frames, frames/frame_NNNNNN.png by update number.
constexpr std::string_view kFramePrefix = "frame_";

// Returns the report's path.
fs::path flyAndReport(const FlyOptions& options) {
    const fs::path dir = options.out.empty() ? fs::path("out") / options.scenario.stem() : options.out;
    // What this run replaces or removes in the folder: none of it may be an input.
    const auto ours = [](const fs::path& written) {
        const std::string name = written.string();
        if (written.parent_path() == "frames") return isNumberedPicture(kFramePrefix, written.filename().string());
        return name == kFlightFile || name == kInputsFile || name == kTraceFile || isReportFile(name);
    };
    refuseAnotherCommandsOutput(dir, "fly", {"", "frames"}, ours);
    refuseInputsInOutputFolder(dir, {"", "frames"}, ours,
                               {{options.scenario, "scenario"}, {options.module, "module"},
                                {options.panel.file, "panel file"}});
    const auto [scenarioText, scenario] = readScenarioFile(options.scenario);
    tellRecordingsFolder(options.recordings);
    GaugeModule module(options.module);
    // A panel file or window that is not there stops the flight before it is flown.
    ShownPanel window(module, options.panel, defaultLayout, std::cerr);
    refuseInputsInOutputFolder(dir, {"", "frames"}, ours, window.filesRead());
    Panel& panel = window.panel();
    noteRecordingsUnused(options.recordings, panel, std::cerr);
    ElementPainter painter(panel, options.lighting);
    const PanelLayout& layout = window.layout();
    const long every = std::max(
        1L, std::lround(std::min(options.frameSeconds, FlyOptions::kMaxFrameSeconds) *
                        scenario.updatesPerSecond));
    // Frames are drawn at updates 0, every, 2 every...: so many frames take this many
    // updates, or more than any flight may take.
    long updatesForFrames = std::numeric_limits<long>::max();
    if (options.frames && __builtin_mul_overflow(options.maxFrames, every, &updatesForFrames)) {
        updatesForFrames = std::numeric_limits<long>::max();
    }
    // The page replays the flight on the compass built for WebAssembly from the same
    // sources as the one beside the host; a host built without it, or a flight of
    // another module, has a report of plots alone.
    const fs::path webDir = dataFolder() / "web";
    std::optional<ReportReplay> replay;
    std::string noPlayer = reportPlayerMissing(options.module, webDir);  // said once the report is written
    if (noPlayer.empty()) {
        const PagePanel page = pagePanel(options.panel, window);
        replay = ReportReplay{scenarioText, page.panel, page.window, page.backgroundName, page.background,
                              options.lighting == Lighting::Night};
    }
    // Made (and locked) before the flight: a folder that cannot be written stops the run
    // before it is flown. Frames of an earlier flight into the same folder go, and its
    // player when this report has none (known once it is flown); anything else in it stays.
    OutputFolder output(dir, [&](const fs::path& earlier) {
        if (earlier == kReportLiveFile) return !replay;
        return earlier.parent_path() == "frames" &&
               isNumberedPicture(kFramePrefix, earlier.filename().string());
    });
    UpdateLimit limit;
    if (updatesForFrames < options.maxUpdates) {
        limit = {updatesForFrames, counted(options.maxFrames, "frame") +
                                       " (--max-frames raises the limit, --frame-seconds spaces them)"};
    } else {
        limit = {options.maxUpdates, counted(options.maxUpdates, "update") +
                                         " (--max-updates raises the limit)"};
    }
    limit.presses = options.maxPresses;
    limit.pressesText = std::to_string(options.maxPresses) + " presses (--max-presses raises the limit)";
    const ScenarioFlight flown = flyScenario(scenario, panel, limit, windowPoints(layout, panel));
    // The page flies the scenario again, within the same limits, as far as its memory goes.
    if (replay) {
        const long updates = static_cast<long>(flown.flight.rows.size());
        if (updates > kMaxReplayedUpdates) {
            replay.reset();
            noPlayer = "the flight's " + counted(updates, "update") + " are more than the " +
                       std::to_string(kMaxReplayedUpdates) +
                       " the report's page replays in a browser's memory: it has the flight's plots alone";
        } else {
            // The frames' limit is none of the page's: it draws no frames.
            replay->maxUpdates = std::min(options.maxUpdates, kMaxReplayedUpdates);
            replay->maxPresses = limit.presses;
        }
    }
    if (!noPlayer.empty() && !options.frames) noPlayer += " (--frames draws the panel's frames as pictures)";
    const fs::path framesDir = output.path() / "frames";
    if (options.frames) fs::create_directory(framesDir);

    std::vector<ReportFrame> frames;
    ProgressBar progress(stderr, static_cast<long>(flown.flight.rows.size()), "updates");
    long update = 0;
    std::ostringstream trace;
    const TraceColumns columns = moduleTrace(module);
    TraceWriter tracer(columns, trace);
    const std::vector<UpdateRecord> records =
        recordFlight(flown, panel, [&](const FlightRow&, const Panel& shown) {
            tracer.row(shown);
            if (options.frames && update % every == 0) {
                const std::string name = numberedPicture(kFramePrefix, update);
                writePng(drawPanel(painter, layout).get(), framesDir / name);
                frames.push_back({flown.states[static_cast<size_t>(update)].timeSec,
                                  std::string("frames/") + name});
            }
            progress.update(++update);
        });
    progress.finish();

    const fs::path csv = output.path() / kFlightFile;
    writeFileAtomically(csv, "the flight record", [&](std::ostream& out) { writeFlightCsv(records, out); });
    writeFileAtomically(output.path() / kInputsFile, "the flight's inputs",
                        [&](std::ostream& out) { writeReplayInputs(flown.flight, out); });
    writeFileAtomically(output.path() / kTraceFile, "the trace",
                        [&](std::ostream& out) { out << std::move(trace).str(); });
    // The report names the compass's gauges on the frames, not another module's.
    const ReportPanel shownPanel = reportPanel(layout, module);
    if (shownPanel.gauges.empty()) {
        std::cerr << options.panel.file.string() << ": window " << options.panel.window
                  << ": the report's panel shows none of " << module.fileName()
                  << "'s gauges; its plots are of the gauges flown off the window\n";
    }
    writeReport(output.path(), scenarioSource(scenario), records, frames, shownPanel, webDir,
                replay ? &*replay : nullptr);
    output.commit();
    if (!noPlayer.empty()) std::cerr << noPlayer << "\n";
    std::cerr << scenario.name << ": " << counted(static_cast<long long>(records.size()), "update") << " ("
              << records.back().aircraft.timeSec << " s)";
    if (options.frames) std::cerr << ", " << counted(static_cast<long long>(frames.size()), "frame");
    std::cerr << ", in " << dir.string() << "\n";
    return fs::absolute(dir / "index.html");
}

}  // namespace

Subcommand addFlyCommand(CLI::App& app) {
    auto o = std::make_shared<FlyOptions>();
    CLI::App* fly = app.add_subcommand(
        "fly", "Fly a scenario through the gauges; write the flight and a report that replays it");
    fly->add_option("SCENARIO", o->scenario, "scenario (TOML)")->capture_default_str();
    fly->add_option("--out", o->out, "folder for the results (default: out/SCENARIO)");
    CLI::Option* frames =
        fly->add_flag("--frames", o->frames, "also write the panel's frames as PNG pictures into frames/");
    fly->add_option("--frame-seconds", o->frameSeconds,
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
            "SECONDS"))
        ->needs(frames);
    fly->add_option("--max-updates", o->maxUpdates,
                    "the most updates a flight may take (a limit on its time and memory)")
        ->capture_default_str()
        ->check(wholeNumberOf("updates"));
    fly->add_option("--max-frames", o->maxFrames,
                    "the most frames of the panel a flight may write (a limit on disk space)")
        ->capture_default_str()
        ->check(wholeNumberOf("frames"))
        ->needs(frames);
    fly->add_option("--max-presses", o->maxPresses,
                    "the most presses of knobs and keys a scenario's actions may make in all")
        ->capture_default_str()
        ->check(wholeNumberOf("presses"));
    addLightingOption(fly, o->lighting);
    addPanelOptions(fly, o->panel);
    addRecordingsOption(fly, o->recordings);
    addModuleOption(fly, o->module);
    return {fly, [o] {
                const fs::path report = flyAndReport(*o);
                std::cout << "report: " << report.string() << "\n";
                return 0;
            }};
}
