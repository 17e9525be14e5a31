// The string elements of the tests' string_styles module, painted from its exported
// tables after one update: what each style's flags, fonts, colours, charset and
// length make of the text its callback wrote.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/loader/gauge_module.h"
#include "host/paint/gauge_painting.h"
#include "host/paint/string_text.h"
#include "host/panel/panel.h"

namespace {

using Lines = std::vector<std::vector<TextRun>>;

// Builds one expected run; rgb is 0xRRGGBB, so 0xFFDC00 has red 0xFF, green 0xDC and no blue.
TextRun run(const char* text, uint32_t rgb, bool underline = false) { return {text, {rgb}, underline}; }

// GoogleTest builds a new fixture for each test. The members are set up in the order they stand:
// the module is loaded, the panel takes it, and the gauge is looked up last. They go in reverse,
// so the panel ends while its module is still there; keep this order.
struct StringStyles : testing::Test {
    GaugeModule module{STRING_STYLES_PATH};
    Panel panel{module};
    GaugeHeader* gauge = module.findGauge("Strings");

    // The assertion stands here and not in a constructor because a fatal failure in SetUp skips
    // the test body, so no test paints a null gauge. The update comes before any painting, as it
    // has the callbacks write their text.
    void SetUp() override {
        ASSERT_NE(gauge, nullptr);
        panel.update();
    }
    // Paints the gauge anew on each call and keeps only the text boxes, in the order they were
    // painted. The tests pick strings by their place in this list, so a string added to the module
    // in the middle shifts their indices. No update is run here, so a test can change a record and
    // paint it again.
    std::vector<TextBoxOp> boxes(Lighting lighting = Lighting::Day) const {
        std::vector<TextBoxOp> out;
        for (const DrawOp& op : paintGauge(panel, gauge, lighting).ops) {
            if (const auto* box = std::get_if<TextBoxOp>(&op)) out.push_back(*box);
        }
        return out;
    }
};

const std::vector<std::string> kDefaultFallback = {"Arial", "Liberation Sans"};

TEST_F(StringStyles, EachStyleGivesItsLinesFontAndPlace) {
    // Rows stand in painting order, as they are matched by index alone. Each row gives either a
    // line height or an em size and leaves the other 0: 24 and 0 for most, 0 and 16 for the em
    // height. fitChars is 0 for that row and for the one of several lines.
    const struct {
        const char* what;
        Lines lines;
        Align across, down;
        Font font;
        double lineHeight, emSize;
        int fitChars;
    } cases[] = {
        {"centred both ways, single line", {{run("HDG 275", 0xFFDC00)}}, Align::Centre, Align::Centre,
         {"Courier New", 700, {"Liberation Mono"}, kDefaultFallback}, 24, 0, 8},
        {"left and top", {{run("Left top", 0x000000)}}, Align::Start, Align::Start,
         {"Arial", 400, {"Liberation Sans"}, kDefaultFallback}, 24, 0, 12},
        {"right and bottom", {{run("Right bottom", 0xFAFAFA)}}, Align::End, Align::End,
         {"Times New Roman", 400, {"Liberation Serif"}, kDefaultFallback}, 24, 0, 12},
        {"a font under its own name, an em height", {{run("Serif em 16", 0x003C00)}}, Align::Centre,
         Align::Start, {"Liberation Serif", 700, {}, kDefaultFallback}, 0, 16, 0},
        {"a font no machine has", {{run("No such font", 0xFFFFFF)}}, Align::Start, Align::Centre,
         {"Quartz", 400, {}, kDefaultFallback}, 24, 0, 12},
        {"the Cyrillic code page", {{run("\u041A\u0443\u0440\u0441 90", 0xFFFFFF)}}, Align::Centre,
         Align::Centre, {"Arial", 400, {"Liberation Sans"}, kDefaultFallback}, 24, 0, 8},
        {"its whole buffer written: its length shown", {{run("ABCD", 0x000000)}}, Align::Centre,
         Align::Centre, {"Courier New", 400, {"Liberation Mono"}, kDefaultFallback}, 24, 0, 4},
        {"a selection in the highlight colour",
         {{run("1", 0xC8C8C8), run("23", 0xFF3C3C), run(".45", 0xC8C8C8)}}, Align::Centre, Align::Centre,
         {"Courier New", 700, {"Liberation Mono"}, kDefaultFallback}, 24, 0, 6},
        {"the user colour", {{run("User colour", 0x3CFF3C)}}, Align::Centre, Align::Centre,
         {"Arial", 700, {"Liberation Sans"}, kDefaultFallback}, 24, 0, 12},
        {"transparent", {{run("On the plate", 0xFFFFFF)}}, Align::Centre, Align::Centre,
         {"Arial", 700, {"Liberation Sans"}, kDefaultFallback}, 24, 0, 12},
        {"a prefix underlined, && one &", {{run("F", 0, true), run("ile & Save", 0)}}, Align::Centre,
         Align::Centre, {"Arial", 400, {"Liberation Sans"}, kDefaultFallback}, 24, 0, 16},
        {"no prefix", {{run("R&D", 0)}}, Align::Centre, Align::Centre,
         {"Arial", 400, {"Liberation Sans"}, kDefaultFallback}, 24, 0, 8},
        {"several lines: from the top, not centred down",
         {{run("Line one", 0)}, {run("Line two", 0)}, {run("three", 0)}}, Align::Centre, Align::Start,
         {"Arial", 400, {"Liberation Sans"}, kDefaultFallback}, 20, 0, 0},
        {"no name, no weight", {{run("No name", 0)}}, Align::Centre, Align::Centre,
         {"Arial", 400, {"Liberation Sans"}, kDefaultFallback}, 24, 0, 8},
        {"a colour asked for through the panel, over the user colour", {{run("Asked colour", 0x0080FF)}},
         Align::Centre, Align::Centre, {"Arial", 700, {"Liberation Sans"}, kDefaultFallback}, 24, 0, 12},
    };
    const std::vector<TextBoxOp> drawn = boxes();
    // Fatal, because the loop below indexes the table by the drawn boxes and the checks after it
    // read boxes 8 and 9; a different count would run past an end.
    ASSERT_EQ(drawn.size(), std::size(cases));
    for (size_t i = 0; i < drawn.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        EXPECT_EQ(drawn[i].lines, c.lines);
        EXPECT_EQ(drawn[i].across, c.across);
        EXPECT_EQ(drawn[i].down, c.down);
        EXPECT_EQ(drawn[i].font, c.font);
        EXPECT_EQ(drawn[i].lineHeight, c.lineHeight);
        EXPECT_EQ(drawn[i].emSize, c.emSize);
        EXPECT_EQ(drawn[i].fitChars, c.fitChars);
    }
    // Box 9 is the row "transparent" and box 8 "the user colour"; moving rows in the table means
    // changing these numbers too.
    EXPECT_EQ(drawn[9].background.alpha, 0) << "black left out on a transparent string";
    EXPECT_EQ(drawn[8].background, (Colour{0x282828})) << "others paint their box";
}

// By night the bright string keeps its colours; the night-lit one takes the lamps'
// light; the others darken.
TEST_F(StringStyles, NightLightsEachStringAsItsFlagsSay) {
    // Both paintings follow the same single update, so only the lighting can make them differ.
    const std::vector<TextBoxOp> day = boxes(), night = boxes(Lighting::Night);
    ASSERT_EQ(night.size(), day.size());
    EXPECT_EQ(night[0].lines, day[0].lines);
    EXPECT_EQ(night[0].background, day[0].background);
    // The shift binds tighter than the mask: 0x3CFF3C >> 8 is 0x3CFF, and the low byte kept is
    // 0xFF.
    auto green = [](const Colour& c) { return c.rgb >> 8 & 0xFF; };
    // White and light grey, darkened to the ambient light's few tenths.
    EXPECT_LT(green(night[9].lines[0][0].colour), 0x60u);
    // String 1's text is black, which cannot get darker, so its background is compared instead.
    EXPECT_LT(green(night[1].background), 0x60u);
    // The user colour's full green, lit by the lamps too.
    EXPECT_GT(green(night[8].lines[0][0].colour), 3 * green(night[9].lines[0][0].colour));
}

// A gauge that writes more than the string's length, or rewrites the length, shows
// no byte past it.
TEST_F(StringStyles, NoTextPastTheLength) {
    // Child 6 of the plate is the string that boxes()[6] shows, the row "ABCD" of the table above.
    // The cast checks nothing itself; the length of 4 asserted next catches an index that has
    // shifted.
    ElementHeader* plate = gauge->elementList[0];
    auto* full = reinterpret_cast<StringElement*>(plate->children[6]);
    ASSERT_EQ(full->maxChars, 4);
    // Shortened after the update, so the buffer still holds "ABCD" and only the painting can cut
    // it to "AB".
    full->maxChars = 2;
    EXPECT_EQ(boxes()[6].lines, (Lines{{run("AB", 0)}}));
    // Puts the module's record back. The check above is not fatal, so this line is reached even
    // when it fails.
    full->maxChars = 4;
}

// The edges of line ends, prefixes and control characters, as DrawText takes them.
TEST(TextLines, LineEndsPrefixesAndControlCharacters) {
    // The selection from 0 to 0 is empty, so 0x222222 must appear in no row below.
    const TextColours colours{{0x111111}, {0x222222}, 0, 0};
    // "\r\n" is one line end, but "\n\r" is two, which leaves an empty line between a and b. In
    // "&&&x" the first two make one &, and the third underlines x, hence two runs. An empty string
    // still gives one line, without runs.
    const struct {
        const char* bytes;
        uint32_t flags;
        Lines lines;
    } cases[] = {
        {"a\rb", 0, {{run("a", 0x111111)}, {run("b", 0x111111)}}},
        {"a\r\n\r\nb", 0, {{run("a", 0x111111)}, {}, {run("b", 0x111111)}}},
        {"a\n\rb", 0, {{run("a", 0x111111)}, {}, {run("b", 0x111111)}}},
        {"a\r\nb", kTextSingleLine, {{run("ab", 0x111111)}}},
        {"end&", 0, {{run("end", 0x111111)}}},
        {"&&&x", 0, {{run("&", 0x111111), run("x", 0x111111, true)}}},
        {"&x", kTextHidePrefix, {{run("x", 0x111111)}}},
        {"&x", kTextNoPrefix, {{run("&x", 0x111111)}}},
        {"\tTab\x7F\x01", 0, {{run("Tab", 0x111111)}}},
        {"", kTextSingleLine, {{}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(textLines(c.bytes, CodePage::Cp1252, c.flags, colours), c.lines) << c.bytes;
    }
    // A selection counts the bytes as written, prefixes too.
    const TextColours selected{{0x111111}, {0x222222}, 1, 3};
    // The selection covers bytes 1 and 2, the & and the b. The & is not drawn itself, so only b
    // takes the second colour, and c, at byte 3, is already outside.
    EXPECT_EQ(textLines("a&bcd", CodePage::Cp1252, 0, selected),
              (Lines{{run("a", 0x111111), run("b", 0x222222, true), run("cd", 0x111111)}}));
}

// Charsets read through their Windows code pages.
TEST(CodePages, CharsetsNameTheirCodePages) {
    // Byte 0xC0 recurs under several charsets, giving a different letter for 1, 204, 238 and 186,
    // so a charset sent to the wrong page shows. A character of 0 stands for a byte its page
    // leaves undefined.
    const struct {
        uint8_t charset;
        unsigned char byte;
        char32_t character;
    } cases[] = {
        {0, 0x80, U'\u20AC'},   {1, 0xC0, U'\u00C0'},  {204, 0xC0, U'\u0410'}, {238, 0xC0, U'\u0154'},
        {161, 0xC1, U'\u0391'}, {162, 0xD0, U'\u011E'}, {177, 0xE0, U'\u05D0'}, {178, 0xC7, U'\u0627'},
        {186, 0xC0, U'\u0104'}, {163, 0xD2, U'\u0309'}, {222, 0xA1, U'\u0E01'}, {255, 0xC9, U'\u2554'},
        {128, 0xC0, U'\u00C0'},  // a double-byte charset: read as 1252
        {1, 0x81, 0},            // undefined in 1252
        {204, 0x41, U'A'},
    };
    for (const auto& c : cases) {
        // The casts in the message print numbers; both fields are character types and would
        // otherwise come out as raw characters.
        EXPECT_EQ(characterOf(c.byte, codePageOf(c.charset)), c.character)
            << "charset " << int(c.charset) << " byte " << int(c.byte);
    }
}

}  // namespace
