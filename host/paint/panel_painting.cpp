#include "panel_painting.h"

#include <filesystem>

#include "gauge_painting.h"
#include "host/layout/panel_layout.h"

namespace {

// An outline's dashed edge and its labels: a pale amber over a dark veil.
constexpr Colour kOutlineVeil = {0x000000, 0.45};
constexpr Colour kOutlineInk = {0xF2CC4D, 1.0};  // RGB(242, 204, 77)
constexpr double kLabelSize = 11;

ImageOp background(const Bitmap& bitmap, const PanelLayout& layout, Lighting lighting) {
    ImageOp op;
    op.image = {ImageSource::PanelBackground, 0, 0};
    op.width = bitmap.width;
    op.height = bitmap.height;
    op.part = {0, 0, double(bitmap.width), double(bitmap.height)};
    op.transform = Affine{}.scaled(double(layout.width) / bitmap.width,
                                   double(layout.height) / bitmap.height);
    op.filter = Filter::Scaling;
    op.transparentBlack = true;
    op.light = lightOn(0, lighting);
    return op;
}

// Another file's gauge: its box veiled and its edge dashed, and its name over its
// file's, clipped to the box.
void outline(const PlacedGauge& g, std::vector<DrawOp>& ops) {
    const Rect box = {double(g.x), double(g.y), double(g.width), double(g.height)};
    ops.push_back(RectOp{{box.x + 0.5, box.y + 0.5, box.width - 1, box.height - 1},
                         kOutlineVeil,
                         RectOp::Stroke{kOutlineInk, 1, {4, 3}}});
    const Font font = {"Liberation Sans", 400};
    ops.push_back(LabelOp{g.name, font, kLabelSize, box.x + 4, box.y + 4 + kLabelSize,
                          kOutlineInk, box});
    const bool bare = std::filesystem::path(g.file).extension().empty();
    ops.push_back(LabelOp{g.file + (bare ? ".gau" : ""), font, kLabelSize, box.x + 4,
                          box.y + 6 + 2 * kLabelSize, kOutlineInk, box});
}

}  // namespace

Colour panelPaint(Lighting lighting) { return {lit(kPanelPaint, lightOn(0, lighting))}; }

PanelDrawing paintPanel(const Panel& panel, const PanelLayout& layout, Lighting lighting) {
    PanelDrawing drawing{layout.width, layout.height, frameLighting(lighting), {}, {}, {}};
    for (const GaugeModule* module : servedModules(panel)) {
        drawing.modules.push_back(module->path().filename().string());
    }
    if (layout.background) {
        drawing.ops.push_back(background(*layout.background, layout, lighting));
    } else if (layout.backgroundColor) {
        drawing.ops.push_back(FillOp{{lit(*layout.backgroundColor, lightOn(0, lighting))}});
    } else {
        drawing.ops.push_back(FillOp{panelPaint(lighting)});
    }
    for (const PlacedGauge& placed : layout.gauges) {
        // A gauge of a module refused as it ran is drawn as if its file were missing.
        if (placed.gauge == nullptr || !panel.followable(placed.gauge)) {
            outline(placed, drawing.ops);
            continue;
        }
        GaugeDrawing gauge = paintGauge(panel, placed.gauge, lighting);
        const Affine place = Affine::translation(placed.x, placed.y)
                                 .scaled(double(placed.width) / gauge.width,
                                         double(placed.height) / gauge.height);
        const auto index = static_cast<uint32_t>(drawing.gauges.size());
        drawing.ops.push_back(PlaceGaugeOp{index, place, Filter::Scaling});
        drawing.gauges.push_back(std::move(gauge));
    }
    return drawing;
}
