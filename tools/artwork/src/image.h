// Pixel images of the generator: flattened RGB with a coverage flag, and the
// palette-indexed form that is written out.
#pragma once

#include <cstdint>
#include <vector>

namespace artwork {

struct Rgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Result of drawing: one colour per pixel, and whether the pixel belongs to
// the shape at all (any coverage). Pixels outside the shape become the
// transparent colour, pure black.
struct FlatImage {
    int width = 0;
    int height = 0;
    std::vector<Rgb> rgb;
    std::vector<uint8_t> inside;
};

// Palette image. Entry 0 is always pure black and is used by exactly the
// pixels outside the shape; no other entry is pure black.
struct IndexedImage {
    int width = 0;
    int height = 0;
    int bits = 8;
    std::vector<Rgb> palette;
    std::vector<uint8_t> pixels;  // row-major, top row first
};

// Reduces to at most 2^bits colours (entry 0 reserved), deterministically.
IndexedImage quantise(const FlatImage& image, int bits);

// Uncompressed bottom-up DIB file with a BITMAPINFOHEADER and a full palette.
std::vector<uint8_t> encodeBmp(const IndexedImage& image);

}  // namespace artwork
