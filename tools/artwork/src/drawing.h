// The bitmaps of the compass gauges, each drawn with Cairo at its exact size.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <span>

#include "image.h"

namespace artwork {

struct Fonts {
    cairo_font_face_t* sans = nullptr;  // Liberation Sans Bold
    cairo_font_face_t* mono = nullptr;  // Liberation Mono Bold, for the readout preview
};

// The gauge module a bitmap belongs to: each module's list names its own, all of them.
inline constexpr const char* kCompass = "the compass";
inline constexpr const char* kRecorder = "the flight recorder";

struct Artwork {
    uint32_t id;
    int width;
    int height;
    int bits;
    const char* what;
    FlatImage (*make)(const Fonts&);
    const char* module = kCompass;
};

// Every bitmap the gauges of both modules use, in resource id order.
std::span<const Artwork> artworks();

// Geometry shared with the contact sheet's assembled preview.
namespace geometry {
inline constexpr double kDialX = 150.5, kDialY = 150.5;    // dial centre on both faces
inline constexpr double kCardRadius = 127.5;               // card disc, 255 px across
inline constexpr double kNeedleHubX = 50.5, kNeedleHubY = 48.5;
inline constexpr int kIndexX = 144, kIndexY = 13;
inline constexpr int kReadoutX = 99, kReadoutY = 242, kReadoutW = 105, kReadoutH = 40;
}  // namespace geometry

}  // namespace artwork
