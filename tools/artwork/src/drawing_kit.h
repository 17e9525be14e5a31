// What the bitmaps are drawn with: colours, paths, a shaded annulus, text and
// engraved signs, the render into a FlatImage; and the hardware the faces and
// buttons share: case plate, screws, bezel and dial with the readout window,
// and the knurled knob.
//
// Drawing conventions: screen angles are measured from +x toward +y (down),
// so they turn clockwise; light falls from the upper left. A pixel (i, j)
// covers [i, i+1) x [j, j+1), so the pixel named (150, 150) has its centre at
// 150.5.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>

#include "image.h"

namespace artwork::kit {

double rad(double degrees);

// Colour channels on the 0..255 scale.
struct Colour {
    double r, g, b;
};

Colour grey(double v);

// Slightly blue, as polished steel reads under panel light.
Colour steel(double v);

inline constexpr Colour kMarking{236, 236, 230};

void source(cairo_t* cr, Colour c, double alpha = 1.0);
void stop(cairo_pattern_t* p, double offset, Colour c, double alpha = 1.0);
// Fills the current path with p, then destroys p.
void fillWith(cairo_t* cr, cairo_pattern_t* p);

void circle(cairo_t* cr, double cx, double cy, double r);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);

// How much a surface whose outward normal points along screen angle a faces
// the light: 1 upper left, -1 lower right.
double facing(double a);

// Annulus r0..r1 around (cx, cy) whose colour varies with the angle;
// shade(angle, outerEdge) gives the colour at the inner and outer edge.
void shadedRing(cairo_t* cr, double cx, double cy, double r0, double r1,
                const std::function<Colour(double, bool)>& shade);

// Text centred on its ink box.
void centredText(cairo_t* cr, cairo_font_face_t* face, double size, const std::string& text, double x, double y);

// "+" and "-" as engraved bars, size across, stroke thick.
void plusSign(cairo_t* cr, double x, double y, double size, double stroke, Colour c);
void minusSign(cairo_t* cr, double x, double y, double size, double stroke, Colour c);

// Draws into a width x height surface and flattens it over backdrop, the
// colour beneath the bitmap in the gauge.
FlatImage render(int width, int height, Rgb backdrop, const std::function<void(cairo_t*)>& draw);

// Matte case plate with a worn bevel along its edge.
void casePlate(cairo_t* cr, double w, double h);
void screw(cairo_t* cr, double x, double y, double slotDegrees);

// Knurled metal knob with a dark domed cap, seen face on.
void knob(cairo_t* cr, double cx, double cy, double radius);

// A fine engraved line dividing the knob's cap into its two halves, and
// signs over them when the face has no room beside the knob: left raises
// the course, right lowers it.
void knobHalves(cairo_t* cr, double cx, double cy, double cap, double signSize, bool signs);

// The metal bezel, the dark dial inside it and the readout window, at the
// geometry both faces share.
void dialAssembly(cairo_t* cr);

}  // namespace artwork::kit
