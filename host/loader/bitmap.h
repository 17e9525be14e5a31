// Bitmaps as the host draws them, decoded from the module's device-independent
// bitmap resources.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct Bitmap {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBB, rows top to bottom; 0 is pure black
    std::vector<uint8_t> alpha;    // by pixel, 0 clear to 255 opaque; empty for an opaque bitmap

    uint32_t at(int32_t x, int32_t y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

// Decodes a bitmap file in any form a Windows bitmap takes: 1, 4 or 8 bits with a
// palette, uncompressed or (8 and 4 bits) run-length encoded; 16, 24 or 32 bits of
// colour, at 16 and 32 bits with or without colour masks (at 32 bits a fourth byte
// of alpha, read where it is not 0 throughout); rows bottom up or top down; after an info header of 40 bytes or
// more, or the OS/2 core header of 12. Throws ModuleError naming the resource id
// when the data is not such a bitmap.
Bitmap decodeBitmap(std::span<const uint8_t> file, uint32_t id);

// Decodes a panel's background bitmap file, in the same forms. Throws InputError
// naming `source` when it is not such a bitmap.
Bitmap decodePanelBitmap(std::span<const uint8_t> file, const std::string& source);

// The bitmap file of a packed device-independent bitmap, as a Windows bitmap
// resource holds one: the 14-byte file header the resource compiler took off, put
// back. Data too short for an info header is wrapped all the same, for
// decodeBitmap to reject.
std::vector<uint8_t> bitmapFileFromDib(std::span<const uint8_t> dib);
