// The drawing kit's definitions: see drawing_kit.h.
#include "drawing_kit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>

#include "drawing.h"

namespace artwork::kit {
namespace {

using namespace geometry;

constexpr double kPi = std::numbers::pi;

// "+" and "-" as engraved bars, crisper than glyphs at this size.
void bar(cairo_t* cr, double x, double y, double w, double h) {
    // Any path left on the context is dropped first, since the fill would otherwise take it in
    // too. The bar is centred on (x, y) and painted with the current source, so the caller sets
    // the colour beforehand.
    cairo_new_path(cr);
    cairo_rectangle(cr, x - w / 2, y - h / 2, w, h);
    cairo_fill(cr);
}

// Compared with a pixel's 8-bit alpha in render: 7 (2.7%) is left out, 8 (3.1%) is kept.
constexpr uint32_t kMinCoverage = 8;  // of 255

}  // namespace

double rad(double degrees) { return degrees * kPi / 180.0; }

Colour grey(double v) { return {v, v, v}; }

// Results may leave the 0..255 scale; source and stop clamp them when the colour is used.
Colour steel(double v) { return {v, v + 1.5, v + 4.0}; }

void source(cairo_t* cr, Colour c, double alpha) {
    // Cairo takes channels in 0..1. Clamping lets the shading formulas overshoot without harm;
    // alpha is passed on as given.
    auto ch = [](double v) { return std::clamp(v, 0.0, 255.0) / 255.0; };
    cairo_set_source_rgba(cr, ch(c.r), ch(c.g), ch(c.b), alpha);
}

void stop(cairo_pattern_t* p, double offset, Colour c, double alpha) {
    auto ch = [](double v) { return std::clamp(v, 0.0, 255.0) / 255.0; };
    cairo_pattern_add_color_stop_rgba(p, offset, ch(c.r), ch(c.g), ch(c.b), alpha);
}

// Setting the source makes the context take its own reference, so destroying p here only gives up
// the caller's. The caller must not use p afterwards.
void fillWith(cairo_t* cr, cairo_pattern_t* p) {
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// Starting a sub-path avoids a line from the current point to the arc, and keeps what is already
// in the path. That lets shadedRing combine two circles; callers that want a lone circle clear the
// path first.
void circle(cairo_t* cr, double cx, double cy, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
}

// Only the corners are drawn, clockwise from the top right: cairo_arc joins each arc to the
// previous point with a straight line, which forms the sides. r should not exceed half the shorter
// side.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, rad(-90), 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, rad(90));
    cairo_arc(cr, x + r, y + h - r, r, rad(90), rad(180));
    cairo_arc(cr, x + r, y + r, r, rad(180), rad(270));
    cairo_close_path(cr);
}

// With y pointing down, 225 degrees is the upper left. The cosine gives 1 there, 0 at 135 and 315
// degrees and -1 at 45.
double facing(double a) { return std::cos(a - rad(225)); }

// Clips to the annulus, then paints a mesh of four-cornered patches whose corner colours Cairo
// blends. Neighbouring patches ask shade for the same boundary angle, so no seam shows; shade must
// therefore repeat after a full turn, or a step appears at angle 0.
void shadedRing(cairo_t* cr, double cx, double cy, double r0, double r1,
                const std::function<Colour(double, bool)>& shade) {
    constexpr int kSegments = 144;
    cairo_save(cr);
    cairo_new_path(cr);
    circle(cr, cx, cy, r1);
    circle(cr, cx, cy, r0);
    // Both circles run the same way, so the default winding rule would fill the hole as well.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cr);
    cairo_pattern_t* mesh = cairo_pattern_create_mesh();
    // Patches reach a pixel past each edge, so their straight sides and the clip's antialiased rim
    // leave no gaps. The edge colours from shade thus sit at ri and ro, slightly outside the
    // visible ring.
    const double ri = std::max(0.0, r0 - 1.0), ro = r1 + 1.0;
    for (int i = 0; i < kSegments; ++i) {
        const double a0 = 2 * kPi * i / kSegments, a1 = 2 * kPi * (i + 1) / kSegments;
        cairo_mesh_pattern_begin_patch(mesh);
        cairo_mesh_pattern_move_to(mesh, cx + ri * std::cos(a0), cy + ri * std::sin(a0));
        cairo_mesh_pattern_line_to(mesh, cx + ro * std::cos(a0), cy + ro * std::sin(a0));
        cairo_mesh_pattern_line_to(mesh, cx + ro * std::cos(a1), cy + ro * std::sin(a1));
        cairo_mesh_pattern_line_to(mesh, cx + ri * std::cos(a1), cy + ri * std::sin(a1));
        // The order must match the patch outline above: inner and outer at a0, then outer and
        // inner at a1.
        const std::array<Colour, 4> corners{shade(a0, false), shade(a0, true), shade(a1, true), shade(a1, false)};
        for (unsigned k = 0; k < 4; ++k) {
            const Colour c = corners[k];
            auto ch = [](double v) { return std::clamp(v, 0.0, 255.0) / 255.0; };
            cairo_mesh_pattern_set_corner_color_rgb(mesh, k, ch(c.r), ch(c.g), ch(c.b));
        }
        cairo_mesh_pattern_end_patch(mesh);
    }
    cairo_set_source(cr, mesh);
    cairo_paint(cr);
    cairo_pattern_destroy(mesh);
    cairo_restore(cr);
}

void centredText(cairo_t* cr, cairo_font_face_t* face, double size, const std::string& text, double x, double y) {
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    cairo_new_path(cr);
    // Bearings run from the text origin to the ink box. With y 20, y_bearing -10 and height 10 the
    // baseline lands at 25, so the ink spans 15 to 25.
    cairo_move_to(cr, x - e.x_bearing - e.width / 2, y - e.y_bearing - e.height / 2);
    cairo_text_path(cr, text.c_str());
    cairo_fill(cr);
}

void plusSign(cairo_t* cr, double x, double y, double size, double stroke, Colour c) {
    source(cr, c);
    bar(cr, x, y, size, stroke);
    bar(cr, x, y, stroke, size);
}

void minusSign(cairo_t* cr, double x, double y, double size, double stroke, Colour c) {
    source(cr, c);
    bar(cr, x, y, size, stroke);
}

FlatImage render(int width, int height, Rgb backdrop, const std::function<void(cairo_t*)>& draw) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_font_options_t* options = cairo_font_options_create();
    // Without hinting, glyph outlines and advances are not snapped to whole pixels, so text keeps
    // its exact shape and placement.
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    draw(cr);
    // A Cairo context keeps its first error and ignores later drawing, so one check after draw
    // covers all its calls. It has to be read before the context is destroyed.
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    if (status != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        throw std::runtime_error(std::string("cairo: ") + cairo_status_to_string(status));
    }
    // Pending drawing must reach memory before the pixels are read directly.
    cairo_surface_flush(surface);

    // Partly covered pixels are composed over what lies beneath the bitmap
    // in the gauge and stay opaque and non-black; only slivers of coverage
    // below 3% count as outside, so edges keep no stray pixels.
    FlatImage out;
    out.width = width;
    out.height = height;
    out.rgb.resize(static_cast<size_t>(width) * height);
    // Resizing zero-fills both vectors, so pixels skipped below stay black and marked outside.
    out.inside.resize(out.rgb.size());
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Stride is in bytes and may exceed four per pixel, so the row is found before the
            // cast. ARGB32 is a native-endian word with alpha on top, which makes the shifts
            // independent of byte order.
            const auto* p = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride) + x;
            const uint32_t a = *p >> 24;
            const size_t i = static_cast<size_t>(y) * width + x;
            if (a < kMinCoverage) continue;
            // Cairo's channels are already multiplied by alpha, so only the backdrop is weighted;
            // 127 rounds the division. With a 128, channel 100 and backdrop 50: 100 + (50 * 127 +
            // 127) / 255 = 125.
            auto over = [a](uint32_t premultiplied, uint8_t under) {
                return static_cast<uint8_t>(std::min<uint32_t>(255, premultiplied + (under * (255 - a) + 127) / 255));
            };
            Rgb c{over((*p >> 16) & 0xFF, backdrop.r), over((*p >> 8) & 0xFF, backdrop.g), over(*p & 0xFF, backdrop.b)};
            // Pure black is reserved for pixels outside the shape, so a covered black pixel moves
            // to the nearest grey.
            if (c == Rgb{0, 0, 0}) c = Rgb{1, 1, 1};
            out.rgb[i] = c;
            out.inside[i] = 1;
        }
    }
    cairo_surface_destroy(surface);
    return out;
}

void casePlate(cairo_t* cr, double w, double h) {
    roundedRect(cr, 0, 0, w, h, 18);
    cairo_pattern_t* body = cairo_pattern_create_linear(0, 0, 0, h);
    stop(body, 0, grey(52));
    stop(body, 1, grey(33));
    cairo_set_source(cr, body);
    // The outline is kept for the clip and the stroke below.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(body);

    cairo_save(cr);
    // The stroke is centred on the outline, so clipping to the plate shows only its inner 1.5 px
    // as the bevel.
    cairo_clip_preserve(cr);
    cairo_pattern_t* edge = cairo_pattern_create_linear(0, 0, w, h);
    stop(edge, 0, grey(105));
    stop(edge, 0.5, grey(55));
    stop(edge, 1, grey(16));
    cairo_set_source(cr, edge);
    cairo_set_line_width(cr, 3.0);
    cairo_stroke(cr);
    cairo_pattern_destroy(edge);
    cairo_restore(cr);
}

void screw(cairo_t* cr, double x, double y, double slotDegrees) {
    source(cr, grey(14));
    cairo_new_path(cr);
    circle(cr, x, y, 7.4);
    cairo_fill(cr);
    // The highlight's centre is shifted toward the light. The gradient ends at 7.0, past the 6.1
    // head, so the darkest tone is not quite reached.
    cairo_pattern_t* head = cairo_pattern_create_radial(x - 2.2, y - 2.6, 0.5, x, y, 7.0);
    stop(head, 0, steel(222));
    stop(head, 0.45, steel(140));
    stop(head, 1, steel(62));
    cairo_new_path(cr);
    circle(cr, x, y, 6.1);
    fillWith(cr, head);

    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, rad(slotDegrees));
    source(cr, steel(185), 0.8);
    // The light bar goes first: it covers 0.85 to 1.65 across the slot, and the dark slot then
    // hides all but a 0.7 px lip on one side. Both turn with the slot.
    bar(cr, 0, 1.25, 10.6, 0.8);
    source(cr, grey(24));
    bar(cr, 0, 0, 10.6, 1.9);
    cairo_restore(cr);
}

namespace {

// Metal bezel around the card, the dark dial inside it and its shadow.
void bezelAndDial(cairo_t* cr) {
    const double cx = kDialX, cy = kDialY;
    // The translucent discs pile up to a soft edge: about 63% opacity where all three overlap,
    // then 48% and 28% outward.
    for (int k = 0; k < 3; ++k) {
        source(cr, grey(6), 0.28);
        cairo_new_path(cr);
        circle(cr, cx + 1.0, cy + 1.8, 137.0 + 1.1 * k);
        cairo_fill(cr);
    }
    // Outer slope of the crown, its flat top, then the concave chamfer down
    // to the dial.
    shadedRing(cr, cx, cy, 133.5, 137.0, [](double a, bool outer) {
        const double f = facing(a);
        return steel(outer ? 92 + 58 * f : 150 + 70 * f + 12 * std::cos(2 * a));
    });
    shadedRing(cr, cx, cy, 131.0, 133.5, [](double a, bool) {
        return steel(178 + 48 * facing(a) + 20 * std::cos(2 * (a - rad(20))));
    });
    shadedRing(cr, cx, cy, 128.0, 131.0, [](double a, bool outer) {
        // The chamfer slopes inward, so the sign is flipped and it is brightest at the lower
        // right: 175 at the outer edge there, against 65 at the upper left.
        const double f = -facing(a);
        return steel(outer ? 120 + 55 * f : 70 + 40 * f);
    });
    source(cr, grey(20), 0.9);
    cairo_set_line_width(cr, 0.9);
    cairo_new_path(cr);
    circle(cr, cx, cy, 136.6);
    cairo_stroke(cr);

    cairo_pattern_t* dial = cairo_pattern_create_radial(cx - 20, cy - 28, 4, cx, cy, 128.5);
    stop(dial, 0, grey(40));
    stop(dial, 0.7, grey(28));
    stop(dial, 1, grey(14));
    cairo_new_path(cr);
    // Slightly larger than the chamfer's inner radius of 128.0, so the dial covers the joint.
    circle(cr, cx, cy, 128.2);
    fillWith(cr, dial);
}

// Window of the digital course readout: a recessed frame around a dark field.
void readoutWindow(cairo_t* cr) {
    const double x = kReadoutX, y = kReadoutY, w = kReadoutW, h = kReadoutH;
    cairo_new_path(cr);
    roundedRect(cr, x - 3, y - 3, w + 6, h + 6, 3.5);
    // Dark above and light below, the reverse of a raised edge under this light, makes the frame
    // look sunken.
    cairo_pattern_t* frame = cairo_pattern_create_linear(0, y - 3, 0, y + h + 3);
    stop(frame, 0, grey(18));
    stop(frame, 1, steel(120));
    fillWith(cr, frame);
    source(cr, grey(40));
    cairo_new_path(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

}  // namespace

// Built from the back forward: shadow, serrated rim, dark disc, domed cap. The radius must exceed
// 8.5, as the cap's radius is that much smaller.
void knob(cairo_t* cr, double cx, double cy, double radius) {
    source(cr, grey(5), 0.55);
    cairo_new_path(cr);
    circle(cr, cx + 1.0, cy + 1.8, radius + 0.8);
    cairo_fill(cr);

    // Serrated outline: ridges at the full radius, grooves a little inside.
    const int teeth = static_cast<int>(std::lround(2 * kPi * radius / 4.4));
    const double step = 2 * kPi / teeth;
    cairo_new_path(cr);
    for (int i = 0; i < teeth; ++i) {
        const double a = i * step;
        cairo_arc(cr, cx, cy, radius, a, a + 0.55 * step);
        // The gaps between the arcs' angles become the slanted sides of each tooth, as cairo_arc
        // links them with straight lines.
        cairo_arc(cr, cx, cy, radius - 1.3, a + 0.68 * step, a + 0.92 * step);
    }
    cairo_close_path(cr);
    cairo_save(cr);
    // The sectors below run to radius + 1, and this clip trims them to the serrated outline.
    cairo_clip(cr);
    const double inner = radius - 7.5;
    for (int i = 0; i < teeth; ++i) {
        const double a = i * step, mid = a + 0.3 * step;
        const double f = facing(a + 0.3 * step);
        // Lit flank, shaded flank, groove.
        const std::array<std::pair<double, double>, 3> spans{{{a, mid}, {mid, a + 0.6 * step}, {a + 0.6 * step, a + step}}};
        const std::array<Colour, 3> colours{steel(175 + 60 * f), steel(110 + 45 * f), steel(48 + 20 * f)};
        for (int k = 0; k < 3; ++k) {
            cairo_new_path(cr);
            cairo_arc(cr, cx, cy, radius + 1, spans[k].first, spans[k].second);
            // Going back along the inner radius closes an annular sector instead of a pie slice.
            cairo_arc_negative(cr, cx, cy, inner, spans[k].second, spans[k].first);
            cairo_close_path(cr);
            source(cr, colours[k]);
            cairo_fill(cr);
        }
    }
    cairo_restore(cr);

    source(cr, grey(16));
    cairo_new_path(cr);
    // Hides the sectors' inner ends and leaves a dark rim 1.4 px wide around the cap.
    circle(cr, cx, cy, inner + 0.4);
    cairo_fill(cr);
    const double cap = inner - 1.0;
    cairo_pattern_t* dome = cairo_pattern_create_radial(cx - cap * 0.35, cy - cap * 0.4, 1, cx, cy, cap);
    stop(dome, 0, steel(104));
    stop(dome, 0.55, steel(50));
    stop(dome, 1, steel(26));
    cairo_new_path(cr);
    circle(cr, cx, cy, cap);
    fillWith(cr, dome);
}

void knobHalves(cairo_t* cr, double cx, double cy, double cap, double signSize, bool signs) {
    source(cr, grey(12));
    // The line stops 1 px short of the cap at each end; the lighter one beside it gives the cut a
    // lit edge.
    bar(cr, cx, cy, 1.2, 2 * cap - 2);
    source(cr, grey(84), 0.7);
    bar(cr, cx + 1.1, cy, 0.6, 2 * cap - 4);
    if (!signs) return;
    const double dx = cap * 0.5;
    plusSign(cr, cx - dx, cy, signSize, signSize * 0.24, kMarking);
    minusSign(cr, cx + dx, cy, signSize, signSize * 0.24, kMarking);
}

void dialAssembly(cairo_t* cr) {
    // The bezel must come first: the window's frame reaches down to y 285, over the dial's lower
    // edge and onto the metal, and would otherwise be painted over.
    bezelAndDial(cr);
    readoutWindow(cr);
}

}  // namespace artwork::kit
