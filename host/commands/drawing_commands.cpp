/*
 * Offers three subcommands over a gauge module: one replays a recorded flight and saves pictures
 * with a trace, one draws a before-and-after sheet of a built-in flight, and one lists what a
 * panel file holds. The constructor binds the options to members, the command line's parse fills
 * them, and run() picks the method that reads them. Both drawing paths set up module, panel,
 * painter and layout first, then replay a flight through the panel and paint the state it has
 * reached. Failures travel as exceptions: when run() returns, it returns 0.
 */
#include "commands.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "fonts.h"
#include "host/command_line.h"
#include "host/files.h"
#include "host/replay.h"
#include "host/text.h"
#include "panel_picture.h"
#include "progress.h"

namespace fs = std::filesystem;

namespace {

// The snapshot's flight: straight and level at 450 km/h, magnetic heading 75, true
// heading 80, latitude 55 north, one update per tick. The DGMK is attached at a
// tick that starts its gyro aligned; the DMK's course knob is held up for the first
// 30 updates and the DGMK's down for the first 20, so at the end the DMK shows its
// readout and the DGMK's has gone.
constexpr int kSnapshotUpdates = 100;

// Builds the flight in memory, so the snapshot needs no CSV. Speed, headings and latitude are the
// same in each row; only the line number, tick, time and events change.
Flight levelFlight() {
    Flight flight{"the level flight", {}};
    for (int i = 0; i < kSnapshotUpdates; ++i) {
        FlightRow row;
        row.line = i + 1;
        // Over the 100 rows the tick runs from 1077 to 1176 and the time from 0 to 9.9. Latitude
        // is scaled so that 90 degrees would give 10001750, which makes 55 degrees about 6112181.
        const std::map<std::string, double> values = {
            {"tick", 1077.0 + i},  // 1077 = 3 * 359: no misalignment at attach
            {"time", 0.1 * i},
            {"speed_lon", 450.0 / 0.911},
            {"heading", 80.0},
            {"latitude", 55.0 * 10001750.0 / 90.0},
            {"mag_heading", 75.0},
        };
        // Values are matched to the flight's variables by column name. A variable without an entry
        // above keeps the value FlightRow gave it, and an entry whose name matches no column is
        // dropped silently, so the spelling has to agree with kFlightVariables.
        for (size_t v = 0; v < kFlightVariables.size(); ++v) {
            const auto it = values.find(kFlightVariables[v].column);
            if (it != values.end()) row.values[v] = it->second;
        }
        if (i == 0) row.events.push_back({FlightEvent::Kind::Attach, "", 0, 0, 0});
        // Rows 0 to 29 give the DMK 30 clicks, and rows 0 to 19 give the DGMK 20. The caption in
        // runSnapshot states the resulting courses, 30 and 340, as fixed text, so a change to
        // either count must be carried over there.
        if (i < 30) row.events.push_back({FlightEvent::Kind::Click, "DMK", 100, 300, 0});
        if (i < 20) row.events.push_back({FlightEvent::Kind::Click, "DGMK", 40, 260, 0});
        flight.rows.push_back(row);
    }
    return flight;
}

// Pictures stacked, each under a caption line.
Surface captioned(const std::vector<std::pair<std::string, const Surface*>>& parts,
                  Lighting lighting) {
    constexpr int kCaptionHeight = 30;
    constexpr double kCaptionSize = 14;
    cairo_font_face_t* font = fontFace("Liberation Sans", 400);
    int width = 0, height = 0;
    {
        // The sheet's size depends on the caption widths, and cairo measures text only through a
        // context, so a one-pixel surface stands in until the size is known. It needs the same
        // font, size and font options as the sheet, or the measured widths would not fit the drawn
        // text.
        Surface scratch = imageSurface(CAIRO_FORMAT_ARGB32, 1, 1);
        Context measure(cairo_create(scratch.get()));
        setPlainFontOptions(measure.get());
        cairo_set_font_face(measure.get(), font);
        cairo_set_font_size(measure.get(), kCaptionSize);
        for (const auto& [caption, picture] : parts) {
            cairo_text_extents_t e;
            cairo_text_extents(measure.get(), caption.c_str(), &e);
            // The sheet is as wide as its widest picture or caption, a caption counting with a
            // margin on both sides.
            width = std::max({width, cairo_image_surface_get_width(picture->get()),
                              static_cast<int>(std::ceil(e.x_advance)) + 2 * kPanelMargin});
            height += kCaptionHeight + cairo_image_surface_get_height(picture->get());
        }
    }
    Surface sheet = imageSurface(CAIRO_FORMAT_ARGB32, width, height);
    Context cr(cairo_create(sheet.get()));
    setPlainFontOptions(cr.get());
    // Painted before anything else, as it would otherwise cover the captions and pictures.
    paintPanelSurface(cr.get(), lighting);
    cairo_set_font_face(cr.get(), font);
    cairo_set_font_size(cr.get(), kCaptionSize);
    int y = 0;
    for (const auto& [caption, picture] : parts) {
        // Set again for each part, because painting the previous picture replaced the context's
        // source.
        cairo_set_source_rgb(cr.get(), 0.82, 0.82, 0.80);
        // The text's baseline lies 8 above the bottom of its caption strip. With two pictures 200
        // high, the baselines are at 22 and 252, the pictures start at 30 and 260, and the sheet
        // is 460 high.
        cairo_move_to(cr.get(), kPanelMargin, y + kCaptionHeight - 8);
        cairo_show_text(cr.get(), caption.c_str());
        y += kCaptionHeight;
        cairo_set_source_surface(cr.get(), picture->get(), 0, y);
        cairo_paint(cr.get());
        y += cairo_image_surface_get_height(picture->get());
    }
    checkDrawn(cr.get());
    cairo_surface_flush(sheet.get());
    return sheet;
}

}  // namespace

std::string pictureName(int update) {
    // The longest int takes 11 characters with its sign, so the name needs at most 22 bytes with
    // the terminator.
    char name[32];
    std::snprintf(name, sizeof name, "panel_%06d.png", update);
    return name;
}

// Accepts six digits or more, since the number is padded to six but not cut: update 1000000 gives
// "panel_1000000.png".
bool isPictureName(const std::string& name) {
    constexpr std::string_view kPrefix = "panel_", kSuffix = ".png";
    constexpr size_t kDigits = 6;
    // The length test must come first: it keeps the prefix and suffix from overlapping, so the
    // range of digits checked below cannot run backwards.
    return name.size() >= kPrefix.size() + kDigits + kSuffix.size() && name.starts_with(kPrefix) &&
           name.ends_with(kSuffix) &&
           std::all_of(name.begin() + kPrefix.size(), name.end() - kSuffix.size(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

void addLightingOption(CLI::App* command, Lighting& lighting) {
    // The words below are listed in the order of these values. Reordering the enum stops the build
    // here instead of swapping day and night.
    static_assert(static_cast<int>(Lighting::Day) == 0 && static_cast<int>(Lighting::Night) == 1);
    command->add_option("--lighting", lighting, "day, or night under the panel's lighting")
        ->transform(oneOf({"day", "night"}))
        ->default_str("day");
}

void addPanelOptions(CLI::App* command, PanelChoice& choice) {
    command->add_option("--panel", choice.file,
                        "a panel.cfg: its window's gaugeNN=FILE!GAUGE, x, y[, w[, h]] lines place "
                        "the gauges (default: all four side by side)");
    command->add_option("--window", choice.window,
                        "the panel file's section by key (Window01, VCockpit00), title or ident "
                        "(default: the first holding a gauge of the module)");
}

// The options keep references to this object's members, so it must stay at the same address until
// the command line is parsed. The module path is set before the options are added, because
// capture_default_str copies the current value into the help.
RenderCommands::RenderCommands(CLI::App& app) : modulePath_(defaultModulePath()) {
    auto common = [&](CLI::App* command) {
        addLightingOption(command, lighting_);
        addPanelOptions(command, panelChoice_);
        command->add_option("--module", modulePath_, "the gauge module to load")
            ->capture_default_str();
    };

    render_ = app.add_subcommand(
        "render", "Replay a flight and write pictures of the panel, with the trace, into a folder");
    render_->add_option("FLIGHT", flightPath_, "flight CSV: one row of simulator values per update")
        ->required();
    render_->add_option("--out", out_, "folder for the pictures and trace.csv")->required();
    // runRender takes the update number modulo this value, so it must not be 0.
    render_->add_option("--every", every_, "a picture after every N-th update")
        ->check(wholeNumberOf("updates"))
        ->capture_default_str();
    render_->add_option("--max-pictures", maxPictures_,
                        "the most pictures a render may write (a limit on disk space)")
        ->check(wholeNumberOf("pictures"))
        ->capture_default_str();
    common(render_);

    snapshot_ = app.add_subcommand(
        "snapshot", "Draw the panel at load and after a short level flight into one PNG");
    // The same member holds render's output folder and this command's PNG path.
    snapshot_->add_option("--out", out_, "the PNG to write")->required();
    common(snapshot_);

    panel_ = app.add_subcommand(
        "panel", "List a panel file's sections and the gauges each holds, ours and others'");
    // Fills the same member as --panel does for the drawing commands.
    panel_->add_option("FILE", panelChoice_.file, "the panel.cfg")->required();
    panel_->add_option("--module", modulePath_, "the gauge module to load")->capture_default_str();
}

bool RenderCommands::parsed() const {
    return render_->parsed() || snapshot_->parsed() || panel_->parsed();
}

// Call it only once parsed() is true: with no command chosen it would fall through to the
// snapshot.
int RenderCommands::run() const {
    if (panel_->parsed()) return runPanel();
    return render_->parsed() ? runRender() : runSnapshot();
}

int RenderCommands::runPanel() const {
    GaugeModule module(modulePath_);
    Panel panel(module);
    const PanelFile file = readPanelFile(panelChoice_.file);
    describePanel(file, panel, std::cout);
    // The note goes to stderr, so stdout carries the listing alone.
    if (const std::string note = passedOverNote(file); !note.empty()) std::cerr << note << "\n";
    return 0;
}

int RenderCommands::runRender() const {
    FlightFile flight(flightPath_);
    GaugeModule module(modulePath_);
    Panel panel(module);
    ElementPainter painter(panel, lighting_);
    const PanelLayout layout = layoutFor(panelChoice_, panel, std::cerr);

    // Set up only after the flight, module and layout, so a failure in those leaves the output
    // folder untouched.
    OutputFolder out(out_, [](const fs::path& earlier) { return isPictureName(earlier.string()); });
    int pictures = 0;
    int updates = 0;
    // The flight is read as it is drawn; its length is told by how far into the file.
    std::error_code ec;
    // Anything but a regular file, such as a pipe, has no size to ask for and counts as 0 bytes.
    const auto bytes = fs::is_regular_file(flightPath_, ec) ? fs::file_size(flightPath_, ec) : 0;
    ProgressBar progress(stderr, static_cast<long>(bytes), "bytes");
    writeFileAtomically(out.path() / "trace.csv", "the trace", [&](std::ostream& trace) {
        updates = replayFlight(flight.reader(), panel, trace, [&](int update) {
            if (update % every_ == 0) {
                // The flight's length is known only as it is read: past the limit, the
                // pictures drawn so far go with the rest.
                if (pictures == maxPictures_) {
                    throw InputError(flight.reader().source() + ":" +
                                     std::to_string(flight.reader().line()) +
                                     ": this row's picture would pass " +
                                     counted(maxPictures_, "picture") +
                                     " (--max-pictures raises the limit, --every spaces them)");
                }
                writePng(drawPanel(painter, layout).get(), out.path() / pictureName(update));
                ++pictures;
            }
            if (progress.shown()) progress.update(static_cast<long>(flight.position()));
        });
    });
    // Reached only when the whole flight was replayed and the trace written.
    out.commit();
    progress.finish();
    std::cerr << counted(pictures, "picture") << " and the trace of " << counted(updates, "update")
              << " written to " << out_.string() << "\n";
    return 0;
}

int RenderCommands::runSnapshot() const {
    GaugeModule module(modulePath_);
    Panel panel(module);
    ElementPainter painter(panel, lighting_);
    const PanelLayout layout = layoutFor(panelChoice_, panel, std::cerr);
    // Must be drawn before the replay, which changes the same panel; the second picture shows that
    // panel afterwards.
    const Surface atLoad = drawPanel(painter, layout);
    // replayFlight needs a stream for its trace; the snapshot discards the text.
    std::ostringstream trace;
    replayFlight(levelFlight(), panel, trace);
    const Surface after = drawPanel(painter, layout);
    const std::string light = lighting_ == Lighting::Day ? "by day" : "by night";
    const Surface sheet = captioned(
        {{"At load, " + light, &atLoad},
         {"After " + std::to_string(kSnapshotUpdates) +
              " updates, magnetic heading 75: DMK course 30, readout shown; DGMK course 340, "
              "readout gone",
          &after}},
        lighting_);
    writePng(sheet.get(), out_);
    std::cerr << "panel written to " << out_.string() << "\n";
    return 0;
}
