// snapshot --out PNG: the panel at load above the panel after a short level flight.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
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
#include "subcommands.h"

namespace fs = std::filesystem;

namespace {

struct SnapshotOptions {
    fs::path out;
    fs::path module;
    PanelChoice panel;
    Lighting lighting = Lighting::Day;
};

// Pictures stacked, each under a caption line.
Surface captioned(const std::vector<std::pair<std::string, const Surface*>>& parts,
                  Lighting lighting) {
    constexpr int kCaptionHeight = 30;
    constexpr double kCaptionSize = 14;
    cairo_font_face_t* font = fontFace("Liberation Sans", 400);
    int width = 0, height = 0;
    {
        Surface scratch = imageSurface(CAIRO_FORMAT_ARGB32, 1, 1);
        Context measure(cairo_create(scratch.get()));
        setPlainFontOptions(measure.get());
        cairo_set_font_face(measure.get(), font);
        cairo_set_font_size(measure.get(), kCaptionSize);
        for (const auto& [caption, picture] : parts) {
            cairo_text_extents_t e;
            cairo_text_extents(measure.get(), caption.c_str(), &e);
            width = std::max({width, cairo_image_surface_get_width(picture->get()),
                              static_cast<int>(std::ceil(e.x_advance)) + 2 * kPanelMargin});
            height += kCaptionHeight + cairo_image_surface_get_height(picture->get());
        }
    }
    Surface sheet = imageSurface(CAIRO_FORMAT_ARGB32, width, height);
    Context cr(cairo_create(sheet.get()));
    setPlainFontOptions(cr.get());
    paintPanelSurface(cr.get(), lighting);
    cairo_set_font_face(cr.get(), font);
    cairo_set_font_size(cr.get(), kCaptionSize);
    int y = 0;
    for (const auto& [caption, picture] : parts) {
        cairo_set_source_rgb(cr.get(), 0.82, 0.82, 0.80);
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

int runSnapshot(const SnapshotOptions& o) {
    refuseInputAsOutput(o.out, {{o.module, "module"}, {o.panel.file, "panel file"}});
    GaugeModule module(o.module);
    ShownPanel shown(module, o.panel, defaultLayout, std::cerr);
    refuseInputAsOutput(o.out, shown.filesRead());
    ElementPainter painter(shown.panel(), o.lighting);
    const PanelLayout& layout = shown.layout();
    const Flight flight = levelFlight(module);
    const Surface atLoad = drawPanel(painter, layout);
    driveFlight(flight, shown.panel(), [](const FlightRow&, const Panel&) {});
    const Surface after = drawPanel(painter, layout);
    const std::string light = o.lighting == Lighting::Day ? "by day" : "by night";
    const Surface sheet = captioned(
        {{"At load, " + light, &atLoad},
         {"After " + std::to_string(kLevelFlightUpdates) + " updates, " + kLevelFlightShows,
          &after}},
        o.lighting);
    writePng(sheet.get(), o.out);
    std::cerr << "panel written to " << o.out.string() << "\n";
    return 0;
}

}  // namespace

Subcommand addSnapshotCommand(CLI::App& app) {
    auto o = std::make_shared<SnapshotOptions>();
    CLI::App* snapshot = app.add_subcommand(
        "snapshot", "Draw the panel at load and after a short level flight into one PNG");
    snapshot->add_option("--out", o->out, "the PNG to write")->required();
    addLightingOption(snapshot, o->lighting);
    addPanelOptions(snapshot, o->panel);
    addModuleOption(snapshot, o->module);
    return {snapshot, [o] { return runSnapshot(*o); }};
}
