#include "panel_painting.h"

#include <algorithm>
#include <cstdint>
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
    // Width and height are stretched independently: a bitmap 640 wide in a window 1280 wide is
    // scaled by 2 across, whatever happens down.
    op.transform = Affine{}.scaled(double(layout.width) / bitmap.width,
                                   double(layout.height) / bitmap.height);
    op.filter = Filter::Scaling;
    op.transparentBlack = true;
    // With no flags set, the background takes the ambient light alone by night.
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
    const Font font = {"Liberation Sans", 400, {}, {}};
    ops.push_back(LabelOp{g.name, font, kLabelSize, box.x + 4, box.y + 4 + kLabelSize,
                          kOutlineInk, box});
    const bool bare = std::filesystem::path(g.file).extension().empty();
    const std::string file = !g.fileShown.empty() ? g.fileShown : g.file + (bare ? ".gau" : "");
    ops.push_back(LabelOp{file, font, kLabelSize, box.x + 4,
                          box.y + 6 + 2 * kLabelSize, kOutlineInk, box});
}

// The gauges of `layer` (all of them without one) from `first`, `count` of them, in
// order; the background with the whole and with the layer under from 0.
PanelDrawing paint(const Panel& panel, const PanelLayout& layout, Lighting lighting,
                   const std::vector<DrawingLayer>* layers, DrawingLayer layer, size_t first,
                   size_t count) {
    PanelDrawing drawing{layout.width, layout.height, frameLighting(lighting), {}, {}, {}};
    for (const GaugeModule* module : servedModules(panel)) {
        drawing.modules.push_back(module->path().filename().string());
    }
    if ((layers == nullptr || layer == DrawingLayer::Under) && first == 0) {
        if (layout.background) {
            drawing.ops.push_back(background(*layout.background, layout, lighting));
        } else if (layout.backgroundColor) {
            drawing.ops.push_back(FillOp{{lit(*layout.backgroundColor, lightOn(0, lighting))}});
        } else {
            drawing.ops.push_back(FillOp{panelPaint(lighting)});
        }
    }
    const size_t end = first + std::min(count, layout.gauges.size() - std::min(first, layout.gauges.size()));
    for (size_t i = first; i < end; ++i) {
        if (layers != nullptr && layers->at(i) != layer) continue;
        const PlacedGauge& placed = layout.gauges[i];
        // A gauge of a module refused as it ran is drawn as if its file were missing.
        if (placed.gauge == nullptr || !panel.followable(placed.gauge)) {
            outline(placed, drawing.ops);
            continue;
        }
        GaugeDrawing gauge = paintGauge(panel, placed.gauge, lighting);
        double scaleX = double(placed.width) / gauge.width, scaleY = double(placed.height) / gauge.height;
        // A gauge whose root is not to be stretched keeps its own size in a larger place,
        // at the place's top left; shrunk to fit a smaller one.
        if ((panel.root(placed.gauge)->imageFlags & kImageNoStretch) != 0) {
            scaleX = std::min(1.0, scaleX);
            scaleY = std::min(1.0, scaleY);
        }
        const Affine place = Affine::translation(placed.x, placed.y).scaled(scaleX, scaleY);
        const auto index = static_cast<uint32_t>(drawing.gauges.size());
        drawing.ops.push_back(PlaceGaugeOp{index, place, Filter::Scaling});
        drawing.gauges.push_back(std::move(gauge));
    }
    return drawing;
}

// The window in cells, each marked once a gauge that keeps its place in the order
// covers it: two gauges in no cell together do not overlap. At most kCells across and
// down, whatever the window's size, so that a gauge costs at most kCells squared.
class CoveredCells {
public:
    static constexpr int64_t kCells = 64;

    explicit CoveredCells(const PanelLayout& layout)
        : cellWidth_(std::max<int64_t>(1, (int64_t{layout.width} + kCells - 1) / kCells)),
          cellHeight_(std::max<int64_t>(1, (int64_t{layout.height} + kCells - 1) / kCells)),
          marked_(kCells * kCells, false) {}

    // A gauge scaled into its place may blur into the pixels around it: a pixel more
    // on every side.
    bool any(const PlacedGauge& g) const {
        bool found = false;
        visit(g, [&](size_t cell) { found = found || marked_[cell]; });
        return found;
    }
    void mark(const PlacedGauge& g) {
        visit(g, [&](size_t cell) { marked_[cell] = true; });
    }

private:
    template <typename Visit>
    void visit(const PlacedGauge& g, Visit visitCell) const {
        // Cells beyond the window's are its edge's: overlapping spans stay overlapping.
        const auto cellOf = [](int64_t at, int64_t cell) {
            const int64_t floored = at >= 0 ? at / cell : -((-at + cell - 1) / cell);
            return std::clamp(floored, int64_t{0}, kCells - 1);
        };
        const auto cells = [&](int64_t from, int64_t size, int64_t cell) {
            return std::pair{cellOf(from - 1, cell), cellOf(from + size + 1, cell)};
        };
        const auto [x0, x1] = cells(g.x, g.width, cellWidth_);
        const auto [y0, y1] = cells(g.y, g.height, cellHeight_);
        for (int64_t y = y0; y <= y1; ++y) {
            for (int64_t x = x0; x <= x1; ++x) visitCell(static_cast<size_t>(y * kCells + x));
        }
    }

    int64_t cellWidth_;
    int64_t cellHeight_;
    std::vector<bool> marked_;
};

}  // namespace

Colour panelPaint(Lighting lighting) { return {lit(kPanelPaint, lightOn(0, lighting))}; }

PanelDrawing paintPanel(const Panel& panel, const PanelLayout& layout, Lighting lighting) {
    return paint(panel, layout, lighting, nullptr, DrawingLayer::Moving, 0, SIZE_MAX);
}

// Under: an outline that no gauge before it overlaps but one under too. Then, from
// the last, above: an outline that no gauge after it overlaps but one above too. An
// outline under is overlapped by none after it that is not: that one would not be under.
std::vector<DrawingLayer> drawingLayers(const PanelLayout& layout) {
    const std::vector<PlacedGauge>& gauges = layout.gauges;
    std::vector<DrawingLayer> layers(gauges.size(), DrawingLayer::Moving);
    CoveredCells before(layout);
    for (size_t i = 0; i < gauges.size(); ++i) {
        if (gauges[i].gauge == nullptr && !before.any(gauges[i])) {
            layers[i] = DrawingLayer::Under;
        } else {
            before.mark(gauges[i]);
        }
    }
    CoveredCells after(layout);
    for (size_t i = gauges.size(); i-- > 0;) {
        if (layers[i] == DrawingLayer::Under) continue;
        if (gauges[i].gauge == nullptr && !after.any(gauges[i])) {
            layers[i] = DrawingLayer::Above;
        } else {
            after.mark(gauges[i]);
        }
    }
    return layers;
}

PanelDrawing paintPanelLayer(const Panel& panel, const PanelLayout& layout, Lighting lighting,
                             const std::vector<DrawingLayer>& layers, DrawingLayer layer,
                             size_t first, size_t count) {
    return paint(panel, layout, lighting, &layers, layer, first, count);
}
