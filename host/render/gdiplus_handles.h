// GDI+ as the Windows host draws with it: the library started once for the process,
// pictures owned, statuses turned into errors, colours as GDI+ takes them.
#pragma once

#include <windows.h>
// GDI+'s headers use min and max unqualified.
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

// A picture: 32-bit, its colours premultiplied by their opacity.
using Surface = std::unique_ptr<Gdiplus::Bitmap>;

// Starts GDI+ for the process the first time it is called.
void startGdiplus();

// Throws std::runtime_error saying what failed and GDI+'s status when it is not Ok.
void checkStatus(Gdiplus::Status status, const char* what);

// A new transparent picture; throws std::runtime_error when it could not be made.
Surface newPicture(int width, int height);

struct Affine;
struct Rect;
// The part of a picture set through a map, sampled by the graphics' interpolation,
// as a texture filling the part's outline: GDI+ samples a texture through its exact
// map, where a drawn image's corners are taken to whole pixels first.
void drawThrough(Gdiplus::Graphics& g, Gdiplus::Image* picture, const Affine& map, const Rect& part);
// A picture drawn at four times the size set in at (x, y), halved twice, each pixel
// the mean of four: antialiasing where GDI+ draws without it.
void drawQuartered(Gdiplus::Graphics& g, Gdiplus::Bitmap* large, double x, double y);

inline Gdiplus::Color gdiplusColour(uint32_t rgb, double alpha = 1.0) {
    const auto a = static_cast<BYTE>(std::clamp(alpha, 0.0, 1.0) * 255.0 + 0.5);
    return Gdiplus::Color(a, static_cast<BYTE>((rgb >> 16) & 0xFF), static_cast<BYTE>((rgb >> 8) & 0xFF),
                          static_cast<BYTE>(rgb & 0xFF));
}
