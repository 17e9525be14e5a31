// render FLIGHT --out DIR: a flight replayed as replay does, with a picture of the
// panel every N updates and the trace written into DIR.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "command_line.h"
#include "drawing_options.h"
#include "host/compass/compass_trace.h"
#include "host/compass/default_layout.h"
#include "host/files/files.h"
#include "host/flight/replay.h"
#include "host/render/panel_picture.h"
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
    // Some 130 KB each at the default layout: 10000 of them about 1.3 GB.
    static constexpr long kDefaultMaxPictures = 10'000;
};

// Picture files by update number: "panel_000042.png".
constexpr std::string_view kPicturePrefix = "panel_";

int runRender(const RenderOptions& o) {
    FlightFile flight(o.flight);
    if (const std::string still = stillTickWarning(flight.reader()); !still.empty()) {
        std::cerr << still << "\n";
    }
    tellRecordingsFolder(o.recordings);
    GaugeModule module(o.module);
    ShownPanel shown(module, o.panel, defaultLayout, std::cerr);
    Panel& panel = shown.panel();
    ElementPainter painter(panel, o.lighting);
    const PanelLayout& layout = shown.layout();
    const TraceColumns columns = compassTrace(module);

    OutputFolder out(o.out, [](const fs::path& earlier) { return isNumberedPicture(kPicturePrefix, earlier.string()); });
    int pictures = 0;
    int updates = 0;
    // The flight is read as it is drawn; its length is told by how far into the file.
    std::error_code ec;
    const auto bytes = fs::is_regular_file(o.flight, ec) ? fs::file_size(o.flight, ec) : 0;
    ProgressBar progress(stderr, static_cast<long>(bytes), "bytes");
    writeFileAtomically(out.path() / "trace.csv", "the trace", [&](std::ostream& trace) {
        updates = replayFlight(flight.reader(), panel, trace, columns, [&](int update) {
            if (update % o.every == 0) {
                // The flight's length is known only as it is read: past the limit, the
                // pictures drawn so far go with the rest.
                if (pictures == o.maxPictures) {
                    throw InputError(flight.reader().source() + ":" +
                                     std::to_string(flight.reader().line()) +
                                     ": this row's picture would pass " +
                                     counted(o.maxPictures, "picture") +
                                     " (--max-pictures raises the limit, --every spaces them)");
                }
                writePng(drawPanel(painter, layout).get(), out.path() / numberedPicture(kPicturePrefix, update));
                ++pictures;
            }
            if (progress.shown()) progress.update(static_cast<long>(flight.position()));
        });
    });
    out.commit();
    progress.finish();
    if (const std::string still = stillTickWarning(flight.reader());
        flight.reader().hasColumn(0) && !still.empty()) {
        std::cerr << still << "\n";
    }
    std::cerr << counted(pictures, "picture") << " and the trace of " << counted(updates, "update")
              << " written to " << o.out.string() << "\n";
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
    addLightingOption(render, o->lighting);
    addPanelOptions(render, o->panel);
    addRecordingsOption(render, o->recordings);
    addModuleOption(render, o->module);
    return {render, [o] { return runRender(*o); }};
}
