#include "bitmap.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "host/errors.h"

namespace {

uint32_t read32(std::span<const uint8_t> b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

uint16_t read16(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

// Decodes an uncompressed bitmap file of those depths; `malformed(why)` throws.
template <typename Fail>
Bitmap decode(std::span<const uint8_t> file, std::initializer_list<uint16_t> depths,
              const char* depthsText, Fail malformed) {
    constexpr size_t kFileHeader = 14;
    constexpr size_t kInfoHeader = 40;
    if (file.size() < kFileHeader + kInfoHeader || file[0] != 'B' || file[1] != 'M') {
        malformed("not a bitmap file");
    }
    const uint32_t pixelOffset = read32(file, 10);
    const uint32_t infoSize = read32(file, 14);
    const auto width = static_cast<int32_t>(read32(file, 18));
    const auto rawHeight = static_cast<int32_t>(read32(file, 22));
    const uint16_t planes = read16(file, 26);
    const uint16_t bits = read16(file, 28);
    const uint32_t compression = read32(file, 30);
    uint32_t colours = read32(file, 46);

    if (infoSize < kInfoHeader || planes != 1) malformed("unsupported bitmap header");
    if (std::find(depths.begin(), depths.end(), bits) == depths.end()) {
        malformed(std::to_string(bits) + " bits per pixel (" + depthsText + " expected)");
    }
    // 32 bits come as blue, green, red and a fourth byte, or with colour masks
    // (bit fields): the fourth byte, alpha or none, is not read. The panel system
    // shows pure black as transparent whatever it holds.
    constexpr uint32_t kBitFields = 3;
    const bool masked = bits == 32 && compression == kBitFields;
    if (compression != 0 && !masked) malformed("compressed (uncompressed expected)");
    uint32_t masks[3] = {0xFF0000, 0x00FF00, 0x0000FF};  // red, green, blue
    if (masked) {
        // After a 40-byte header, or inside a larger one: at the same place.
        if (file.size() < kFileHeader + kInfoHeader + 12) malformed("truncated colour masks");
        for (size_t c = 0; c < 3; ++c) masks[c] = read32(file, kFileHeader + kInfoHeader + 4 * c);
        for (const uint32_t m : masks) {
            // Eight contiguous bits: the masks 32-bit bitmaps are written with.
            if (m == 0 || (m >> std::countr_zero(m)) != 0xFF) malformed("colour masks not of 8 bits each");
        }
    }
    // Height and width are bounded so the sizes below cannot overflow.
    if (width <= 0 || width > 16384 || rawHeight == 0 || rawHeight > 16384 || rawHeight < -16384) {
        malformed("impossible size " + std::to_string(width) + " x " + std::to_string(rawHeight));
    }
    const bool trueColour = bits >= 24;  // blue, green, red bytes; no palette
    const uint32_t maxColours = trueColour ? 0 : 1u << bits;
    if (colours == 0 || trueColour) colours = maxColours;
    if (colours > maxColours) malformed("palette larger than its depth allows");
    // Sizes from the file are summed in 64 bits: where size_t has 32 (the i686 host)
    // a sum of them could otherwise wrap and pass.
    const uint64_t paletteAt =
        uint64_t{kFileHeader} + infoSize + (masked && infoSize == kInfoHeader ? 12 : 0);
    const uint64_t paletteEnd = paletteAt + uint64_t{colours} * 4;
    if (paletteEnd > file.size()) malformed("truncated palette");

    const bool bottomUp = rawHeight > 0;
    const int32_t height = bottomUp ? rawHeight : -rawHeight;
    const uint64_t stride = (uint64_t(width) * bits + 31) / 32 * 4;
    if (pixelOffset < paletteEnd || uint64_t{pixelOffset} + stride * uint64_t(height) > file.size()) {
        malformed("truncated pixel data");
    }

    std::vector<uint32_t> palette(colours);
    for (uint32_t i = 0; i < colours; ++i) {
        const size_t at = static_cast<size_t>(paletteAt) + size_t(i) * 4;  // blue, green, red, reserved
        palette[i] = uint32_t(file[at + 2]) << 16 | uint32_t(file[at + 1]) << 8 | file[at];
    }

    Bitmap bitmap{width, height, std::vector<uint32_t>(size_t(width) * size_t(height))};
    for (int32_t y = 0; y < height; ++y) {
        const size_t row = pixelOffset + static_cast<size_t>(stride) * size_t(bottomUp ? height - 1 - y : y);
        for (int32_t x = 0; x < width; ++x) {
            if (bits == 32) {
                const uint32_t word = read32(file, row + size_t(x) * 4);
                uint32_t rgb = 0;
                for (const uint32_t m : masks) rgb = rgb << 8 | (word & m) >> std::countr_zero(m);
                bitmap.pixels[size_t(y) * size_t(width) + size_t(x)] = rgb;
                continue;
            }
            if (trueColour) {
                const size_t at = row + size_t(x) * 3;
                bitmap.pixels[size_t(y) * size_t(width) + size_t(x)] =
                    uint32_t(file[at + 2]) << 16 | uint32_t(file[at + 1]) << 8 | file[at];
                continue;
            }
            const uint8_t byte = file[row + (bits == 8 ? size_t(x) : size_t(x) / 2)];
            const uint32_t index = bits == 8 ? byte : (x % 2 == 0 ? byte >> 4 : byte & 0x0F);
            if (index >= colours) malformed("pixel outside the palette");
            bitmap.pixels[size_t(y) * size_t(width) + size_t(x)] = palette[index];
        }
    }
    return bitmap;
}

}  // namespace

Bitmap decodeBitmap(std::span<const uint8_t> file, uint32_t id) {
    return decode(file, {4, 8}, "4 or 8", [id](const std::string& why) {
        char name[16];
        std::snprintf(name, sizeof name, "0x%04X", id);
        throw ModuleError("bitmap " + std::string(name) + ": " + why);
    });
}

Bitmap decodePanelBitmap(std::span<const uint8_t> file, const std::string& source) {
    return decode(file, {4, 8, 24, 32}, "4, 8, 24 or 32",
                  [&source](const std::string& why) { throw InputError(source + ": " + why); });
}

std::vector<uint8_t> bitmapFileFromDib(std::span<const uint8_t> dib) {
    constexpr size_t kFileHeader = 14;
    constexpr size_t kInfoHeader = 40;
    constexpr uint32_t kBitFields = 3;
    // The pixels follow the info header, its colour masks and its palette.
    uint64_t pixelsAt = kFileHeader + kInfoHeader;
    if (dib.size() >= kInfoHeader) {
        const uint32_t infoSize = read32(dib, 0);
        const uint16_t bits = read16(dib, 14);
        const uint32_t compression = read32(dib, 16);
        const uint32_t used = read32(dib, 32);
        const uint64_t colours = used != 0 ? used : bits <= 8 ? uint64_t{1} << bits : 0;
        const uint64_t masks = compression == kBitFields && infoSize == kInfoHeader ? 12 : 0;
        pixelsAt = kFileHeader + uint64_t{infoSize} + masks + colours * 4;
    }
    // Beyond what the header's field holds, the offset is past any file: decodeBitmap
    // rejects it.
    pixelsAt = std::min<uint64_t>(pixelsAt, UINT32_MAX);
    std::vector<uint8_t> file(kFileHeader + dib.size());
    auto put32 = [&file](size_t at, uint64_t v) {
        for (size_t i = 0; i < 4; ++i) file[at + i] = uint8_t(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, file.size());
    put32(10, pixelsAt);
    std::copy(dib.begin(), dib.end(), file.begin() + kFileHeader);
    return file;
}
