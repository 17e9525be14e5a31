// Device-independent bitmap writer: BITMAPFILEHEADER, BITMAPINFOHEADER,
// a palette of 2^bits RGBQUADs, BI_RGB rows stored bottom-up, each padded to
// four bytes.
#include <stdexcept>

#include "image.h"

namespace artwork {
namespace {

// Writes the low byte first whatever the machine's own order, and drops bits above 16.
void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

}  // namespace

std::vector<uint8_t> encodeBmp(const IndexedImage& image) {
    if (image.bits != 4 && image.bits != 8) throw std::invalid_argument("bits must be 4 or 8");
    const uint32_t entries = 1u << image.bits;
    if (image.palette.size() > entries) throw std::invalid_argument("palette too large");
    const uint32_t w = static_cast<uint32_t>(image.width), h = static_cast<uint32_t>(image.height);
    // Rounds up to whole 32-bit words: 9 pixels at 8 bits are 72 bits, and (72 + 31) / 32 = 3
    // words, 12 bytes.
    const uint32_t rowBytes = ((w * static_cast<uint32_t>(image.bits) + 31) / 32) * 4;
    // Also the offset of the pixels: 118 bytes at 4 bits, 1078 at 8.
    const uint32_t headers = 14 + 40 + 4 * entries;
    const uint32_t imageBytes = rowBytes * h;

    std::vector<uint8_t> out;
    out.reserve(headers + imageBytes);
    out.push_back('B');
    out.push_back('M');
    put32(out, headers + imageBytes);
    put32(out, 0);
    put32(out, headers);

    put32(out, 40);
    put32(out, w);
    put32(out, h);  // positive: bottom-up
    put16(out, 1);
    put16(out, static_cast<uint32_t>(image.bits));
    put32(out, 0);  // BI_RGB
    put32(out, imageBytes);
    put32(out, 2835);  // 72 dpi
    put32(out, 2835);
    put32(out, 0);  // all 2^bits entries
    put32(out, 0);

    for (uint32_t i = 0; i < entries; ++i) {
        // A short palette is filled up with default colours, because the headers promise all the
        // entries.
        const Rgb c = i < image.palette.size() ? image.palette[i] : Rgb{};
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }
    // Testing before the decrement lets an unsigned row reach 0: a height of 3 visits 2, 1, 0.
    for (uint32_t row = h; row-- > 0;) {
        const uint8_t* src = &image.pixels[static_cast<size_t>(row) * w];
        const size_t start = out.size();
        if (image.bits == 8) {
            out.insert(out.end(), src, src + w);
        } else {
            for (uint32_t x = 0; x < w; x += 2) {
                // The left pixel takes the high half. Pixels 3, 10, 7 become 0x3A, 0x70, the odd
                // last one paired with 0.
                const uint8_t hi = src[x] & 0x0F, lo = x + 1 < w ? (src[x + 1] & 0x0F) : 0;
                out.push_back(static_cast<uint8_t>((hi << 4) | lo));
            }
        }
        // Pads the row with zeros to its full rowBytes.
        out.resize(start + rowBytes, 0);
    }
    return out;
}

}  // namespace artwork
