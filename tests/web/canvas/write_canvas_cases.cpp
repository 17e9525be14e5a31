// Writes the panel states the Canvas executor is compared in: for each, the drawing
// as JSON and the Cairo executor's picture of the very same drawing, and once for
// each panel the bitmaps its drawings name. cases.json lists them, each panel's in
// the order a page would draw them as frames.
// Built for Windows, it writes the GDI+ executor's pictures of the same states alone,
// NAME.gdiplus.png, and with each deliberate fault done to the drawing as the Canvas
// executor does it (rotation, pivot, mask, transparency, lighting),
// NAME.gdiplus.FAULT.png, for the comparison with Cairo's (tests/wine).
// Beside them, the gauges' reference pictures' states (tests/render/golden): natively
// each drawing, NAME.golden.drawing.json, listed with its reference in goldens.json;
// built for Windows, GDI+'s picture of it, NAME.golden.gdiplus.png.
// Usage: write_canvas_cases OUT_DIR
#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/compass/compass_trace.h"
#include "host/compass/default_layout.h"
#include "host/files/files.h"
#include "host/flight/replay.h"
#include "host/paint/draw_ops_json.h"
#include "host/paint/panel_painting.h"
#include "host/render/panel_picture.h"
#include "host/shown/shown_panel.h"
#include "render/golden_cases.h"

namespace fs = std::filesystem;

namespace {

enum class Flown { AtLoad, SampleFlight, SampleFlightReadouts, EveryElementUpdate };

struct CanvasCase {
    const char* name;
    const char* what;
    const char* window;  // of the designer's panel; null: the default panel
    const char* bitmaps;  // the panel's bitmaps' file, written once
    Flown flown;
    Lighting lighting;
    void (*alter)(PanelDrawing&) = nullptr;  // a drawing no panel makes, for the executors
    const char* gauge = nullptr;  // a gauge's drawing alone rather than the panel's
    bool everyElement = false;    // the test module with every element kind, on its panel
    // With `window`: a panel file of the tests' own beside the tests' modules, not the
    // designer's panel.
    const char* panelFile = nullptr;
};

// The cards drawn a quarter larger about their centres: their rims then reach past
// the dials' windows, and only the masks bound them (the cards as drawn fit their
// windows to within a pixel).
void cardsPastTheirWindows(PanelDrawing& drawing) {
    for (GaugeDrawing& gauge : drawing.gauges) {
        for (DrawOp& op : gauge.ops) {
            auto* image = std::get_if<ImageOp>(&op);
            if (image == nullptr || !image->mask) continue;
            const double cx = image->width / 2.0, cy = image->height / 2.0;
            image->transform = image->transform.translated(cx, cy).scaled(1.25, 1.25).translated(-cx, -cy);
        }
    }
}

const CanvasCase kCases[] = {
    {"at_load", "the default panel at load", nullptr, "default", Flown::AtLoad, Lighting::Day},
    {"sample_flight", "after the sample flight", nullptr, "default", Flown::SampleFlight,
     Lighting::Day},
    {"readouts", "after the sample flight, both readouts shown", nullptr, "default",
     Flown::SampleFlightReadouts, Lighting::Day},
    {"readouts_night", "the same by night", nullptr, "default", Flown::SampleFlightReadouts,
     Lighting::Night},
    {"cards_past_windows", "the cards drawn larger than the dials' windows, masked by them",
     nullptr, "default", Flown::SampleFlightReadouts, Lighting::Day, cardsPastTheirWindows},
    {"dgmk_alone_night", "the DGMK's own drawing, by night, on a transparent picture", nullptr,
     "default", Flown::SampleFlightReadouts, Lighting::Night, nullptr, "DGMK"},
    {"designer_main", "the designer's main window over its 8-bit bitmap, other makers' outlines",
     "Main Panel", "designer_main", Flown::SampleFlightReadouts, Lighting::Day},
    {"designer_vc_night", "the designer's virtual cockpit over its 24-bit texture, by night",
     "VCockpit00", "designer_vc", Flown::SampleFlight, Lighting::Night},
    {"every_element", "the test module's gauges: every element kind and image flag", "Window00",
     "every_element", Flown::EveryElementUpdate, Lighting::Day, nullptr, nullptr, true},
    {"every_element_night", "the same by night", "Window00", "every_element", Flown::EveryElementUpdate,
     Lighting::Night, nullptr, nullptr, true},
    {"strings", "every string style beside the DMK, drawn smaller", "Window00", "strings",
     Flown::SampleFlight, Lighting::Day, nullptr, nullptr, false, STRINGS_PANEL_PATH},
    {"strings_alone_day", "the string styles' own drawing", "Window00", "strings",
     Flown::SampleFlight, Lighting::Day, nullptr, "Strings", false, STRINGS_PANEL_PATH},
    {"strings_alone_night", "the same by night", "Window00", "strings", Flown::SampleFlight,
     Lighting::Night, nullptr, "Strings", false, STRINGS_PANEL_PATH},
};

#ifdef _WIN32
// The faults' changes to an image: a turned image (one whose map is not a plain
// move) turned the other way about its centre, or its corner put where its centre
// goes; its mask left out, its black drawn, its light ignored.
const char* const kFaults[] = {"rotation", "pivot", "mask", "transparency", "lighting"};

void doFault(std::vector<DrawOp>& ops, std::string_view fault) {
    for (DrawOp& op : ops) {
        auto* image = std::get_if<ImageOp>(&op);
        if (image == nullptr) continue;
        Affine& t = image->transform;
        const bool turned = !(t.xx == 1 && t.yx == 0 && t.xy == 0 && t.yy == 1);
        const double cx = image->width / 2.0, cy = image->height / 2.0;
        const double px = t.xx * cx + t.xy * cy + t.x0, py = t.yx * cx + t.yy * cy + t.y0;
        if (fault == "rotation" && turned) {
            t = {t.xx, t.xy, t.yx, t.yy, px - (t.xx * cx + t.yx * cy), py - (t.xy * cx + t.yy * cy)};
        } else if (fault == "pivot" && turned) {
            t.x0 = px;
            t.y0 = py;
        } else if (fault == "mask") {
            image->mask.reset();
        } else if (fault == "transparency") {
            image->transparentBlack = false;
        } else if (fault == "lighting") {
            image->light = {1, 1, 1};
        }
    }
}
#endif

void writeText(const fs::path& path, const std::string& text) {
    writeFileAtomically(path, "the file", [&](std::ostream& out) { out << text; });
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: write_canvas_cases OUT_DIR\n";
        return 2;
    }
    const fs::path out = argv[1];
    fs::create_directories(out);
    std::string index = "[\n";
    std::set<std::string> bitmapsWritten;
    try {
        for (const CanvasCase& c : kCases) {
            const fs::path modulePath = c.everyElement ? EVERY_ELEMENT_PATH : GAUGE_MODULE_PATH;
            GaugeModule module(modulePath);
            PanelChoice choice;
            if (c.panelFile != nullptr) {
                choice.file = c.panelFile;
                choice.window = c.window;
                choice.gaugesDir = TEST_GAUGES_DIR;
            } else if (c.window != nullptr) {
                choice.file = c.everyElement ? fs::path(EVERY_ELEMENT_PANEL)
                                             : fs::path(DESIGNER_PANEL_DIR) / "panel.cfg";
                choice.window = c.window;
                choice.gaugesDir = modulePath.parent_path();
            }
            std::ostringstream notes;
            ShownPanel shown(module, choice, defaultLayout, notes);
            Panel& panel = shown.panel();
            if (c.flown == Flown::EveryElementUpdate) {
                panel.setVariable(61, 75);  // airspeed: a needle's scale, a tape
                panel.setVariable(65, 2);   // vertical speed: a needle's scale, a slider, an icon
                panel.update();
            } else if (c.flown != Flown::AtLoad) {
                Flight flight = readFlight(SAMPLE_FLIGHT_PATH);
                if (c.flown == Flown::SampleFlightReadouts) {
                    // The readout areas of both dials, clicked on the last row.
                    flight.rows.back().events.push_back({FlightEvent::Kind::Click, "DMK", 150, 250, 0});
                    flight.rows.back().events.push_back({FlightEvent::Kind::Click, "DGMK", 150, 250, 0});
                }
                std::ostringstream trace;
                replayFlight(flight, panel, trace, compassTrace(module));
            }
            const PanelLayout& layout = shown.layout();
            const Bitmap* background = layout.background ? &*layout.background : nullptr;
            ElementPainter painter(panel, c.lighting);
            const std::string name = c.name;
#ifdef _WIN32
            for (const char* fault : kFaults) {
                std::string suffix = ".gdiplus." + std::string(fault) + ".png";
                if (c.gauge != nullptr) {
                    GaugeDrawing drawing = paintGauge(panel, panel.findGauge(c.gauge), c.lighting);
                    doFault(drawing.ops, fault);
                    writePng(painter.executor().draw(drawing).get(), out / (name + suffix));
                } else {
                    PanelDrawing drawing = paintPanel(panel, layout, c.lighting);
                    if (c.alter != nullptr) c.alter(drawing);
                    for (GaugeDrawing& gauge : drawing.gauges) doFault(gauge.ops, fault);
                    doFault(drawing.ops, fault);
                    writePng(painter.executor().draw(drawing, layout.background).get(), out / (name + suffix));
                }
            }
#endif
            Surface picture;
            if (c.gauge != nullptr) {
                const GaugeDrawing drawing = paintGauge(panel, panel.findGauge(c.gauge), c.lighting);
                picture = painter.executor().draw(drawing);
                writeText(out / (name + ".drawing.json"), drawingJson(drawing));
            } else {
                PanelDrawing drawing = paintPanel(panel, layout, c.lighting);
                if (c.alter != nullptr) c.alter(drawing);
                picture = painter.executor().draw(drawing, layout.background);
                writeText(out / (name + ".drawing.json"), drawingJson(drawing));
            }
#ifdef _WIN32
            writePng(picture.get(), out / (name + ".gdiplus.png"));
            continue;
#endif
            const std::string bitmaps = std::string(c.bitmaps) + ".bitmaps.json";
            if (bitmapsWritten.insert(bitmaps).second) {
                writeText(out / bitmaps, bitmapsJson(panel, background));
            }
            writePng(picture.get(), out / (name + ".cairo.png"));
            index += std::string(index.size() > 2 ? ",\n" : "") + "{\"name\":" + quoted(name) +
                     ",\"what\":" + quoted(c.what) + ",\"drawing\":" +
                     quoted(name + ".drawing.json") + ",\"bitmaps\":" +
                     quoted(bitmaps) + ",\"cairo\":" + quoted(name + ".cairo.png") +
                     "}";
        }
        std::string goldens = "[\n";
        for (const GoldenCase& c : kGoldenCases) {
            GaugeModule module(GAUGE_MODULE_PATH);
            Panel panel(module);
            PanelFlying flying(panel, module);
            c.setUp(flying);
            ElementPainter painter(panel, c.lighting);
            const std::string name = std::string(c.name) + ".golden";
            const PanelLayout layout = defaultLayout(panel);
            PanelDrawing drawing = paintPanel(panel, layout, c.lighting);
            Surface picture;
            if (c.gauge != nullptr) {
                const GaugeDrawing gauge = paintGauge(panel, module.findGauge(c.gauge), c.lighting);
                writeText(out / (name + ".drawing.json"), drawingJson(gauge));
                picture = painter.executor().draw(gauge);
            } else {
                writeText(out / (name + ".drawing.json"), drawingJson(drawing));
                picture = painter.executor().draw(drawing, layout.background);
            }
#ifdef _WIN32
            writePng(picture.get(), out / (name + ".gdiplus.png"));
#endif
            goldens += std::string(goldens.size() > 2 ? ",\n" : "") + "{\"name\":" + quoted(c.name) +
                       ",\"drawing\":" + quoted(name + ".drawing.json") + ",\"golden\":" +
                       quoted((fs::path(GOLDEN_DIR) / (std::string(c.name) + ".png")).string()) + "}";
        }
#ifndef _WIN32
        writeText(out / "cases.json", index + "\n]\n");
        writeText(out / "goldens.json", goldens + "\n]\n");
#endif
    } catch (const std::exception& e) {
        std::cerr << "write_canvas_cases: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
