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

// The snapshot's flight: straight and level at 450 km/h, magnetic heading 75, true
// heading 80, latitude 55 north, one update per tick. The DGMK is attached at a
// tick that starts its gyro aligned; the DMK's course knob is held up for the first
// 30 updates and the DGMK's down for the first 20, so at the end the DMK shows its
// readout and the DGMK's has gone.
constexpr int kSnapshotUpdates = 100;

Flight levelFlight() {
    Flight flight{"the level flight", {}};
    for (int i = 0; i < kSnapshotUpdates; ++i) {
        FlightRow row;
        row.line = i + 1;
        const std::map<std::string, double> values = {
            {"tick", 1077.0 + i},  // 1077 = 3 * 359: no misalignment at attach
            {"time", 0.1 * i},
            {"speed_lon", 450.0 / kSpeedToKmh},
            {"heading", 80.0},
            {"latitude", 55.0 * kLatitudeUnitsAtPole / 90.0},
            {"mag_heading", 75.0},
        };
        for (size_t v = 0; v < kFlightVariables.size(); ++v) {
            const auto it = values.find(kFlightVariables[v].column);
            if (it != values.end()) row.values[v] = it->second;
        }
        if (i == 0) row.events.push_back({FlightEvent::Kind::Attach, "", 0, 0, 0});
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
    GaugeModule module(o.module);
    Panel panel(module);
    ElementPainter painter(panel, o.lighting);
    const PanelLayout layout = layoutFor(o.panel, panel, std::cerr);
    const Surface atLoad = drawPanel(painter, layout);
    std::ostringstream trace;
    replayFlight(levelFlight(), panel, trace);
    const Surface after = drawPanel(painter, layout);
    const std::string light = o.lighting == Lighting::Day ? "by day" : "by night";
    const Surface sheet = captioned(
        {{"At load, " + light, &atLoad},
         {"After " + std::to_string(kSnapshotUpdates) +
              " updates, magnetic heading 75: DMK course 30, readout shown; DGMK course 340, "
              "readout gone",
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
