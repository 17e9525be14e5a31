#include "bitmap.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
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

constexpr uint32_t kCoreHeader = 12;
constexpr uint32_t kUncompressed = 0;
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;
constexpr uint32_t kBitFields = 3;

// One colour channel of a pixel word: the bits of its mask, widened or narrowed to 8.
struct Channel {
    uint32_t mask;
    int shift;
    int width;

    uint32_t of(uint32_t word) const {
        const uint32_t v = (word & mask) >> shift;
        if (width >= 8) return v >> (width - 8);
        const uint32_t most = (1u << width) - 1;
        return (v * 255 + most / 2) / most;
    }
};

// A palettised bitmap's pixels, run-length encoded (RLE8, or RLE4 two indices a byte)
// from the bottom row up, into indices: what no run reaches is index -1, black. Runs
// past a row's end are cut off. Every step reads on, so the walk ends with the data.
template <typename Fail>
std::vector<int32_t> runLengthIndices(std::span<const uint8_t> data, bool fourBits, int32_t width,
                                      int32_t height, Fail malformed) {
    std::vector<int32_t> indices(size_t(width) * size_t(height), -1);
    int64_t x = 0, y = 0;
    const auto put = [&](uint32_t index) {
        if (x < width && y < height) indices[size_t(height - 1 - y) * size_t(width) + size_t(x)] = int32_t(index);
        ++x;
    };
    size_t at = 0;
    while (at + 1 < data.size() && y < height) {
        const uint8_t count = data[at];
        const uint8_t value = data[at + 1];
        at += 2;
        if (count > 0) {  // a run of one index, or two alternating
            for (int i = 0; i < count; ++i) put(fourBits ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
        } else if (value == 0) {  // end of the row
            x = 0;
            ++y;
        } else if (value == 1) {  // end of the bitmap
            return indices;
        } else if (value == 2) {  // move right and up
            if (at + 1 >= data.size()) malformed("truncated run-length data");
            x += data[at];
            y += data[at + 1];
            at += 2;
        } else {  // `value` indices as they are, padded to a whole word
            const size_t bytes = fourBits ? (size_t(value) + 1) / 2 : value;
            if (at + bytes > data.size()) malformed("truncated run-length data");
            for (int i = 0; i < value; ++i) {
                const uint8_t byte = data[at + (fourBits ? size_t(i) / 2 : size_t(i))];
                put(fourBits ? (i % 2 == 0 ? byte >> 4 : byte & 0x0F) : byte);
            }
            at += bytes + bytes % 2;
        }
    }
    return indices;
}

// Decodes a bitmap file of any depth a Windows bitmap has; `malformed(why)` throws.
template <typename Fail>
Bitmap decode(std::span<const uint8_t> file, Fail malformed) {
    constexpr size_t kFileHeader = 14;
    constexpr size_t kInfoHeader = 40;
    if (file.size() < kFileHeader + kCoreHeader || file[0] != 'B' || file[1] != 'M') {
        malformed("not a bitmap file");
    }
    const uint32_t pixelOffset = read32(file, 10);
    const uint32_t infoSize = read32(file, 14);
    // The OS/2 core header of 12 bytes, which Windows reads too: 16-bit sizes, no
    // compression, a palette of 3-byte entries.
    const bool core = infoSize == kCoreHeader;
    if (!core && file.size() < kFileHeader + kInfoHeader) malformed("not a bitmap file");
    const auto width = core ? int32_t{read16(file, 18)} : static_cast<int32_t>(read32(file, 18));
    const auto rawHeight = core ? int32_t{read16(file, 20)} : static_cast<int32_t>(read32(file, 22));
    const uint16_t planes = read16(file, core ? 22 : 26);
    const uint16_t bits = read16(file, core ? 24 : 28);
    const uint32_t compression = core ? kUncompressed : read32(file, 30);
    uint32_t colours = core ? 0 : read32(file, 46);
    const size_t entryBytes = core ? 3 : 4;

    if ((!core && infoSize < kInfoHeader) || planes != 1) malformed("unsupported bitmap header");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        malformed(std::to_string(bits) + " bits per pixel (1, 4, 8, 16, 24 or 32 expected)");
    }
    const bool runLength = (compression == kRle8 && bits == 8) || (compression == kRle4 && bits == 4);
    const bool masked = compression == kBitFields && (bits == 16 || bits == 32);
    if (compression != kUncompressed && !runLength && !masked) {
        malformed("compression " + std::to_string(compression) + " at " + std::to_string(bits) +
                  " bits per pixel (uncompressed, colour masks at 16 or 32 bits, RLE8 or RLE4 "
                  "expected)");
    }
    // Blue, green and red, 5 bits each at 16 bits and 8 at 32, unless colour masks say
    // otherwise. At 32 bits the fourth byte is alpha, or the alpha mask of a header of
    // 56 bytes or more says where it is; the panel system shows pure black as
    // transparent whatever the alpha holds, and an image's alpha only where its flags
    // ask.
    uint32_t masks[3] = {0xFF0000, 0x00FF00, 0x0000FF};  // red, green, blue
    if (bits == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    }
    if (masked) {
        // After a 40-byte header, or inside a larger one: at the same place.
        if (file.size() < kFileHeader + kInfoHeader + 12) malformed("truncated colour masks");
        for (size_t c = 0; c < 3; ++c) masks[c] = read32(file, kFileHeader + kInfoHeader + 4 * c);
    }
    uint32_t alphaMask = bits == 32 && !masked ? 0xFF000000u : 0;
    if (bits == 32 && masked && infoSize >= 56 && file.size() >= kFileHeader + 56) {
        alphaMask = read32(file, kFileHeader + 52);
    }
    Channel alpha{alphaMask, alphaMask == 0 ? 0 : std::countr_zero(alphaMask), std::popcount(alphaMask)};
    if (alphaMask != 0 && ((alphaMask >> alpha.shift) & ((alphaMask >> alpha.shift) + 1)) != 0) {
        malformed("alpha mask not one run of bits within the pixel");
    }
    Channel channels[3] = {};
    for (size_t c = 0; c < 3; ++c) {
        const uint32_t m = masks[c];
        const int shift = m == 0 ? 0 : std::countr_zero(m);
        // One run of set bits within the pixel.
        if (m == 0 || (bits == 16 && m > 0xFFFF) || ((m >> shift) & ((m >> shift) + 1)) != 0) {
            malformed("colour masks not one run of bits each within the pixel");
        }
        channels[c] = {m, shift, std::popcount(m)};
    }
    // Height and width are bounded so the sizes below cannot overflow.
    if (width <= 0 || width > 16384 || rawHeight == 0 || rawHeight > 16384 || rawHeight < -16384) {
        malformed("impossible size " + std::to_string(width) + " x " + std::to_string(rawHeight));
    }
    if (runLength && rawHeight < 0) malformed("run-length data from the top row (bottom up expected)");
    const bool trueColour = bits >= 16;  // colour in the pixel; no palette
    const uint32_t maxColours = trueColour ? 0 : 1u << bits;
    if (colours == 0 || trueColour) colours = maxColours;
    if (colours > maxColours) malformed("palette larger than its depth allows");
    // Sizes from the file are summed in 64 bits: where size_t has 32 (the i686 host)
    // a sum of them could otherwise wrap and pass.
    const uint64_t paletteAt =
        uint64_t{kFileHeader} + infoSize + (masked && infoSize == kInfoHeader ? 12 : 0);
    const uint64_t paletteEnd = paletteAt + uint64_t{colours} * entryBytes;
    if (paletteEnd > file.size()) malformed("truncated palette");

    const bool bottomUp = rawHeight > 0;
    const int32_t height = bottomUp ? rawHeight : -rawHeight;
    const uint64_t stride = (uint64_t(width) * bits + 31) / 32 * 4;
    if (pixelOffset < paletteEnd ||
        uint64_t{pixelOffset} + (runLength ? 0 : stride * uint64_t(height)) > file.size()) {
        malformed("truncated pixel data");
    }

    std::vector<uint32_t> palette(colours);
    for (uint32_t i = 0; i < colours; ++i) {
        const size_t at = static_cast<size_t>(paletteAt) + size_t(i) * entryBytes;  // blue, green, red[, 0]
        palette[i] = uint32_t(file[at + 2]) << 16 | uint32_t(file[at + 1]) << 8 | file[at];
    }
    const auto paletted = [&](uint32_t index) {
        if (index >= colours) malformed("pixel outside the palette");
        return palette[index];
    };

    Bitmap bitmap{width, height, std::vector<uint32_t>(size_t(width) * size_t(height)), {}};
    if (runLength) {
        const std::vector<int32_t> indices = runLengthIndices(
            file.subspan(pixelOffset), bits == 4, width, height, malformed);
        for (size_t i = 0; i < indices.size(); ++i) {
            if (indices[i] >= 0) bitmap.pixels[i] = paletted(uint32_t(indices[i]));
        }
        return bitmap;
    }
    for (int32_t y = 0; y < height; ++y) {
        const size_t row = pixelOffset + static_cast<size_t>(stride) * size_t(bottomUp ? height - 1 - y : y);
        for (int32_t x = 0; x < width; ++x) {
            uint32_t& pixel = bitmap.pixels[size_t(y) * size_t(width) + size_t(x)];
            const auto ux = size_t(x);
            if (bits == 16 || bits == 32) {
                const uint32_t word = bits == 16 ? read16(file, row + ux * 2) : read32(file, row + ux * 4);
                pixel = channels[0].of(word) << 16 | channels[1].of(word) << 8 | channels[2].of(word);
                if (alphaMask != 0) {
                    if (bitmap.alpha.empty()) bitmap.alpha.assign(bitmap.pixels.size(), 0);
                    bitmap.alpha[size_t(y) * size_t(width) + ux] = static_cast<uint8_t>(alpha.of(word));
                }
            } else if (bits == 24) {
                pixel = uint32_t(file[row + ux * 3 + 2]) << 16 | uint32_t(file[row + ux * 3 + 1]) << 8 |
                        file[row + ux * 3];
            } else {
                // Indices packed from the high bits of each byte down.
                const size_t bit = ux * bits;
                const auto shift = static_cast<uint32_t>(8 - bits - bit % 8);
                const uint32_t index = (uint32_t{file[row + bit / 8]} >> shift) & ((1u << bits) - 1);
                pixel = paletted(index);
            }
        }
    }
    // A fourth byte left 0 throughout is no alpha channel: the bitmap is opaque.
    if (std::all_of(bitmap.alpha.begin(), bitmap.alpha.end(), [](uint8_t a) { return a == 0; })) {
        bitmap.alpha.clear();
    }
    return bitmap;
}

}  // namespace

Bitmap decodeBitmap(std::span<const uint8_t> file, uint32_t id) {
    return decode(file, [id](const std::string& why) {
        char name[16];
        std::snprintf(name, sizeof name, "0x%04X", id);
        throw ModuleError("bitmap " + std::string(name) + ": " + why);
    });
}

Bitmap decodePanelBitmap(std::span<const uint8_t> file, const std::string& source) {
    return decode(file, [&source](const std::string& why) { throw InputError(source + ": " + why); });
}

std::vector<uint8_t> bitmapFileFromDib(std::span<const uint8_t> dib) {
    constexpr size_t kFileHeader = 14;
    constexpr size_t kInfoHeader = 40;
    // The pixels follow the info header, its colour masks and its palette.
    uint64_t pixelsAt = kFileHeader + kInfoHeader;
    if (dib.size() >= kCoreHeader && read32(dib, 0) == kCoreHeader) {
        const uint16_t bits = read16(dib, 10);
        pixelsAt = kFileHeader + kCoreHeader + (bits <= 8 ? (uint64_t{1} << bits) * 3 : 0);
    } else if (dib.size() >= kInfoHeader) {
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
