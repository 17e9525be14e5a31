// Fonts by family name and weight, matched by fontconfig: a family the machine
// lacks resolves to the closest one it has (for "Courier New", a metric-compatible
// monospace such as Liberation Mono), or, for a font of the painter's, to the first
// of its own alternatives the machine has.
#pragma once

#include <cairo.h>

#include <string>

#include "host/paint/draw_ops.h"

// Weights run from 1 to 1000 as the platform numbers them: 400 normal, 700 bold.
// The face lives as long as the process.
cairo_font_face_t* fontFace(const std::string& family, int weight);

// The font's face: of its family where the machine has it, else of the first of its
// twins it has, else of its fallback's. The first time a family falls back, stderr
// says so; never again in the run.
cairo_font_face_t* fontFace(const Font& font);

// The family and style fontconfig matched, e.g. "Liberation Mono Bold".
std::string matchedFont(const std::string& family, int weight);

// Outlines as drawn at any size: grey antialiasing, no hinting, so a picture does
// not depend on the machine's font settings.
void setPlainFontOptions(cairo_t* cr);
