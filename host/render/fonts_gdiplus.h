// Fonts by family name and weight for the GDI+ executor. A family the machine lacks
// but whose metric-compatible Liberation font it has or can read from a file (under
// Wine, Debian's fonts-liberation) is set in that one, as fontconfig matches for Cairo
// (fonts.h): "Courier New" in Liberation Mono, "Arial" in Liberation Sans, "Times
// New Roman" in Liberation Serif; any other missing family in the generic sans serif.
#pragma once

#include <memory>
#include <string>

#include "gdiplus_handles.h"
#include "host/paint/draw_ops.h"

// A font's family and style as GDI+ draws it, and its measures in design units.
struct GdiplusFont {
    const Gdiplus::FontFamily* family = nullptr;  // lives as long as the process
    int style = Gdiplus::FontStyleRegular;
    double emHeight = 1;
    double ascent = 1;
    double descent = 0;
    double meanAdvance = 0;  // the printable ASCII characters' mean advance, per em
    // What a font's size is taken as: 1 for its em (as GDI+ documents), or its
    // ascent plus descent per em where a GDI+ takes the size as the cell's height
    // (Wine's).
    double sizePerEm = 1;

    // The font at that many pixels to the em.
    std::unique_ptr<Gdiplus::Font> at(double emPixels) const;
};

// The font's family where the machine has it, or its metric-compatible Liberation
// font, else the first of its twins so found, else of its fallbacks (said once on
// stderr), else the generic sans serif. Weights run from 1 to 1000 as the platform
// numbers them: 400 normal, 700 bold (and above 600 drawn bold).
const GdiplusFont& gdiplusFont(const Font& font);

// A line's advance across, and the line set with its top at `top`, in the font's
// design metrics: no padding, spaces counted, no wrapping. showText takes the
// advance textAdvance gave, which callers laying out runs have measured already.
double textAdvance(Gdiplus::Graphics& g, const std::wstring& text, const Gdiplus::Font& font);
void showText(Gdiplus::Graphics& g, const std::wstring& text, const Gdiplus::Font& font, double across,
              double left, double top, Colour colour);

// UTF-8 text as GDI+ takes it.
std::wstring wideText(const std::string& utf8);
