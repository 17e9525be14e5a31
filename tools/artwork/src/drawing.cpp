// Artwork of the compass gauges: two faces (case plate, metal bezel, dark
// dial, readout window, knurled course knob), the rotating course card, the
// aircraft-symbol needle, the lubber index, the sync push-button and the
// correction-off lamp; and the flight recorder's push-button with its red lamp.
// They are drawn with the kit in drawing_kit.h, whose conventions hold here:
// screen angles turn clockwise, light falls from the upper left, and the
// pixel named (150, 150) has its centre at 150.5.
#include "drawing.h"

#include <array>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

#include "drawing_kit.h"

namespace artwork {
namespace {

using namespace geometry;
using namespace kit;

// Takes the fonts without using them, as several functions here do, because every entry of
// kArtworks holds its drawing function in the same member. Paint order matters: each call covers
// what lies beneath it, so the case plate comes first and the knob last.
FlatImage dmkFace(const Fonts&) {
    return render(300, 350, {30, 30, 32}, [](cairo_t* cr) {
        casePlate(cr, 300, 350);
        screw(cr, 17, 17, 35);
        screw(cr, 283, 17, 120);
        screw(cr, 17, 333, 80);
        screw(cr, 283, 333, 10);
        dialAssembly(cr);
        // Course knob below the dial; its halves sit under x 95..144 (+) and
        // 152..201 (-), centred on the gap between them.
        const double kx = 148.5, ky = 318.0, kr = 27.0;
        // The backing plate must precede the knob that stands on it. It runs from x 93.5 to 93.5 +
        // 110 = 203.5, so its middle is 148.5, the knob's kx. The half-pixel origin lets the
        // 1-pixel outline fill whole pixel columns instead of blurring over two.
        cairo_new_path(cr);
        roundedRect(cr, 93.5, 290.5, 110, 56, 12);
        source(cr, grey(24));
        // Preserving the path lets the stroke below outline the same rectangle; a plain fill would
        // clear it and leave nothing to stroke.
        cairo_fill_preserve(cr);
        source(cr, grey(70), 0.8);
        cairo_set_line_width(cr, 1.0);
        cairo_stroke(cr);
        knob(cr, kx, ky, kr);
        knobHalves(cr, kx, ky, kr - 8.5, 11, false);
        // Each sign sits midway between the plate's edge and the knob's. On the left the knob ends
        // at 148.5 - 27 = 121.5, and (93.5 + 121.5) / 2 = 107.5; the minus mirrors it at 189.5.
        // Moving kx or changing kr means recomputing both.
        plusSign(cr, 107.5, 318, 15, 3.6, kMarking);
        minusSign(cr, 189.5, 318, 15, 3.6, kMarking);
    });
}

// Has three screws where dmkFace has four: one at (17, 283) would lie about 19 pixels from the
// knob's centre, under its radius of 27. dialAssembly takes no position, so the dial falls on the
// same pixels in both faces.
FlatImage dgmkFace(const Fonts&) {
    return render(300, 300, {30, 30, 32}, [](cairo_t* cr) {
        casePlate(cr, 300, 300);
        screw(cr, 17, 17, 35);
        screw(cr, 283, 17, 120);
        screw(cr, 283, 283, 10);
        dialAssembly(cr);
        // Course knob in the lower-left corner, halves under x 0..27 (+)
        // and 30..57 (-).
        const double kx = 29.0, ky = 268.0, kr = 27.0;
        knob(cr, kx, ky, kr);
        knobHalves(cr, kx, ky, kr - 8.5, 11, true);
    });
}

// Drawn with north up. Every mark is placed at the top of the card and then turned clockwise by
// its heading, so 90 ends up on the right.
FlatImage courseCard(const Fonts& fonts) {
    return render(256, 256, {24, 24, 26}, [&fonts](cairo_t* cr) {
        const double c = 128.0, outer = 127.5, inner = 81.0;
        cairo_new_path(cr);
        circle(cr, c, c, outer);
        circle(cr, c, c, inner);
        // With two concentric circles in one path, the even-odd rule fills only the band between
        // them and leaves the middle open. The rule is put back to winding afterwards so that
        // later fills are not affected.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        // The gradient starts at the inner radius, not at the centre, so its offsets measure
        // across the band: 0.6 lies at 81 + 0.6 * 46.5 = 108.9.
        cairo_pattern_t* ring = cairo_pattern_create_radial(c, c, inner, c, c, outer);
        stop(ring, 0, grey(22));
        stop(ring, 0.6, grey(30));
        stop(ring, 1, grey(20));
        fillWith(cr, ring);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);

        source(cr, grey(150));
        cairo_set_line_width(cr, 1.2);
        cairo_new_path(cr);
        // The 1.2-wide line covers radii 81.8 to 83.0, so it stays wholly on the band.
        circle(cr, c, c, inner + 1.4);
        cairo_stroke(cr);

        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        // Starts at 5 so that no tick is drawn at 0, where the north triangle goes. Ticks at the
        // tens are 14.5 long and those at the odd fives 8, all starting from radius 125.5.
        for (int d = 5; d < 360; d += 5) {
            const bool ten = d % 10 == 0;
            // Saving and restoring around each mark keeps the rotations from adding up: each one
            // is measured from north.
            cairo_save(cr);
            cairo_translate(cr, c, c);
            cairo_rotate(cr, rad(d));
            source(cr, kMarking);
            cairo_set_line_width(cr, ten ? 2.2 : 1.5);
            cairo_new_path(cr);
            cairo_move_to(cr, 0, -125.5);
            cairo_line_to(cr, 0, ten ? -111.0 : -117.5);
            cairo_stroke(cr);
            cairo_restore(cr);
        }
        // Numerals in tens of degrees, read from the centre.
        for (int d = 0; d < 360; d += 30) {
            cairo_save(cr);
            cairo_translate(cr, c, c);
            cairo_rotate(cr, rad(d));
            source(cr, kMarking);
            // Heading 30 reads "3" and 330 reads "33". Radius 98 puts the text between the inner
            // edge line, which ends at 83, and the long ticks, which begin at 111.
            centredText(cr, fonts.sans, 24, std::to_string(d / 10), 0, -98.0);
            cairo_restore(cr);
        }
        // North triangle in place of the 0 tick.
        source(cr, {226, 40, 28});
        cairo_new_path(cr);
        // The triangle points inwards: its tip is at radius 109.5 and its 15-wide base at 126, in
        // the same band as the ticks.
        cairo_move_to(cr, c, c - 109.5);
        cairo_line_to(cr, c - 7.5, c - 126.0);
        cairo_line_to(cr, c + 7.5, c - 126.0);
        cairo_close_path(cr);
        cairo_fill(cr);
    });
}

// Filled pixel by pixel instead of through render, so that no edge pixel is partly covered. Its
// radius of 127.5 is also the course card's outer radius.
FlatImage cardMask(const Fonts&) {
    // Hard-edged disc 255 px across about pixel (150, 150).
    FlatImage out;
    out.width = out.height = 300;
    out.rgb.resize(300 * 300);
    out.inside.resize(300 * 300);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x) {
            const int dx = x - 150, dy = y - 150;
            // This is distance <= 127.5 with both sides doubled and squared, to stay in integers.
            // Along a row through the centre, dx = 127 gives 64516 <= 65025 and is in, while 128
            // gives 65536 and is out: 127 + 1 + 127 = 255 pixels.
            if (4 * (dx * dx + dy * dy) <= 255 * 255) {
                out.rgb[static_cast<size_t>(y) * 300 + x] = {1, 1, 1};
                out.inside[static_cast<size_t>(y) * 300 + x] = 1;
            }
        }
    return out;
}

// Aircraft seen from above, nose along +x, hub at the origin.
void fuselage(cairo_t* cr) {
    // Only builds the path; needle strokes or fills it. The lower side repeats the upper with y
    // negated, in reverse order, so a change to one side has to be made to the other as well.
    cairo_new_path(cr);
    cairo_move_to(cr, -47.5, 0);
    cairo_line_to(cr, -46.0, -3.0);
    cairo_line_to(cr, -34.0, -4.0);
    cairo_line_to(cr, 20.0, -5.0);
    cairo_line_to(cr, 97.0, -4.2);
    cairo_curve_to(cr, 105.0, -3.8, 110.5, -2.4, 112.5, 0);
    cairo_curve_to(cr, 110.5, 2.4, 105.0, 3.8, 97.0, 4.2);
    cairo_line_to(cr, 20.0, 5.0);
    cairo_line_to(cr, -34.0, 4.0);
    cairo_line_to(cr, -46.0, 3.0);
    cairo_close_path(cr);
}

// Leaves a closed path for the caller to paint. No move_to is needed: after cairo_new_path there
// is no current point, and cairo then treats the first line_to as a move.
void polygon(cairo_t* cr, std::initializer_list<std::pair<double, double>> points) {
    cairo_new_path(cr);
    for (const auto& [x, y] : points) cairo_line_to(cr, x, y);
    cairo_close_path(cr);
}

// The tips lie further aft than the roots, which sweeps the leading edge back from x 13 to 4. The
// span of -44 to 44 is also the length of the gradient in needle.
void wings(cairo_t* cr) {
    polygon(cr, {{13, -4}, {4, -44}, {-6, -44}, {-9, -4}, {-9, 4}, {-6, 44}, {4, 44}, {13, 4}});
}

void tailplane(cairo_t* cr) {
    polygon(cr, {{-32, -4}, {-40, -18}, {-46, -18}, {-45, -3}, {-45, 3}, {-46, 18}, {-40, 18}, {-32, 4}});
}

FlatImage needle(const Fonts&) {
    return render(165, 98, {26, 26, 28}, [](cairo_t* cr) {
        // From here on the hub is the origin, as the part functions expect. With 1.3 of outline
        // the aircraft reaches from -48.8 to 113.8 along x and 45.3 either way along y, so in a
        // 165 x 98 picture the hub must lie within x 48.8 to 51.2 and y 45.3 to 52.7 or the edges
        // are cut off.
        cairo_translate(cr, kNeedleHubX, kNeedleHubY);
        const std::array<void (*)(cairo_t*), 3> parts{fuselage, wings, tailplane};
        // Outline of the union: stroke every part, then fill every part over
        // the inner strokes.
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(cr, 2.6);
        source(cr, grey(26));
        // The strokes need a loop of their own: stroking and filling part by part would leave the
        // outlines of the wings and tailplane running across the fuselage. Only the outer half of
        // the 2.6 line stays visible.
        for (auto part : parts) {
            part(cr);
            cairo_stroke(cr);
        }
        for (auto part : parts) {
            part(cr);
            // The gradient has the same end points for each part, so parts that overlap have the
            // same colour at the same height and show no seam.
            cairo_pattern_t* paint = cairo_pattern_create_linear(0, -44, 0, 44);
            stop(paint, 0, {252, 250, 242});
            stop(paint, 1, {222, 216, 200});
            fillWith(cr, paint);
        }
        source(cr, grey(30));
        cairo_new_path(cr);
        // The dark disc is about as wide as the fuselage at the hub, whose half-width there is
        // 4.63. The smaller cap drawn over it leaves a dark rim 1.4 wide.
        circle(cr, 0, 0, 4.6);
        cairo_fill(cr);
        cairo_pattern_t* cap = cairo_pattern_create_radial(-1.2, -1.4, 0.3, 0, 0, 3.4);
        stop(cap, 0, steel(215));
        stop(cap, 1, steel(95));
        cairo_new_path(cr);
        circle(cr, 0, 0, 3.2);
        fillWith(cr, cap);
    });
}

FlatImage courseIndex(const Fonts&) {
    return render(16, 15, {60, 60, 62}, [](cairo_t* cr) {
        cairo_new_path(cr);
        cairo_move_to(cr, 1.3, 1.1);
        cairo_line_to(cr, 14.7, 1.1);
        cairo_line_to(cr, 8.0, 13.9);
        cairo_close_path(cr);
        source(cr, {246, 244, 236});
        cairo_fill_preserve(cr);
        // Round joins keep the outline inside the picture: the tip ends at 13.9 + 0.65 = 14.55 of
        // 15 rows, where a mitred one would reach about 15.3 and be cut off.
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(cr, 1.3);
        source(cr, grey(28));
        cairo_stroke(cr);
    });
}

FlatImage readoutBackground(const Fonts&) {
    FlatImage out;
    out.width = 121;
    out.height = 54;
    // A single flat colour with every pixel marked inside, so there is nothing for render to draw.
    // The sizes here must agree with width and height above.
    out.rgb.assign(121 * 54, Rgb{40, 40, 40});
    out.inside.assign(121 * 54, 1);
    return out;
}

FlatImage syncKey(const Fonts&) {
    return render(44, 43, {30, 30, 32}, [](cairo_t* cr) {
        const double cx = 22.0, cy = 21.5;
        // The callback gives the shade at angle a for the outer and the inner part of the ring.
        // The cos(2a) term adds two highlights on opposite sides, at 0 and 180 degrees.
        shadedRing(cr, cx, cy, 15.0, 21.3, [](double a, bool outer) {
            const double f = facing(a);
            return steel(outer ? 110 + 60 * f : 185 + 50 * f + 14 * std::cos(2 * a));
        });
        source(cr, grey(22), 0.9);
        cairo_set_line_width(cr, 0.8);
        cairo_new_path(cr);
        circle(cr, cx, cy, 20.9);
        cairo_stroke(cr);
        source(cr, grey(12));
        cairo_new_path(cr);
        // Overlaps the ring's inner radius of 15.0 by 0.2, so that no background shows through at
        // the soft edge. The cap, 13.9 in radius, leaves the rest of this disc visible as a dark
        // groove.
        circle(cr, cx, cy, 15.2);
        cairo_fill(cr);
        // Concave cap: the light catches its lower right.
        cairo_pattern_t* cap = cairo_pattern_create_radial(cx + 3.5, cy + 4.5, 1, cx, cy, 14.0);
        stop(cap, 0, steel(30));
        stop(cap, 0.6, steel(38));
        stop(cap, 0.9, steel(62));
        stop(cap, 1, steel(74));
        cairo_new_path(cr);
        circle(cr, cx, cy, 13.9);
        fillWith(cr, cap);
        // Engraved ring.
        cairo_set_line_width(cr, 1.2);
        // The pale circle goes first, shifted right and down; the dark one then covers most of it,
        // and the sliver left at the lower right reads as the lit edge of a cut.
        source(cr, steel(120), 0.8);
        cairo_new_path(cr);
        circle(cr, cx + 0.5, cy + 0.7, 5.0);
        cairo_stroke(cr);
        source(cr, grey(10));
        cairo_new_path(cr);
        circle(cr, cx, cy, 5.0);
        cairo_stroke(cr);
    });
}

// Shared by lampUnlit and lampLit so that the lit lens falls exactly on the unlit one; both
// pictures are 60 x 64.
constexpr double kLampX = 30.0, kLampY = 32.0, kLensRadius = 17.0;

FlatImage lampUnlit(const Fonts&) {
    return render(60, 64, {30, 30, 32}, [](cairo_t* cr) {
        knob(cr, kLampX, kLampY, 28.5);
        shadedRing(cr, kLampX, kLampY, 19.4, 21.6, [](double a, bool outer) {
            // The sign is the reverse of syncKey's, which swaps the ring's light and dark sides so
            // that it looks sunk rather than raised.
            const double f = -facing(a);
            return steel(outer ? 130 + 60 * f : 80 + 40 * f);
        });
        source(cr, grey(15));
        cairo_new_path(cr);
        circle(cr, kLampX, kLampY, 19.5);
        cairo_fill(cr);
        cairo_pattern_t* lens = cairo_pattern_create_radial(kLampX - 5, kLampY - 6, 0.5, kLampX, kLampY, kLensRadius);
        stop(lens, 0, {46, 98, 52});
        stop(lens, 0.5, {20, 62, 28});
        // This edge colour is repeated as the backdrop of lampLit; change both together, or the
        // lit lens's soft rim will blend towards the wrong colour.
        stop(lens, 1, {10, 36, 16});
        cairo_new_path(cr);
        circle(cr, kLampX, kLampY, kLensRadius);
        fillWith(cr, lens);
        cairo_pattern_t* glint = cairo_pattern_create_radial(kLampX - 6, kLampY - 7, 0, kLampX - 6, kLampY - 7, 5);
        stop(glint, 0, {120, 170, 125}, 0.7);
        // Fades to zero opacity exactly at the circle's radius of 5, so the glint has no visible
        // edge.
        stop(glint, 1, {60, 120, 66}, 0.0);
        cairo_new_path(cr);
        circle(cr, kLampX - 6, kLampY - 7, 5);
        fillWith(cr, glint);
    });
}

FlatImage lampLit(const Fonts&) {
    // Composed over the unlit lens's edge colour, which lies beneath it.
    return render(60, 64, {10, 36, 16}, [](cairo_t* cr) {
        // Only the lens and its glint are drawn; the knob and ring belong to the unlit picture.
        cairo_pattern_t* lens = cairo_pattern_create_radial(kLampX - 3, kLampY - 4, 0.5, kLampX, kLampY, kLensRadius);
        stop(lens, 0, {236, 255, 222});
        stop(lens, 0.3, {130, 252, 118});
        stop(lens, 0.75, {36, 206, 48});
        stop(lens, 1, {18, 146, 30});
        cairo_new_path(cr);
        circle(cr, kLampX, kLampY, kLensRadius);
        fillWith(cr, lens);
        cairo_pattern_t* glint = cairo_pattern_create_radial(kLampX - 6, kLampY - 7, 0, kLampX - 6, kLampY - 7, 4.5);
        stop(glint, 0, {255, 255, 255}, 0.8);
        stop(glint, 1, {200, 255, 200}, 0.0);
        cairo_new_path(cr);
        circle(cr, kLampX - 6, kLampY - 7, 4.5);
        fillWith(cr, glint);
    });
}

// The flight recorder: a square push-button, its red lamp set in the cap above
// an engraved "REC".
constexpr double kRecorderLampX = 30.0, kRecorderLampY = 26.0, kRecorderLensRadius = 11.0;

FlatImage recorderButton(const Fonts& fonts) {
    return render(60, 64, {30, 30, 32}, [&fonts](cairo_t* cr) {
        // The shadow is the cap's own shape moved 1.0 right and 2.3 down, painted first so that
        // only its lower right edge shows.
        source(cr, grey(5), 0.55);
        cairo_new_path(cr);
        roundedRect(cr, 4.0, 4.8, 53.5, 57.0, 7.0);
        cairo_fill(cr);
        cairo_pattern_t* cap = cairo_pattern_create_linear(3, 2, 56, 62);
        stop(cap, 0, steel(196));
        stop(cap, 0.5, steel(150));
        stop(cap, 1, steel(92));
        cairo_new_path(cr);
        roundedRect(cr, 3.0, 2.5, 53.5, 57.0, 7.0);
        fillWith(cr, cap);
        source(cr, grey(22), 0.9);
        cairo_set_line_width(cr, 0.8);
        cairo_new_path(cr);
        // The cap's rectangle drawn in by 0.4 on each side: 53.5 - 0.8 = 52.7 wide, with a corner
        // radius of 6.6. The outer edge of the 0.8-wide line thus falls on the cap's edge.
        roundedRect(cr, 3.4, 2.9, 52.7, 56.2, 6.6);
        cairo_stroke(cr);
        shadedRing(cr, kRecorderLampX, kRecorderLampY, kRecorderLensRadius, kRecorderLensRadius + 3.0,
                   [](double a, bool outer) {
                       const double f = -facing(a);
                       return steel(outer ? 120 + 50 * f : 70 + 30 * f);
                   });
        cairo_pattern_t* lens = cairo_pattern_create_radial(kRecorderLampX - 3, kRecorderLampY - 4, 0.5,
                                                            kRecorderLampX, kRecorderLampY, kRecorderLensRadius);
        stop(lens, 0, {104, 40, 36});
        stop(lens, 0.5, {70, 20, 18});
        // Repeated as the backdrop of recorderLampLit, and to be changed together with it.
        stop(lens, 1, {40, 10, 10});
        cairo_new_path(cr);
        circle(cr, kRecorderLampX, kRecorderLampY, kRecorderLensRadius);
        fillWith(cr, lens);
        // The pale copy, half a pixel right and down, must come before the dark lettering; it
        // gives the engraved look, as with the ring on the sync key.
        source(cr, grey(235), 0.7);
        centredText(cr, fonts.sans, 10.0, "REC", kRecorderLampX + 0.5, 50.5);
        source(cr, grey(24));
        centredText(cr, fonts.sans, 10.0, "REC", kRecorderLampX, 50.0);
    });
}

FlatImage recorderLampLit(const Fonts&) {
    // Composed over the unlit lens's edge colour, which lies beneath it.
    return render(60, 64, {40, 10, 10}, [](cairo_t* cr) {
        cairo_pattern_t* lens = cairo_pattern_create_radial(kRecorderLampX - 2, kRecorderLampY - 3, 0.5,
                                                            kRecorderLampX, kRecorderLampY, kRecorderLensRadius);
        stop(lens, 0, {255, 232, 218});
        stop(lens, 0.3, {255, 110, 90});
        stop(lens, 0.75, {222, 36, 28});
        stop(lens, 1, {160, 18, 16});
        cairo_new_path(cr);
        circle(cr, kRecorderLampX, kRecorderLampY, kRecorderLensRadius);
        fillWith(cr, lens);
    });
}

// The sizes given here repeat those each function draws, so a change to one must be made in both.
// The array's length is deduced from the entries. Those that leave out the last member get the
// default that Artwork gives it.
constexpr std::array kArtworks{
    Artwork{0x1000, 300, 350, 8, "DMK face", dmkFace},
    Artwork{0x1010, 300, 300, 8, "DGMK face", dgmkFace},
    Artwork{0x1020, 256, 256, 8, "course card", courseCard},
    Artwork{0x1021, 300, 300, 4, "course card mask", cardMask},
    Artwork{0x1030, 165, 98, 8, "aircraft needle", needle},
    Artwork{0x1040, 16, 15, 8, "course index", courseIndex},
    Artwork{0x1050, 121, 54, 4, "readout background", readoutBackground},
    Artwork{0x1060, 44, 43, 8, "sync key", syncKey},
    Artwork{0x1065, 60, 64, 8, "correction lamp, unlit", lampUnlit},
    Artwork{0x1070, 60, 64, 8, "correction lamp, lit lens", lampLit},
    Artwork{0x3000, 60, 64, 8, "flight recorder button", recorderButton, kRecorder},
    Artwork{0x3010, 60, 64, 8, "flight recorder lamp, lit lens", recorderLampLit, kRecorder},
};

}  // namespace

// The span views a constant with static lifetime, so it stays valid for the whole run, and it
// keeps the table's order.
std::span<const Artwork> artworks() { return kArtworks; }

}  // namespace artwork
