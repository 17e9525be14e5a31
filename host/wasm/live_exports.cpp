// What the page shows: the window's drawing and its bitmaps, its gauges as placed,
// and the numbers a user checks the dials against.
#include "host/compass/compass_numbers.h"
#include "host/json_writer.h"
#include "host/paint/draw_ops_json.h"
#include "host/paint/gauge_painting.h"
#include "live_engine.h"

// The window's drawing as JSON (host/paint/draw_ops_json.h); its length.
LIVE_EXPORT(live_drawing) int liveDrawing() {
    return answered([] {
        Live& l = live();
        return drawingJson(paintPanel(*l.panel, l.layout(), l.lighting));
    });
}

// The window's drawing in its layers (host/paint/panel_painting.h): what each frame
// draws, and what is drawn once under it (`layer` 0) and over it (1), in parts of
// `count` of the window's gauges from `first`.
LIVE_EXPORT(live_drawing_moving) int liveDrawingMoving() {
    return answered([] {
        Live& l = live();
        return drawingJson(paintPanelLayer(*l.panel, l.layout(), l.lighting, l.layers, DrawingLayer::Moving));
    });
}

LIVE_EXPORT(live_drawing_still) int liveDrawingStill(int layer, uint32_t first, uint32_t count) {
    return answered([&] {
        Live& l = live();
        if (layer != 0 && layer != 1) throw std::runtime_error("a layer drawn once is 0, under, or 1, over");
        const DrawingLayer which = layer == 0 ? DrawingLayer::Under : DrawingLayer::Above;
        return drawingJson(paintPanelLayer(*l.panel, l.layout(), l.lighting, l.layers, which, first, count));
    });
}

LIVE_EXPORT(live_bitmaps) int liveBitmaps() {
    return answered([] {
        Live& l = live();
        return bitmapsJson(*l.panel, l.layout().background.get());
    });
}

// The window's gauges as placed, each with its own size and its mouse table's
// areas: {"width", "height", "gauges": [{"name", "ours" (served), "file" (its line's), "x", "y", "width", "height",
// "ownWidth", "ownHeight", "areas": [[left, top, width, height, cursor, repeats]]}]}.
LIVE_EXPORT(live_layout) int liveLayout() {
    return answered([] {
        Live& l = live();
        JsonWriter j;
        j.raw("{").key("width").number(l.layout().width).key("height").number(l.layout().height);
        j.key("gauges").raw("[");
        for (const PlacedGauge& g : l.layout().gauges) {
            if (&g != l.layout().gauges.data()) j.raw(",");
            j.raw("{").key("name").quoted(g.gauge != nullptr ? std::string(g.gauge->name) : g.name);
            j.key("ours").boolean(g.gauge != nullptr).key("file").quoted(g.file);
            j.key("x").number(g.x).key("y").number(g.y).key("width").number(g.width).key("height").number(g.height);
            j.key("areas").raw("[");
            if (g.gauge != nullptr) {
                const PixelSize own = gaugeSize(*l.panel, g.gauge);
                bool firstArea = true;
                for (const MouseRect* r = g.gauge->mouseTable;
                     r != nullptr && r->kind != MouseRectKind::EndOfList; ++r) {
                    if (r->kind != MouseRectKind::Child || (r->trigger & kMouseLeftSingle) == 0) continue;
                    if (!firstArea) j.raw(",");
                    firstArea = false;
                    j.raw("[").number(r->left).raw(",").number(r->top).raw(",").number(r->width).raw(",");
                    j.number(r->height).raw(",").number(r->cursor).raw(",");
                    j.boolean((r->trigger & kMouseLeftRepeat) == kMouseLeftRepeat).raw("]");
                }
                j.raw("]").key("ownWidth").number(own.width).key("ownHeight").number(own.height).raw("}");
            } else {
                j.raw("]}");
            }
        }
        j.raw("]}");
        return std::move(j.text);
    });
}

// What a user checks the dials against, after the last update: the aircraft as the
// gauges were given it, and the compass as the dials show it.
LIVE_EXPORT(live_numbers) int liveNumbers() {
    return answered([] {
        Live& l = live();
        const AircraftState& s = l.served;
        const double variationDeg = l.played ? l.played->variationDeg() : l.variationDeg;
        JsonWriter j;
        j.raw("{").key("update").number(l.updates).key("playing").boolean(l.played != nullptr);
        j.key("time").number(s.timeSec).key("trueHeading").number(s.headingDeg);
        j.key("magneticHeading").number(wrapHeading(s.headingDeg - variationDeg));
        j.key("variation").number(variationDeg).key("latitude").number(s.latitudeDeg);
        j.key("bank").number(s.bankDeg).key("turnRate").number(s.turnRateDps);
        j.key("speed").number(s.speedKmh).key("acceleration").number(s.accelKmhPerSec);
        writeCompassNumbers(j, l.reader->read(*l.panel));
        j.key("night").boolean(l.lighting == Lighting::Night).raw("}");
        return std::move(j.text);
    });
}
