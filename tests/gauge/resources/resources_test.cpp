// The bitmaps the host takes from the module it loaded, by resource id.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "host/loader/bitmap.h"
#include "gauge/resources/bitmap_list.h"
#include "support/fresh_module.h"

namespace {

// The list's one reader: ids in hexadecimal or decimal, a malformed line named.
TEST(BitmapList, TakesIdsInEitherBaseAndNamesMalformedLines) {
    // The process id in the name keeps test processes that run at the same time from writing to
    // each other's file.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("bitmaps-" + std::to_string(getpid()) + ".list");
    auto read = [&path](const std::string& text) {
        // The stream is a temporary, destroyed at the end of this statement. That flushes and
        // closes the file before the next line reads it; a named stream could still hold the text
        // in its buffer.
        std::ofstream(path) << text;
        return readBitmapList(path);
    };
    const auto list = read("# comment\n0x1000 a.bmp 1 2 8\n4112 b.bmp 3 4 4  # decimal\n");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id, 0x1000u);
    EXPECT_EQ(list[1].id, 0x1010u);
    EXPECT_EQ(list[1].bits, 4);
    // The entry is the second in the list but stands on the third line of the text, because the
    // comment line is counted too.
    EXPECT_EQ(list[1].line, 3);
    // In turn: a field missing, letters after the digits, no digits at all, a field too many, and
    // an id above 4294967295, the largest that 32 bits hold.
    for (const char* bad : {"0x1000 a.bmp 1 2\n", "0x10zz a.bmp 1 2 8\n", "x a.bmp 1 2 8\n",
                            "0x1000 a.bmp 1 2 8 9\n", "99999999999 a.bmp 1 2 8\n"}) {
        SCOPED_TRACE(bad);
        try {
            read(std::string("\n") + bad);
            // Reached only if nothing was thrown. It records the failure without leaving the loop,
            // so the remaining texts are still tried.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(path.string() + ":2: "), std::string::npos)
                << e.what();
        }
    }
    std::filesystem::remove(path);
}

TEST(Resources, EveryListedBitmapIsInTheModule) {
    const auto module = loadFreshModule();
    const std::vector<ListedBitmap> list = readBitmapList(BITMAP_LIST_PATH);
    // The fixed count notices a list that lost or gained an entry; the loop below could not, since
    // it checks only what the list still holds.
    ASSERT_EQ(list.size(), 10u);
    for (const ListedBitmap& l : list) {
        SCOPED_TRACE(l.file);
        const Bitmap b = decodeBitmap(module->resource(l.id), l.id);
        EXPECT_EQ(b.width, l.width);
        EXPECT_EQ(b.height, l.height);
    }
    // An id that is not in the list gives empty data instead of an error.
    EXPECT_TRUE(module->resource(0x1001).empty());
}

TEST(Resources, ElementsGetTheirBitmapsAtInstall) {
    PanelFixture f;
    for (const char* name : {"DMK", "DGMK", "DGMK_SoglKey", "VykKorrLamp"}) {
        for (const ElementHeader* e : treeElements(f.gauge(name)->elementList[0])) {
            const Panel::ElementImages* images = f.panel.images(e);
            // A string element has no bitmap, so the panel must hold no images for it at all,
            // rather than an empty one.
            if (e->bitmapId == kNoBitmap) {
                EXPECT_EQ(images, nullptr);
                continue;
            }
            ASSERT_NE(images, nullptr) << name;
            // Only sprites carry a mask, and each sprite has to have one.
            EXPECT_EQ(images->mask.has_value(), e->kind == ElementKind::Sprite) << name;
        }
    }
    const auto& card = *f.panel.images(findElement(f.dmk(), ElementKind::Sprite));
    EXPECT_EQ(card.image.width, 256);
    // The card shows only inside a disc 255 across at the dial's centre.
    EXPECT_EQ(card.mask->at(150, 150), 0x010101u);
    // A disc 255 across has a radius of 127.5. The point 127 above the centre, at y = 23, is
    // therefore inside, and the one 129 above, at y = 21, is outside, where the mask is 0.
    EXPECT_EQ(card.mask->at(150, 150 - 127), 0x010101u);
    EXPECT_EQ(card.mask->at(150, 150 - 129), 0u);
    // The two faces differ in height, so mixing up the two dials' bitmaps would show here.
    EXPECT_EQ(f.panel.images(f.dmk()->elementList[0])->image.height, 350);
    EXPECT_EQ(f.panel.images(f.dgmk()->elementList[0])->image.height, 300);
}

// Builds a palette bitmap: a 14-byte file header, a 40-byte info header, the palette and then the
// rows, which the caller pads to 4 bytes. With colours at 0 the palette is full and the header's
// count stays 0, which the format reads as full. At 4 bits the pixels start at 14 + 40 + 16 * 4 =
// 118; at 8 bits with 11 colours, at 98.
std::vector<uint8_t> bitmapFile(int width, int height, int bits, const std::vector<uint8_t>& rows,
                                int colours = 0) {
    const uint32_t paletteColours = colours ? uint32_t(colours) : 1u << bits;
    const uint32_t offset = 14 + 40 + paletteColours * 4;
    std::vector<uint8_t> f(offset);
    // Bitmap headers are little-endian, so the lowest byte goes first, whatever the byte order of
    // the machine running the test.
    auto put32 = [&f](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) f[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, offset + uint32_t(rows.size()));
    put32(10, offset);
    put32(14, 40);
    put32(18, uint32_t(width));
    // A negative height wraps to its two's complement form, which is how the format marks rows
    // stored from the top.
    put32(22, uint32_t(height));
    f[26] = 1;
    f[28] = uint8_t(bits);
    put32(46, uint32_t(colours));
    // Entry i gets blue i, green 2i and red 3i, so that swapped channels or a wrong index change
    // the colour. The entry's fourth byte stays 0.
    for (uint32_t i = 0; i < paletteColours; ++i) {
        f[54 + i * 4] = uint8_t(i);          // blue
        f[54 + i * 4 + 1] = uint8_t(i * 2);  // green
        f[54 + i * 4 + 2] = uint8_t(i * 3);  // red
    }
    f.insert(f.end(), rows.begin(), rows.end());
    return f;
}

// The colour a decoded pixel should have for a palette index, matching the palette bitmapFile
// writes: index 3 gives 0x090603. It holds up to index 85, where red reaches 255; beyond that the
// palette's bytes wrap and this sum does not.
uint32_t colour(uint32_t index) { return (index * 3) << 16 | (index * 2) << 8 | index; }

TEST(BitmapDecoding, ReadsFourBitRowsBottomUpAndEightBitTopDown) {
    // 3 x 2 at 4 bits: rows padded to 4 bytes, stored bottom row first, high nibble first.
    const Bitmap b4 = decodeBitmap(bitmapFile(3, 2, 4, {0x45, 0x60, 0, 0, 0x12, 0x30, 0, 0}), 1);
    // The first stored row, 0x45 0x60, holds pixels 4, 5 and 6 and comes out second, since decoded
    // pixels run from the top row down. The last nibble of 0x60 is padding and must not appear as
    // a pixel.
    EXPECT_EQ(b4.pixels, (std::vector<uint32_t>{colour(1), colour(2), colour(3), colour(4),
                                                colour(5), colour(6)}));
    // Negative height: top row first.
    const Bitmap b8 = decodeBitmap(bitmapFile(2, -2, 8, {7, 8, 0, 0, 9, 10, 0, 0}), 1);
    EXPECT_EQ(b8.pixels, (std::vector<uint32_t>{colour(7), colour(8), colour(9), colour(10)}));
}

// A true-colour bitmap file, 2 x 1, bottom-up: 24 bits, 32 bits with a fourth byte, or
// 32 bits with colour masks after a 40-byte header or inside a 108-byte one.
std::vector<uint8_t> trueColourFile(int bits, uint32_t compression, uint32_t infoSize,
                                    const std::vector<uint32_t>& masks,
                                    const std::vector<uint8_t>& row) {
    // Only a 40-byte header is followed by separate masks: three of them take 12 bytes, so the
    // pixels start at 66. A 108-byte header has room for the masks inside it, and the pixels start
    // at 122.
    const uint32_t afterHeader = infoSize == 40 ? uint32_t(masks.size()) * 4 : 0;
    const uint32_t offset = 14 + infoSize + afterHeader;
    std::vector<uint8_t> f(offset);
    auto put32 = [&f](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) f[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, offset + uint32_t(row.size()));
    put32(10, offset);
    put32(14, infoSize);
    put32(18, 2);
    put32(22, 1);
    f[26] = 1;
    f[28] = uint8_t(bits);
    put32(30, compression);
    // Offset 54 is right for both headers. It is the first byte after a 40-byte one, and also
    // where the 108-byte one keeps its own masks.
    for (size_t i = 0; i < masks.size(); ++i) put32(54 + 4 * i, masks[i]);
    f.insert(f.end(), row.begin(), row.end());
    return f;
}

// A panel's background of 24 or 32 bits: its colours read, a 32-bit one's fourth byte
// (alpha, or nothing) passed over, as the panel system passes it over.
TEST(BitmapDecoding, PanelBitmapsOf24And32BitsGiveTheirColoursAlphaPassedOver) {
    // Three different channel values make any swap visible. Stored blue first, the first pixel is
    // the bytes 0x99, 0x66, 0x33; only the case whose masks put red lowest stores them the other
    // way round.
    const std::vector<uint32_t> twoPixels = {0x336699, 0x000000};
    // At 24 bits the two pixels take 6 bytes and the row is padded to 8. The 32-bit cases vary the
    // fourth byte between 0, 0x40, 0x80 and 0xFF, and the expected colours stay the same.
    const struct {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"24 bits", trueColourFile(24, 0, 40, {}, {0x99, 0x66, 0x33, 0, 0, 0, 0, 0})},
        {"32 bits, alpha", trueColourFile(32, 0, 40, {}, {0x99, 0x66, 0x33, 0x80, 0, 0, 0, 0xFF})},
        {"32 bits, no alpha", trueColourFile(32, 0, 40, {}, {0x99, 0x66, 0x33, 0, 0, 0, 0, 0})},
        {"32 bits, masks after the header",
         trueColourFile(32, 3, 40, {0xFF0000, 0xFF00, 0xFF}, {0x99, 0x66, 0x33, 0x40, 0, 0, 0, 0})},
        {"32 bits, masks in a V4 header, red lowest",
         trueColourFile(32, 3, 108, {0xFF, 0xFF00, 0xFF0000, 0xFF000000},
                        {0x33, 0x66, 0x99, 0xFF, 0, 0, 0, 0xFF})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bitmap b = decodePanelBitmap(c.file, "back.bmp");
        EXPECT_EQ(b.width, 2);
        EXPECT_EQ(b.height, 1);
        EXPECT_EQ(b.pixels, twoPixels);
    }
    // 0xF0F has a gap between its set bits, so it is not a single run. The last case has 7 bytes
    // where two 32-bit pixels need 8.
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        const char* error;
    } bad[] = {
        {"masks of scattered bits", trueColourFile(32, 3, 40, {0xFF0000, 0xFF00, 0xF0F}, std::vector<uint8_t>(8)),
         "back.bmp: colour masks not one run of bits each within the pixel"},
        {"24 bits with masks", trueColourFile(24, 3, 40, {0xFF0000, 0xFF00, 0xFF}, std::vector<uint8_t>(8)),
         "back.bmp: compression 3 at 24 bits per pixel (uncompressed, colour masks at 16 or 32 "
         "bits, RLE8 or RLE4 expected)"},
        {"32 bits cut short", trueColourFile(32, 0, 40, {}, std::vector<uint8_t>(7)),
         "back.bmp: truncated pixel data"},
    };
    for (const auto& c : bad) {
        try {
            decodePanelBitmap(c.file, "back.bmp");
            ADD_FAILURE() << c.what << " accepted";
        } catch (const InputError& e) {
            // The text is compared in full and begins with the name passed in, which is how a
            // panel's author learns which file to look at. The same data decoded by id reports the
            // id instead.
            EXPECT_STREQ(e.what(), c.error) << c.what;
        }
    }
    // A module's own bitmaps are read alike.
    EXPECT_EQ(decodeBitmap(cases[1].file, 0x1000).pixels, twoPixels);
}

// A bitmap file as a resource compiler keeps one: `bits` per pixel, `compression`
// (0, 1 RLE8, 2 RLE4, 3 colour masks), the masks after a 40-byte header or inside a
// 108-byte one, a palette, and the pixel data as given (rows padded by the caller).
std::vector<uint8_t> anyBitmapFile(int width, int height, int bits, uint32_t compression,
                                   const std::vector<uint32_t>& palette,
                                   const std::vector<uint8_t>& pixels,
                                   const std::vector<uint32_t>& masks = {}, uint32_t infoSize = 40) {
    // The parts follow one another as headers, masks, palette, pixels. Six colours at 8 bits put
    // the pixels at 54 + 24 = 78; 16 bits with three masks and no palette put them at 66.
    const uint32_t afterHeader = infoSize == 40 ? uint32_t(masks.size()) * 4 : 0;
    const uint32_t offset = 14 + infoSize + afterHeader + uint32_t(palette.size()) * 4;
    std::vector<uint8_t> f(offset);
    auto put32 = [&f](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) f[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, offset + uint32_t(pixels.size()));
    put32(10, offset);
    put32(14, infoSize);
    put32(18, uint32_t(width));
    put32(22, uint32_t(height));
    f[26] = 1;
    f[28] = uint8_t(bits);
    put32(30, compression);
    // The number of palette entries is declared here, so a short palette is allowed: six colours
    // do for 8 bits. Without a palette the field is 0.
    put32(46, uint32_t(palette.size()));
    for (size_t i = 0; i < masks.size(); ++i) put32(54 + 4 * i, masks[i]);
    // A colour written as 0xRRGGBB in little-endian order gives the bytes blue, green, red and 0,
    // which is the layout of a palette entry.
    for (size_t i = 0; i < palette.size(); ++i) put32(14 + infoSize + afterHeader + 4 * i, palette[i]);
    f.insert(f.end(), pixels.begin(), pixels.end());
    return f;
}

// The same with the OS/2 core header of 12 bytes: 16-bit sizes, 3-byte palette entries.
std::vector<uint8_t> coreBitmapFile(int width, int height, int bits, const std::vector<uint32_t>& palette,
                                    const std::vector<uint8_t>& pixels) {
    // Palette entries take 3 bytes here, so 16 colours put the pixels at 14 + 12 + 48 = 74.
    const uint32_t offset = 14 + 12 + uint32_t(palette.size()) * 3;
    std::vector<uint8_t> f(offset);
    // Takes the number of bytes to write, because this form mixes 4-byte, 2-byte and 3-byte
    // fields.
    auto put = [&f](size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) f[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put(2, offset + uint32_t(pixels.size()), 4);
    put(10, offset, 4);
    put(14, 12, 4);
    put(18, uint32_t(width), 2);
    put(20, uint32_t(height), 2);
    put(22, 1, 2);
    put(24, uint32_t(bits), 2);
    for (size_t i = 0; i < palette.size(); ++i) put(26 + 3 * i, palette[i], 3);
    f.insert(f.end(), pixels.begin(), pixels.end());
    return f;
}

// Red, green, blue over white, black, magenta: 3 x 2, as every form below stores it.
constexpr uint32_t kR = 0xFF0000, kG = 0x00FF00, kB = 0x0000FF, kW = 0xFFFFFF, kK = 0, kM = 0xFF00FF;
// The order is that of the picture, so a pixel's index is also its place: 0, 1, 2 are the top row
// and 3, 4, 5 the bottom one. In the palette forms below, a bottom row therefore reads 3, 4, 5.
const std::vector<uint32_t> kSixColours = {kR, kG, kB, kW, kK, kM};

TEST(BitmapDecoding, EveryDepthAndFormOfAWindowsBitmapGivesItsPicture) {
    // In the RLE8 data 1,3 is one pixel of index 3; 0,2,1,0 moves one to the right; 1,5 is one
    // pixel of index 5; and 0,0 ends the row. The pixel jumped over has to come out black and not
    // as palette entry 0, which is red. Then 0,3 announces three plain indices, padded to an even
    // count, and 0,1 ends the picture.
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        std::vector<uint32_t> picture;  // top row first
    } cases[] = {
        // Bits from the high end of each byte; the bottom row first.
        {"1 bit", anyBitmapFile(3, 2, 1, 0, {kK, kW}, {0b0100'0000, 0, 0, 0, 0b1010'0000, 0, 0, 0}),
         {kW, kK, kW, kK, kW, kK}},
        {"4 bits, top down", anyBitmapFile(3, -2, 4, 0, kSixColours, {0x01, 0x20, 0, 0, 0x34, 0x50, 0, 0}),
         kSixColours},
        {"8 bits", anyBitmapFile(3, 2, 8, 0, kSixColours, {3, 4, 5, 0, 0, 1, 2, 0}), kSixColours},
        {"4 bits, OS/2 core header", [] {
             std::vector<uint32_t> sixteen = kSixColours;
             // A core header has no field for the number of colours, so at 4 bits a reader expects
             // all 16 entries. The ten added ones are black and no pixel uses them.
             sixteen.resize(16);
             return coreBitmapFile(3, 2, 4, sixteen, {0x34, 0x50, 0, 0, 0x01, 0x20, 0, 0});
         }(),
         kSixColours},
        // RLE8: a run of one, a move right over black, a run; then three as they are.
        {"8 bits, RLE8", anyBitmapFile(3, 2, 8, 1, kSixColours,
                                       {1, 3, 0, 2, 1, 0, 1, 5, 0, 0, 0, 3, 0, 1, 2, 0, 0, 1}),
         kSixColours},
        // RLE4: three as they are; then a run alternating two, a run of one.
        {"4 bits, RLE4", anyBitmapFile(3, 2, 4, 2, kSixColours, {0, 3, 0x34, 0x50, 0, 0, 2, 0x01, 1, 0x20, 0, 1}),
         kSixColours},
        // 16 bits: 5 each of red, green and blue unless masks say 5, 6 and 5.
        {"16 bits", anyBitmapFile(3, 2, 16, 0, {}, {0xFF, 0x7F, 0, 0, 0x1F, 0x7C, 0, 0,
                                                    0x00, 0x7C, 0xE0, 0x03, 0x1F, 0, 0, 0}),
         kSixColours},
        {"16 bits, masks 5-6-5", anyBitmapFile(3, 2, 16, 3, {}, {0xFF, 0xFF, 0, 0, 0x1F, 0xF8, 0, 0,
                                                                  0x00, 0xF8, 0xE0, 0x07, 0x1F, 0, 0, 0},
                                               {0xF800, 0x07E0, 0x001F}),
         kSixColours},
        {"24 bits, OS/2 core header", coreBitmapFile(3, 2, 24, {}, {0xFF, 0xFF, 0xFF, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0,
                                                                     0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0}),
         kSixColours},
        {"24 bits, top down", anyBitmapFile(3, -2, 24, 0, {}, {0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0,
                                                               0xFF, 0xFF, 0xFF, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0}),
         kSixColours},
        {"32 bits", anyBitmapFile(3, 2, 32, 0, {}, {0xFF, 0xFF, 0xFF, 0x80, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0,
                                                    0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF}),
         kSixColours},
        {"32 bits, masks in a V4 header", anyBitmapFile(3, 2, 32, 3, {},
                                                        {0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0,
                                                         0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0},
                                                        {0xFF, 0xFF00, 0xFF0000, 0xFF000000}, 108),
         kSixColours},
    };
    // Each form goes through three ways in: by resource id, by panel file name, and as a resource
    // without its file header. All must give the same picture. At 16 bits that includes widening,
    // since a full 5-bit channel of 31 has to become 255.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bitmap b = decodeBitmap(c.file, 0x1020);
        EXPECT_EQ(b.width, 3);
        EXPECT_EQ(b.height, 2);
        EXPECT_EQ(b.pixels, c.picture);
        EXPECT_EQ(decodePanelBitmap(c.file, "back.bmp").pixels, c.picture);
        // As a resource holds it: without its file header.
        const std::vector<uint8_t> dib(c.file.begin() + 14, c.file.end());
        EXPECT_EQ(decodeBitmap(bitmapFileFromDib(dib), 0x1020).pixels, c.picture);
    }
}

// One damaged file and the exact message it must produce. what only names the case in the test's
// output.
struct Malformed {
    const char* what;
    std::vector<uint8_t> file;
    const char* error;
};

TEST(BitmapDecoding, MalformedDataIsAnErrorNamingTheId) {
    // Each damaged variant that starts from this file changes a single property, so the error can
    // come only from that. It has a full palette of 256 entries, which puts its 8 bytes of pixels
    // at 1078.
    std::vector<uint8_t> good = bitmapFile(2, 2, 8, {1, 2, 0, 0, 3, 4, 0, 0});
    auto with = [&good](size_t at, uint8_t v) {
        std::vector<uint8_t> f = good;
        f[at] = v;
        return f;
    };
    // Writes a whole 32-bit field, low byte first. at() throws if the offset is outside the file,
    // so a mistyped offset does not pass unnoticed.
    auto with32 = [&good](size_t at, uint32_t v) {
        std::vector<uint8_t> f = good;
        for (size_t i = 0; i < 4; ++i) f.at(at + i) = uint8_t(v >> (8 * i));
        return f;
    };
    // The offsets are header fields: 10 is where the pixels start, 14 the info header's size, 18
    // the width, 28 the bits per pixel and 30 the compression. In the last case index 9 is looked
    // up in a palette of 4.
    const std::vector<Malformed> cases = {
        {"empty", {}, "bitmap 0x1020: not a bitmap file"},
        // Sums of these with the header sizes wrap in a 32-bit size_t.
        {"info header of 4 GB", with32(14, 0xFFFFFFF0u), "bitmap 0x1020: truncated palette"},
        {"pixels 4 GB in", with32(10, 0xFFFFFFF8u), "bitmap 0x1020: truncated pixel data"},
        {"not BM", with(0, 'X'), "bitmap 0x1020: not a bitmap file"},
        {"2 bits", with(28, 2), "bitmap 0x1020: 2 bits per pixel (1, 4, 8, 16, 24 or 32 expected)"},
        {"JPEG", with(30, 4),
         "bitmap 0x1020: compression 4 at 8 bits per pixel (uncompressed, colour masks at 16 or "
         "32 bits, RLE8 or RLE4 expected)"},
        {"RLE4 at 8 bits", with(30, 2),
         "bitmap 0x1020: compression 2 at 8 bits per pixel (uncompressed, colour masks at 16 or "
         "32 bits, RLE8 or RLE4 expected)"},
        {"RLE8 from the top", [&] {
             std::vector<uint8_t> f = with(30, 1);
             // Sets the height to -2, which asks for rows from the top. Run-length data has no
             // such form, so the decoder must refuse it before reading any pixels.
             for (size_t i = 0; i < 4; ++i) f[22 + i] = uint8_t(uint32_t(-2) >> (8 * i));
             return f;
         }(),
         "bitmap 0x1020: run-length data from the top row (bottom up expected)"},
        {"RLE8 cut in an absolute run", [] {
             // The bytes 0, 2 announce two plain pixels, but only one byte follows, so the data
             // ends inside the run.
             std::vector<uint8_t> f = bitmapFile(2, 2, 8, {0, 2, 1});
             f[30] = 1;
             return f;
         }(),
         "bitmap 0x1020: truncated run-length data"},
        {"no width", with(18, 0), "bitmap 0x1020: impossible size 0 x 2"},
        {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 3),
         "bitmap 0x1020: truncated pixel data"},
        {"pixel past the palette", bitmapFile(1, 1, 8, {9, 0, 0, 0}, 4),
         "bitmap 0x1020: pixel outside the palette"},
    };
    for (const Malformed& c : cases) {
        try {
            decodeBitmap(c.file, 0x1020);
            ADD_FAILURE() << c.what << " accepted";
        } catch (const ModuleError& e) {
            // The full text is compared, so a file rejected for another reason than the intended
            // one fails as well.
            EXPECT_STREQ(e.what(), c.error) << c.what;
        }
    }
}

// A Windows bitmap resource is the file less its 14-byte header; the host puts the
// header back, with the pixels after the palette the info header declares.
TEST(BitmapDecoding, APackedDibGetsItsFileHeaderBack) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
        {"4 bits, full palette", bitmapFile(3, 2, 4, {0x45, 0x60, 0, 0, 0x12, 0x30, 0, 0})},
        {"8 bits, 11 colours used", bitmapFile(2, -2, 8, {7, 8, 0, 0, 9, 10, 0, 0}, 11)},
    };
    // The module's own bitmap files go through the same round trip. They are looked up beside the
    // list, so the test does not depend on the directory it is run from.
    for (const ListedBitmap& l : readBitmapList(BITMAP_LIST_PATH)) {
        std::ifstream in(std::filesystem::path(BITMAP_LIST_PATH).parent_path() / l.file,
                         std::ios::binary);
        files.emplace_back(l.file, std::vector<uint8_t>{std::istreambuf_iterator<char>(in), {}});
    }
    for (const auto& [what, file] : files) {
        SCOPED_TRACE(what);
        // Both headers together take 54 bytes. Checking this first keeps begin() + 14 within the
        // file, so an image that could not be opened fails here instead of being read out of
        // range.
        ASSERT_GT(file.size(), 54u);
        const std::vector<uint8_t> dib(file.begin() + 14, file.end());
        // The whole file must come back byte for byte, including the total size and the pixel
        // offset in the header. With 11 colours that offset is 98, so a rebuilt header that
        // assumed a full palette of 256 would differ.
        EXPECT_EQ(bitmapFileFromDib(dib), file);
    }
    // Too short for an info header: wrapped, and rejected when decoded.
    const std::vector<uint8_t> stub = bitmapFileFromDib(std::vector<uint8_t>{40, 0, 0});
    // The 14 bytes of file header and the 3 given: wrapping does not check its input and leaves
    // the refusal to the decoder.
    EXPECT_EQ(stub.size(), 17u);
    EXPECT_THROW(decodeBitmap(stub, 0x1000), ModuleError);
}

// A module whose resource section is replaced by `section` (or removed when empty).
std::unique_ptr<GaugeModule> moduleWithResources(const std::vector<uint8_t>& section) {
    // The change is made on a copy of the module's file, inside the callback that receives the
    // copy's path, so the module the other tests load keeps its resources.
    return loadModuleCopy([&section](const std::filesystem::path& copy) {
        std::string command;
        if (section.empty()) {
            command = "objcopy --remove-section .gauge_resources " + copy.string();
        } else {
            // objcopy takes the new section from a file, so the bytes are written beside the copy
            // first. The stream is a temporary and is closed before the command runs; the command
            // removes the file again once objcopy has succeeded.
            const std::string blob = copy.string() + ".section";
            std::ofstream(blob, std::ios::binary)
                .write(reinterpret_cast<const char*>(section.data()), std::streamsize(section.size()));
            command = "objcopy --update-section .gauge_resources=" + blob + " " + copy.string() +
                      " && rm " + blob;
        }
        // ASSERT_EQ needs a function returning void, which this lambda is. A failure leaves only
        // the lambda and not the test that asked for the module.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    });
}

TEST(Resources, MissingOrMalformedBitmapStopsThePanelNamingTheId) {
    {
        const auto module = moduleWithResources({});
        try {
            // Bitmaps are fetched while the panel is constructed, so the exception comes from this
            // line. DMK's face, 0x1000, is the first one asked for, which is why the message names
            // it.
            Panel panel(*module);
            // FAIL records the failure and returns from the test. It does not throw, so the
            // handler below cannot mistake it for the expected error.
            FAIL() << "a module without bitmaps was installed";
        } catch (const ModuleError& e) {
            // Only a part of the message is looked for, so the text around it may change. The
            // gauge and the bitmap's id have to be in it.
            EXPECT_NE(std::string(e.what()).find("gauge DMK: bitmap 0x1000: not among the module's "
                                                 "resources"),
                      std::string::npos)
                << e.what();
        }
        // A constructor that throws runs no destructor for its own object, so the entry has to be
        // null again by other means. Left set, it would have the module go on using a panel that
        // never came to exist.
        EXPECT_EQ(module->importTable()[0].table, nullptr) << "the panel let go of the module";
    }
    // One resource, id 0x1000, whose data is no bitmap.
    const std::vector<uint8_t> section = {'G', 'R', 'S', 'C', 1, 0, 0, 0, 0x00, 0x10, 0, 0,
                                          20,  0,   0,   0,   4, 0, 0, 0, 'J',  'U',  'N', 'K'};
    // Here the id is found among the resources, so the lookup succeeds and the error has to come
    // from decoding the data. The message differs accordingly, but still names the gauge and the
    // id.
    const auto module = moduleWithResources(section);
    try {
        Panel panel(*module);
        FAIL() << "a malformed bitmap was installed";
    } catch (const ModuleError& e) {
        EXPECT_NE(std::string(e.what()).find("gauge DMK: bitmap 0x1000: not a bitmap file"),
                  std::string::npos)
            << e.what();
    }
}

}  // namespace
