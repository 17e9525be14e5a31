// snapshot --out PNG: the panel window after a short level flight, as the simulator
// shows it; with --compare, the panel at load above it, captioned.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "command_line.h"
#include "drawing_options.h"
#include "host/compass/default_layout.h"
#include "host/compass/level_flight.h"
#include "host/files/files.h"
#include "host/flight/replay.h"
#include "host/render/fonts.h"
#include "host/render/panel_picture.h"
#include "host/shown/shown_panel.h"
#include "subcommands.h"

namespace fs = std::filesystem;

namespace {

struct SnapshotOptions {
    fs::path out;
    fs::path module;
    PanelChoice panel;
    Lighting lighting = Lighting::Day;
    bool compare = false;
};

// A caption in pieces, each ending in its own punctuation, set on as few lines as fit
// across `width`: "After 100 updates, magnetic heading 75:", "DMK course 30, …;".
using Caption = std::vector<std::string>;

// Pictures stacked, each under its caption.
Surface captioned(const std::vector<std::pair<Caption, const Surface*>>& parts, Lighting lighting) {
    constexpr int kCaptionHeight = 30;  // of a caption of one line
    constexpr int kLineHeight = 18;     // each line more
    constexpr double kCaptionSize = 14;
    cairo_font_face_t* font = fontFace("Liberation Sans", 400);
    int pictureWidth = 0;
    for (const auto& part : parts) {
        pictureWidth = std::max(pictureWidth, cairo_image_surface_get_width(part.second->get()));
    }
    int width = pictureWidth, height = 0;
    std::vector<std::vector<std::string>> lines(parts.size());
    {
        Surface scratch = imageSurface(CAIRO_FORMAT_ARGB32, 1, 1);
        Context measure(cairo_create(scratch.get()));
        setPlainFontOptions(measure.get());
        cairo_set_font_face(measure.get(), font);
        cairo_set_font_size(measure.get(), kCaptionSize);
        auto across = [&](const std::string& text) {
            cairo_text_extents_t e;
            cairo_text_extents(measure.get(), text.c_str(), &e);
            return static_cast<int>(std::ceil(e.x_advance)) + 2 * kPanelMargin;
        };
        for (size_t i = 0; i < parts.size(); ++i) {
            for (const std::string& piece : parts[i].first) {
                std::vector<std::string>& set = lines[i];
                if (!set.empty() && across(set.back() + " " + piece) <= pictureWidth) {
                    set.back() += " " + piece;
                } else {
                    set.push_back(piece);
                }
            }
            for (const std::string& line : lines[i]) width = std::max(width, across(line));
            height += kCaptionHeight + kLineHeight * (static_cast<int>(lines[i].size()) - 1) +
                      cairo_image_surface_get_height(parts[i].second->get());
        }
    }
    Surface sheet = imageSurface(CAIRO_FORMAT_ARGB32, width, height);
    Context cr(cairo_create(sheet.get()));
    setPlainFontOptions(cr.get());
    paintPanelSurface(cr.get(), lighting);
    cairo_set_font_face(cr.get(), font);
    cairo_set_font_size(cr.get(), kCaptionSize);
    int y = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        const Surface* picture = parts[i].second;
        cairo_set_source_rgb(cr.get(), 0.82, 0.82, 0.80);
        for (size_t l = 0; l < lines[i].size(); ++l) {
            cairo_move_to(cr.get(), kPanelMargin, y + kCaptionHeight - 8 + kLineHeight * static_cast<int>(l));
            cairo_show_text(cr.get(), lines[i][l].c_str());
        }
        y += kCaptionHeight + kLineHeight * (static_cast<int>(lines[i].size()) - 1);
        // The picture replaces the paint under it: what is transparent in it stays so,
        // as in a single snapshot or a render.
        cairo_save(cr.get());
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr.get(), picture->get(), 0, y);
        cairo_rectangle(cr.get(), 0, y, cairo_image_surface_get_width(picture->get()),
                        cairo_image_surface_get_height(picture->get()));
        cairo_fill(cr.get());
        cairo_restore(cr.get());
        y += cairo_image_surface_get_height(picture->get());
    }
    checkDrawn(cr.get());
    cairo_surface_flush(sheet.get());
    return sheet;
}

int runSnapshot(const SnapshotOptions& o) {
    refuseInputAsOutput(o.out, {{o.module, "module"}, {o.panel.file, "panel file"}});
    checkFileCanBeWritten(o.out, "the picture");
    GaugeModule module(o.module);
    ShownPanel shown(module, o.panel, defaultLayout, std::cerr);
    refuseInputAsOutput(o.out, shown.filesRead());
    ElementPainter painter(shown.panel(), o.lighting);
    const PanelLayout& layout = shown.layout();
    const Flight flight = levelFlight(module);
    // The panel at load only for --compare, which shows it.
    const Surface atLoad = o.compare ? drawPanelFrame(shown.panel(), painter, layout) : Surface();
    driveFlight(flight, shown.panel(), [](const FlightRow&, const Panel&) {});
    const Surface afterFlight = drawPanelFrame(shown.panel(), painter, layout);
    if (!o.compare) {
        writePng(afterFlight.get(), o.out);
        std::cerr << "panel written to " << o.out.string() << "\n";
        return 0;
    }
    // The caption tells what the window's own dials show.
    Caption after = {"After " + std::to_string(kLevelFlightUpdates) + " updates, " + kLevelFlightHeading};
    for (const auto& [name, what] : {std::pair{"DMK", kLevelFlightDmkShows}, {"DGMK", kLevelFlightDgmkShows}}) {
        const GaugeHeader* dial = module.findGauge(name);
        if (std::any_of(layout.gauges.begin(), layout.gauges.end(),
                        [&](const PlacedGauge& g) { return g.gauge == dial; })) {
            after.back() += after.size() == 1 ? ":" : ";";
            after.emplace_back(what);
        }
    }
    const std::string light = o.lighting == Lighting::Day ? "by day" : "by night";
    const Surface sheet = captioned({{{"At load, " + light}, &atLoad}, {after, &afterFlight}}, o.lighting);
    writePng(sheet.get(), o.out);
    std::cerr << "panel written to " << o.out.string() << "\n";
    return 0;
}

}  // namespace

Subcommand addSnapshotCommand(CLI::App& app) {
    auto o = std::make_shared<SnapshotOptions>();
    CLI::App* snapshot = app.add_subcommand(
        "snapshot", "Draw the panel window after a short level flight, as the simulator shows it, "
                    "into one PNG");
    snapshot->add_option("--out", o->out, "the PNG to write")->required();
    snapshot->add_flag("--compare", o->compare,
                       "the panel at load above the panel after the flight, each captioned");
    addLightingOption(snapshot, o->lighting);
    addPanelOptions(snapshot, o->panel);
    addModuleOption(snapshot, o->module);
    return {snapshot, [o] { return runSnapshot(*o); }};
}
