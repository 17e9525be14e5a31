// render FLIGHT --out DIR: a flight replayed as replay does, with a picture of the
// panel every N updates and the trace written into DIR; with --report, the flight's
// record and its report beside them.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "command_line.h"
#include "drawing_options.h"
#include "host/compass/compass_trace.h"
#include "host/compass/default_layout.h"
#include "host/compass/flight_record.h"
#include "host/files/data_folder.h"
#include "host/files/files.h"
#include "output_owners.h"
#include "host/flight/replay.h"
#include "host/render/panel_picture.h"
#include "host/report/page_scripts.h"
#include "host/report/report.h"
#include "host/scenario/scenario.h"
#include "host/shown/shown_panel.h"
#include "host/text.h"
#include "progress.h"
#include "subcommands.h"

namespace fs = std::filesystem;

namespace {

struct RenderOptions {
    fs::path flight;
    fs::path out;
    fs::path module;
    PanelChoice panel;
    fs::path recordings;
    Lighting lighting = Lighting::Day;
    int every = 1;
    long maxPictures = kDefaultMaxPictures;
    bool report = false;
    // The report keeps a record of every update in memory until it is written.
    long maxUpdates = UpdateLimit::kDefaultMaxUpdates;
    // Some 130 KB each at the default layout: 10000 of them about 1.3 GB.
    static constexpr long kDefaultMaxPictures = 10'000;
};

// The trace beside the pictures, and with --report the flight record.
constexpr const char* kTraceFile = "trace.csv";
constexpr const char* kFlightRecordFile = "flight.csv";

// Picture files by update number: "panel_000042.png".
constexpr std::string_view kPicturePrefix = "panel_";

int runRender(const RenderOptions& o) {
    // What this run replaces or removes in the folder: none of it may be an input.
    const auto ours = [&o](const fs::path& written) {
        const std::string name = written.string();
        const bool reportFile = name == kFlightRecordFile || isReportFile(name);
        return written == kTraceFile || isNumberedPicture(kPicturePrefix, name) || (o.report && reportFile);
    };
    refuseAnotherCommandsOutput(o.out, "render", {""}, ours);
    refuseInputsInOutputFolder(o.out, {""}, ours,
                               {{o.flight, "flight"}, {o.module, "module"}, {o.panel.file, "panel file"}});
    FlightFile flight(o.flight);
    if (const std::string missing = missingTickWarning(flight.reader()); !missing.empty()) {
        std::cerr << missing << "\n";
    }
    tellRecordingsFolder(o.recordings);
    GaugeModule module(o.module);
    ShownPanel shown(module, o.panel, defaultLayout, std::cerr);
    refuseInputsInOutputFolder(o.out, {""}, ours, shown.filesRead());
    Panel& panel = shown.panel();
    noteRecordingsUnused(o.recordings, panel, std::cerr);
    ElementPainter painter(panel, o.lighting);
    const PanelLayout& layout = shown.layout();
    const TraceColumns columns = moduleTrace(module);

    OutputFolder out(o.out, [](const fs::path& earlier) { return isNumberedPicture(kPicturePrefix, earlier.string()); });
    int pictures = 0;
    int updates = 0;
    std::vector<ReportFrame> frames;
    std::vector<UpdateRecord> records;
    // The flight is read as it is drawn; its length is told by how far into the file.
    std::error_code ec;
    const auto bytes = fs::is_regular_file(o.flight, ec) ? fs::file_size(o.flight, ec) : 0;
    ProgressBar progress(stderr, static_cast<long>(bytes), "bytes");
    writeFileAtomically(out.path() / kTraceFile, "the trace", [&](std::ostream& trace) {
        TraceWriter tracer(columns, trace);
        const UpdateObserver drawn = [&](const FlightRow& row, const Panel& driven) {
            tracer.row(driven);
            if (++updates % o.every == 0) {
                // The flight's length is known only as it is read: past the limit, the
                // pictures drawn so far go with the rest.
                if (pictures == o.maxPictures) {
                    throw InputError(flight.reader().source() + ":" +
                                     std::to_string(flight.reader().line()) +
                                     ": this row's picture would pass " +
                                     counted(o.maxPictures, "picture") +
                                     " (--max-pictures raises the limit, --every spaces them)");
                }
                const std::string name = numberedPicture(kPicturePrefix, updates);
                writePng(drawPanelFrame(panel, painter, layout).get(), out.path() / name);
                if (o.report) frames.push_back({row.values[flightColumnOf(kTokenTimeSec)], name});
                ++pictures;
            }
            if (progress.shown()) progress.update(static_cast<long>(flight.position()));
        };
        if (o.report) {
            records = recordReplay(flight.reader(), panel,
                                   {o.maxUpdates, counted(o.maxUpdates, "update") +
                                                      " in the report (--max-updates raises the limit)"},
                                   drawn);
        } else {
            driveFlight(flight.reader(), panel, drawn);
        }
    });
    std::string noPlayer;  // why the report's page shows the pictures instead, said at the end
    if (o.report) {
        writeFileAtomically(out.path() / kFlightRecordFile, "the flight record",
                            [&](std::ostream& csv) { writeFlightCsv(records, csv); });
        // The page replays the recording itself, read as it was read here, on the same panel.
        const fs::path webDir = dataFolder() / "web";
        std::optional<ReportReplay> replay;
        noPlayer = reportPlayerMissing(o.module, webDir);
        if (noPlayer.empty() && !(fs::is_regular_file(o.flight, ec) && fs::file_size(o.flight, ec) <= kMaxPagePartBytes)) {
            noPlayer = o.flight.string() + ": not a file of at most " + std::to_string(kMaxPagePartBytes >> 20) +
                       " MiB, which the report's page takes in, so it shows the pictures; preview.html opens a "
                       "recording of up to a day";
        }
        if (noPlayer.empty()) {
            const PagePanel page = pagePanel(o.panel, shown);
            replay = ReportReplay{readScenarioFile(dataFolder() / "scenarios" / "demo.toml").text, page.panel,
                                  page.window, page.backgroundName, page.background, o.lighting == Lighting::Night};
            replay->recording = readTextFile(o.flight, "flight file", {kMaxPagePartBytes, ""});
            replay->recordingName = o.flight.filename().string();
        }
        writeReport(out.path(), replaySource(o.flight), records, frames, reportPanel(layout, module), webDir,
                    replay ? &*replay : nullptr);
    }
    out.commit();
    progress.finish();
    if (const std::string still = stillTickWarning(flight.reader()); !still.empty()) {
        std::cerr << still << "\n";
    }
    if (!noPlayer.empty()) std::cerr << noPlayer << "\n";
    std::cerr << counted(pictures, "picture") << " and the trace of " << counted(updates, "update")
              << (o.report ? ", with the report," : "") << " written to " << o.out.string() << "\n";
    if (o.report) std::cout << "report: " << fs::absolute(o.out / "index.html").string() << "\n";
    return 0;
}

}  // namespace

Subcommand addRenderCommand(CLI::App& app) {
    auto o = std::make_shared<RenderOptions>();
    CLI::App* render = app.add_subcommand(
        "render", "Replay a flight and write pictures of the panel, with the trace, into a folder");
    render->add_option("FLIGHT", o->flight, "flight CSV: one row of simulator values per update")
        ->required();
    render->add_option("--out", o->out, "folder for the pictures and trace.csv")->required();
    render->add_option("--every", o->every, "a picture after every N-th update")
        ->check(wholeNumberOf("updates"))
        ->capture_default_str();
    render->add_option("--max-pictures", o->maxPictures,
                       "the most pictures a render may write (a limit on disk space)")
        ->check(wholeNumberOf("pictures"))
        ->capture_default_str();
    CLI::Option* report = render->add_flag(
        "--report", o->report, "also write the flight record (flight.csv) and its report (index.html) beside the pictures");
    render->add_option("--max-updates", o->maxUpdates,
                       "the most updates a report may take (a limit on its memory)")
        ->check(wholeNumberOf("updates"))
        ->capture_default_str()
        ->needs(report);
    addLightingOption(render, o->lighting);
    addPanelOptions(render, o->panel);
    addRecordingsOption(render, o->recordings);
    addModuleOption(render, o->module);
    return {render, [o] { return runRender(*o); }};
}
