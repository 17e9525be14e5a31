// One frame of the panel: the host's renderer drawing all four gauges from their
// element trees (walked into draw operations, which the Cairo executor carries
// out), against the least a Cairo renderer can do for the same picture: the same
// layers, prepared once, painted straight onto the panel. And the walk alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <sstream>

#include "host/paint/panel_painting.h"
#include "host/render/element_painter.h"
#include "host/compass/compass_trace.h"
#include "host/compass/default_layout.h"
#include "host/render/panel_picture.h"
#include "host/flight/replay.h"
#include "sample_flight_panel.h"

namespace {

// Built on the first call and kept for the process. Each benchmark here calls it ahead of its
// timed loop, so building the panel is not in the times and the frames compared show the same
// panel state.
SampleFlightPanel& drawn() {
    static SampleFlightPanel p;
    return p;
}

void BM_PanelFrame(benchmark::State& state) {
    SampleFlightPanel& p = drawn();
    for (auto _ : state) benchmark::DoNotOptimize(drawPanel(p.painter, p.layout));
}

// The painter's decisions for the frame, without drawing: the operations' list.
void BM_PanelPainting(benchmark::State& state) {
    // Takes the panel and layout but not the painter, so nothing the painter keeps between frames
    // enters this time.
    SampleFlightPanel& p = drawn();
    for (auto _ : state) benchmark::DoNotOptimize(paintPanel(p.panel, p.layout, Lighting::Day));
}

// The reference: each bitmap turned into a Cairo surface once, then per frame the
// panel's paint, and for each gauge its layers with one transform each.
struct Layer {
    // Not owned: it points into the gauge's element tree, and flags, position and value are read
    // through it anew each frame.
    const ElementHeader* element;
    // Both surfaces stay null for an element without images; the mask is also null when its images
    // have none.
    Surface image;
    Surface mask;
};

// Alpha is only ever 0 or 255, so the colours need no premultiplying for ARGB32. With
// transparentBlack a pixel of 0 stays 0 and vanishes, without it it becomes 0xFF000000, opaque
// black; 0x102030 becomes 0xFF102030 either way.
Surface argb(const Bitmap& b, bool transparentBlack) {
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, b.width, b.height));
    // Cairo requires a flush before its pixels are touched directly and mark_dirty after, or it
    // may go on using what it held before.
    cairo_surface_flush(s.get());
    auto* data = cairo_image_surface_get_data(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    for (int y = 0; y < b.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < b.width; ++x) {
            row[x] = transparentBlack && b.at(x, y) == 0 ? 0 : 0xFF000000u | b.at(x, y);
        }
    }
    cairo_surface_mark_dirty(s.get());
    return s;
}

void BM_PanelFrameCairoDirect(benchmark::State& state) {
    SampleFlightPanel& p = drawn();
    std::vector<std::pair<const PlacedGauge*, std::vector<Layer>>> gauges;
    for (const PlacedGauge& g : p.layout.gauges) {
        std::vector<Layer> layers;
        // Layers are painted in the order they are listed here, and the first one's image later
        // sets the gauge's scale, so the order must be kept.
        for (const ElementHeader* e : treeElements(g.gauge->elementList[0])) {
            const Panel::ElementImages* images = p.panel.images(e);
            Layer layer{e, nullptr, nullptr};
            if (images != nullptr) {
                layer.image = argb(images->image, (e->imageFlags & kImageTransparent) != 0);
                if (images->mask) {
                    const Bitmap& m = *images->mask;
                    layer.mask.reset(cairo_image_surface_create(CAIRO_FORMAT_A8, m.width, m.height));
                    cairo_surface_flush(layer.mask.get());
                    auto* d = cairo_image_surface_get_data(layer.mask.get());
                    const int st = cairo_image_surface_get_stride(layer.mask.get());
                    // Any nonzero mask pixel becomes full coverage. Rows are stepped by the
                    // stride, not the width: Cairo pads A8 rows to four bytes, so a width of 5 has
                    // a stride of 8.
                    for (int y = 0; y < m.height; ++y)
                        for (int x = 0; x < m.width; ++x) d[size_t(y) * size_t(st) + size_t(x)] = m.at(x, y) ? 0xFF : 0;
                    cairo_surface_mark_dirty(layer.mask.get());
                }
            }
            layers.push_back(std::move(layer));
        }
        gauges.emplace_back(&g, std::move(layers));
    }
    const double deg = std::numbers::pi / 180.0;
    for (auto _ : state) {
        // A new picture each frame, so its allocation and release count in the time.
        Surface picture(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.layout.width,
                                                   p.layout.height));
        cairo_t* cr = cairo_create(picture.get());
        cairo_set_source_rgb(cr, 60 / 255.0, 66 / 255.0, 68 / 255.0);
        cairo_paint(cr);
        for (const auto& [placed, layers] : gauges) {
            const Panel::ElementImages* root = p.panel.images(layers.front().element);
            cairo_save(cr);
            // From here on coordinates are pixels of the root image: a gauge placed 200 wide over
            // a 400 wide root image is scaled by 0.5.
            cairo_translate(cr, placed->x, placed->y);
            cairo_scale(cr, double(placed->width) / root->image.width,
                        double(placed->height) / root->image.height);
            for (const Layer& l : layers) {
                const ElementHeader* e = l.element;
                // Skipped before the save below, so saves and restores stay paired.
                if (e->imageFlags & kImageHidden) continue;
                const double value = p.panel.elementValue(e);
                cairo_save(cr);
                switch (e->kind) {
                    case ElementKind::Slider:
                    case ElementKind::MovingImage: break;
                    case ElementKind::StaticImage:
                        cairo_set_source_surface(cr, l.image.get(), e->position.x, e->position.y);
                        cairo_paint(cr);
                        break;
                    case ElementKind::Icon:
                        // An icon without a callback is always painted; with one, a negative value
                        // hides it and 0 still shows it.
                        if (reinterpret_cast<const IconElement*>(e)->callback == nullptr || value >= 0) {
                            cairo_set_source_surface(cr, l.image.get(), e->position.x, e->position.y);
                            cairo_paint(cr);
                        }
                        break;
                    case ElementKind::Sprite: {
                        // The source keeps the turn it was set under; the mask is placed
                        // in the gauge's own frame.
                        cairo_matrix_t toImage;
                        // Cairo applies the step added last first: image point (128, 128) moves to
                        // the origin, the card turns, then the origin moves to the offset. At
                        // value 90 a point 100 above that centre lands 100 to the left of the
                        // offset.
                        cairo_matrix_init_translate(&toImage, e->offset.x, e->offset.y);
                        cairo_matrix_rotate(&toImage, -value * deg);
                        cairo_matrix_translate(&toImage, -128, -128);
                        // A pattern's matrix maps from the drawing to the image, the reverse of
                        // what was built above.
                        cairo_matrix_invert(&toImage);
                        Pattern card(cairo_pattern_create_for_surface(l.image.get()));
                        cairo_pattern_set_matrix(card.get(), &toImage);
                        cairo_pattern_set_filter(card.get(), CAIRO_FILTER_BILINEAR);
                        cairo_set_source(cr, card.get());
                        cairo_mask_surface(cr, l.mask.get(), e->position.x, e->position.y);
                        break;
                    }
                    case ElementKind::Needle: {
                        // The bitmap's offset pixel lands on the element's position and is the
                        // pivot. Positive values turn clockwise, opposite to the sprite: at 90 a
                        // point 30 above the pivot moves 30 to its right.
                        cairo_translate(cr, e->position.x, e->position.y);
                        cairo_rotate(cr, value * deg);
                        cairo_set_source_surface(cr, l.image.get(), -e->offset.x, -e->offset.y);
                        // Must follow the source call, which makes a new pattern with the default
                        // filter.
                        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
                        cairo_paint(cr);
                        break;
                    }
                    case ElementKind::String: {
                        const auto* t = reinterpret_cast<const StringElement*>(e);
                        cairo_rectangle(cr, e->position.x, e->position.y, t->box.width, t->box.height);
                        cairo_set_source_rgb(cr, 40 / 255.0, 40 / 255.0, 40 / 255.0);
                        cairo_fill(cr);
                        cairo_select_font_face(cr, "Liberation Mono", CAIRO_FONT_SLANT_NORMAL,
                                               CAIRO_FONT_WEIGHT_BOLD);
                        cairo_set_font_size(cr, t->box.height);
                        // Text is placed by its baseline: in a box 20 high it sits 16 below the
                        // top.
                        cairo_move_to(cr, e->position.x, e->position.y + t->box.height * 0.8);
                        cairo_set_source_rgb(cr, 210 / 255.0, 210 / 255.0, 210 / 255.0);
                        cairo_show_text(cr, t->text);
                        break;
                    }
                }
                cairo_restore(cr);
            }
            cairo_restore(cr);
        }
        cairo_destroy(cr);
        cairo_surface_flush(picture.get());
        benchmark::DoNotOptimize(picture);
    }
}

// The least time of the repetitions, as for the other benchmarks.
double least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

}  // namespace

// The summary in compass_bench.cpp finds this benchmark and the next by function name, and their
// times by the statistic's name "min"; a renamed one would show as NAN there. The panel_frame goal
// is this time divided by the next.
BENCHMARK(BM_PanelFrame)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", least);
BENCHMARK(BM_PanelFrameCairoDirect)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", least);
BENCHMARK(BM_PanelPainting)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", least);
