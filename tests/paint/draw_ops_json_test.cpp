// Drawings written as JSON, read back with a JSON library: every operation and
// number as the list holds it, strings escaped, and the bitmaps the operations name
// as bitmap files that decode to the same pixels.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "host/layout/panel_layout.h"
#include "host/loader/bitmap.h"
#include "host/paint/draw_ops_json.h"
#include "host/paint/gauge_painting.h"
#include "host/paint/panel_painting.h"
#include "support/flown_panel.h"

using nlohmann::json;

namespace {

// The order matches the six places of a "transform" array in the JSON, so index 3 is yy and index
// 4 is x0. The tests below index by these places.
std::vector<double> numbers(const Affine& a) { return {a.xx, a.yx, a.xy, a.yy, a.x0, a.y0}; }

// Takes six bits from each character and hands out a byte as soon as eight are waiting. "TQ=="
// gives 19 and 16, together 1232 in twelve bits; shifted right by the 4 left over that is 77, the
// letter M. The padding ends the loop and the spare bits are dropped.
std::vector<uint8_t> base64Decoded(const std::string& text) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<uint8_t> out;
    uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        if (c == '=') break;
        bits = bits << 6 | static_cast<uint32_t>(alphabet.find(c));
        count += 6;
        if (count >= 8) {
            count -= 8;
            // Bits already handed out stay above the waiting ones; the cast to a byte cuts them
            // off, so they need no clearing.
            out.push_back(static_cast<uint8_t>(bits >> count));
        }
    }
    return out;
}

Bitmap decodedUrl(const std::string& url) {
    const std::string prefix = "data:image/bmp;base64,";
    EXPECT_EQ(url.substr(0, prefix.size()), prefix);
    return decodePanelBitmap(base64Decoded(url.substr(prefix.size())), "the data URL");
}

struct DrawingJson : FlownPanel, testing::Test {
    // Both courses are other than zero so that both cards come out turned, which the operation
    // test counts on. The last short flight lets the modules update once more after the readout is
    // asked for.
    PanelDrawing flownPanel(Lighting lighting) {
        setCourse("DMK", 30);
        setCourse("DGMK", 20);
        fly(75, 40);
        showReadout("DMK");
        fly(75, 1);
        PanelLayout layout;
        layout.width = 700;
        layout.height = 400;
        // The DGMK's 300 by 300 picture goes into a 150 by 150 box, so its placing scales by 0.5
        // and shifts by 320 and 20. The null gauge has no drawing of its own; it brings the
        // outline and labels into the panel's operations, leaving two gauge drawings for three
        // placed gauges.
        layout.gauges = {{dmk(), "", "", 10, 20, 300, 350},
                         {dgmk(), "", "", 320, 20, 150, 150},
                         {nullptr, "other_maker", "Airspeed", 500, 10, 100, 80}};
        return paintPanel(panel, layout, lighting);
    }
};

// Each operation comes back in order with its kind, and every number as it was: a
// turned card's map and its mask, the light, the text, the placing.
TEST_F(DrawingJson, PanelReadsBackOperationByOperation) {
    const PanelDrawing drawing = flownPanel(Lighting::Night);
    const json j = json::parse(drawingJson(drawing));
    EXPECT_EQ(j["kind"], "panel");
    EXPECT_EQ(j["width"], 700);
    EXPECT_EQ(j["lighting"]["lighting"], "night");
    EXPECT_EQ(j["lighting"]["ambient"][2], drawing.lighting.ambient.blue);
    EXPECT_EQ(j["modules"], json(drawing.modules));
    // The sizes are asserted, not just expected: the loops below index the constant JSON by the
    // drawing's own counts, and reading past the end of a constant array is undefined.
    ASSERT_EQ(j["ops"].size(), drawing.ops.size());
    ASSERT_EQ(j["gauges"].size(), drawing.gauges.size());

    // Indexed by the variant index of DrawOp, so the names must stand in the order of its
    // alternatives. A new kind of operation needs its name at the same place here.
    const char* kinds[] = {"fill", "image", "textBox", "label", "rect", "placeGauge"};
    for (size_t i = 0; i < drawing.ops.size(); ++i) {
        EXPECT_EQ(j["ops"][i]["op"], kinds[drawing.ops[i].index()]) << "panel operation " << i;
        if (const auto* place = std::get_if<PlaceGaugeOp>(&drawing.ops[i])) {
            // The numbers are compared exactly, without a tolerance, so the JSON has to carry
            // enough digits for each double to parse back to the same value.
            EXPECT_EQ(j["ops"][i]["transform"].get<std::vector<double>>(), numbers(place->transform));
            EXPECT_EQ(j["ops"][i]["gauge"], place->gauge);
        }
    }
    // Counted because the checks on masks and text run only for operations that have them; without
    // the totals at the end, a drawing lacking both would pass.
    int turnedMasked = 0, textBoxes = 0;
    for (size_t g = 0; g < drawing.gauges.size(); ++g) {
        const GaugeDrawing& gauge = drawing.gauges[g];
        const json& jg = j["gauges"][g];
        EXPECT_EQ(jg["gauge"], gauge.gauge);
        EXPECT_EQ(jg["width"], gauge.width);
        ASSERT_EQ(jg["ops"].size(), gauge.ops.size());
        for (size_t i = 0; i < gauge.ops.size(); ++i) {
            const json& op = jg["ops"][i];
            EXPECT_EQ(op["op"], kinds[gauge.ops[i].index()]);
            if (const auto* image = std::get_if<ImageOp>(&gauge.ops[i])) {
                EXPECT_EQ(op["image"]["source"], "module");
                EXPECT_EQ(op["image"]["id"], image->image.id);
                EXPECT_EQ(op["transform"].get<std::vector<double>>(), numbers(image->transform));
                EXPECT_EQ(op["part"].get<std::vector<double>>(),
                          (std::vector<double>{image->part.x, image->part.y, image->part.width,
                                               image->part.height}));
                EXPECT_EQ(op["light"][0], image->light.red);
                EXPECT_EQ(op["transparentBlack"], image->transparentBlack);
                EXPECT_EQ(op["alpha"], image->alpha);
                EXPECT_EQ(op["nightLit"], image->nightLit);
                // An operation without a mask has no "mask" key at all, rather than a null one.
                EXPECT_EQ(op.contains("mask"), image->mask.has_value());
                // An upright card has 0 in xy and a turned one does not. The needle turns as well
                // but has no mask, so only the cards are counted.
                if (image->mask && image->transform.xy != 0) {
                    ++turnedMasked;
                    EXPECT_EQ(op["mask"]["image"]["id"], image->mask->image.id);
                    EXPECT_EQ(op["filter"], "bilinear");
                }
            }
            if (const auto* box = std::get_if<TextBoxOp>(&gauge.ops[i])) {
                ++textBoxes;
                ASSERT_EQ(box->lines.size(), 1u);
                ASSERT_EQ(box->lines[0].size(), 1u);
                EXPECT_EQ(op["lines"][0][0]["text"], box->lines[0][0].text);
                EXPECT_EQ(op["lines"][0][0]["colour"]["rgb"], "#d2d2d2");
                EXPECT_EQ(op["lineHeight"], box->lineHeight);
                EXPECT_EQ(op["font"]["family"], box->font.family);
                EXPECT_EQ(op["font"]["twins"], std::vector<std::string>{"Liberation Mono"});
                EXPECT_EQ(op["font"]["weight"], box->font.weight);
                EXPECT_EQ(op["across"], "centre");
                EXPECT_EQ(op["fitChars"], box->fitChars);
            }
        }
    }
    EXPECT_EQ(turnedMasked, 2);  // both cards
    EXPECT_EQ(textBoxes, 2);     // both readouts, shown since the knobs were turned
}

// The two-byte and three-byte characters are valid UTF-8 and must survive. FF can never occur in
// UTF-8, and C3 followed by a space is a character cut short, so each of the two becomes its own
// replacement character, EF BF BD. Left as they were, the parser would reject the whole text.
TEST_F(DrawingJson, StringsAreEscapedAndBytesNotUtf8Replaced) {
    GaugeDrawing drawing{"Odd \"gauge\"\\", 0, 10, 10, {}, {}};
    TextBoxOp box;
    box.lines = {{{"tab\tnew\nline \xC3\xA9 \xE2\x82\xAC bad \xFF\xC3 end", {}, false}}};
    box.font = {"Courier \"New\"", 700, {"Liberation\\Mono"}, {}};
    drawing.ops.push_back(box);
    LabelOp label;
    // JSON forbids raw control characters inside a string, so this one can be read back only if it
    // was written as an escape.
    label.text = "\x01";
    drawing.ops.push_back(label);
    const json j = json::parse(drawingJson(drawing));
    EXPECT_EQ(j["gauge"], "Odd \"gauge\"\\");
    EXPECT_EQ(j["ops"][0]["lines"][0][0]["text"],
              "tab\tnew\nline \xC3\xA9 \xE2\x82\xAC bad \xEF\xBF\xBD\xEF\xBF\xBD end");
    EXPECT_EQ(j["ops"][0]["font"]["family"], "Courier \"New\"");
    EXPECT_EQ(j["ops"][0]["font"]["twins"][0], "Liberation\\Mono");
    EXPECT_EQ(j["ops"][1]["text"], "\x01");
}

// No picture has such a map; a JSON reader must still read the rest.
TEST_F(DrawingJson, NumberNotFiniteIsNull) {
    GaugeDrawing drawing{"G", 0, 10, 10, {}, {}};
    ImageOp image;
    // JSON has no way to write infinity or NaN. Null keeps their places in the array, so yy is
    // still found at index 3.
    image.transform = {std::numeric_limits<double>::infinity(), 0, 0, 1, std::nan(""), 0};
    drawing.ops.push_back(image);
    const json j = json::parse(drawingJson(drawing));
    EXPECT_TRUE(j["ops"][0]["transform"][0].is_null());
    EXPECT_TRUE(j["ops"][0]["transform"][4].is_null());
    EXPECT_EQ(j["ops"][0]["transform"][3], 1);
}

// Every bitmap an operation or a mask names is among them, and each decodes to the
// pixels the panel drew from; the background too.
TEST_F(DrawingJson, BitmapsNamedAreThereWithTheirPixels) {
    const PanelDrawing drawing = flownPanel(Lighting::Day);
    // The six pixels all differ, and pure red, green and blue are among them, so swapped channels,
    // mirrored rows or an upside-down picture would each show in the comparison.
    Bitmap background{3, 2, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF}, {}};
    const json j = json::parse(bitmapsJson(panel, &background));

    // Returns a pointer into j, or null if no entry has both the module and the id.
    auto find = [&](const ImageRef& ref) -> const json* {
        for (const json& b : j["bitmaps"]) {
            if (b["module"] == ref.module && b["id"] == ref.id) return &b;
        }
        return nullptr;
    };
    for (const GaugeDrawing& gauge : drawing.gauges) {
        for (const DrawOp& op : gauge.ops) {
            const auto* image = std::get_if<ImageOp>(&op);
            if (image == nullptr) continue;
            EXPECT_NE(find(image->image), nullptr) << "bitmap " << image->image.id;
            if (image->mask) {
                EXPECT_NE(find(image->mask->image), nullptr) << "mask " << image->mask->image.id;
            }
        }
    }
    // This goes through all the panel's named bitmaps, not just those drawn in the present state.
    for (const NamedBitmap& named : namedBitmaps(panel)) {
        const json* b = find(named.image);
        // Asserted because the pointer is followed next; the lookups above only expect, so one run
        // reports every missing bitmap.
        ASSERT_NE(b, nullptr);
        const Bitmap decoded = decodedUrl((*b)["url"]);
        EXPECT_EQ(decoded.width, named.bitmap->width);
        EXPECT_EQ((*b)["height"], named.bitmap->height);
        EXPECT_EQ(decoded.pixels, named.bitmap->pixels) << "bitmap " << named.image.id;
    }
    EXPECT_EQ(decodedUrl(j["background"]["url"]).pixels, background.pixels);
    EXPECT_TRUE(json::parse(bitmapsJson(panel, nullptr))["background"].is_null());
}

}  // namespace
