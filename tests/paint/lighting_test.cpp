// The panel by night: unlit images in the dim ambient light, bright ones as by day,
// night-lit ones also under the panel's warm lighting.
#include <gtest/gtest.h>

#include <string>

#include "support/drawn_panel.h"
#include "host/paint/lighting.h"

namespace {

// Splits 0xRRGGBB into factors from 0 to 1: 0xFF8000 gives 1, 128/255 or about 0.502, and 0.
Light fromRgb(uint32_t rgb) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

const Light kDaylight = {1, 1, 1};
const Light kAmbient = fromRgb(kNightAmbient);
// Ambient and panel lighting add up channel by channel. Red is written as 1.0 because the painter
// caps its sum there.
const Light kNightLit = {1.0, fromRgb(kNightAmbient).green + fromRgb(kNightLighting).green,
                         fromRgb(kNightAmbient).blue + fromRgb(kNightLighting).blue};

// The point is in the gauge's own picture, and light is the factor by which night multiplies each
// channel of the day's colour there.
struct NightCase {
    const char* what;
    const char* gauge;
    int x, y;
    Light light;
};

// Points on the dials are offsets from the centre at (150, 150): 29 right and 96 up lies about 100
// pixels out, 17 degrees clockwise from the top. They fit the state at load, when the needle
// points right.
const NightCase kNightCases[] = {
    {"DMK face plate", "DMK", 10, 175, kAmbient},
    {"DGMK knob", "DGMK", 20, 268, kAmbient},
    {"card ring", "DMK", 150 + 29, 150 - 96, kNightLit},  // between the numerals 0 and 3
    {"card numeral", "DGMK", 150 + 97, 150, kNightLit},
    {"needle", "DMK", 150 + 100, 150, kNightLit},
    {"index", "DGMK", 152, 18, kNightLit},
    {"readout background", "DMK", 101, 244, kDaylight},
    {"sync key", "DGMK_SoglKey", 22, 5, kAmbient},
    {"lamp fitting", "VykKorrLamp", 4, 32, kAmbient},
    {"lit lens", "VykKorrLamp", 30, 32, kDaylight},
};

TEST(NightLighting, EachImageTakesTheLightItsFlagsAskFor) {
    DrawnPanel f;  // at load: every value 0, the lamp lit, the empty readout shown
    for (const NightCase& c : kNightCases) {
        SCOPED_TRACE(c.what);
        // Set anew each time, since the case before left the painter on night.
        f.painter.setLighting(Lighting::Day);
        const Rgba day = f.draw(c.gauge).at(c.x, c.y);
        f.painter.setLighting(Lighting::Night);
        const Rgba night = f.draw(c.gauge).at(c.x, c.y);
        ASSERT_EQ(day.a, 255);
        ASSERT_GT(day.r + day.g + day.b, 60);  // light enough for the light to tell
        EXPECT_NEAR(night.r, day.r * c.light.red, 2.0);
        EXPECT_NEAR(night.g, day.g * c.light.green, 2.0);
        EXPECT_NEAR(night.b, day.b * c.light.blue, 2.0);
        EXPECT_EQ(night.a, 255);
    }
}

TEST(NightLighting, TransparentStaysTransparent) {
    DrawnPanel f;
    f.painter.setLighting(Lighting::Night);
    EXPECT_EQ(f.draw("DMK").at(0, 0).a, 0);
    EXPECT_EQ(f.draw("VykKorrLamp").at(0, 0).a, 0);
}

TEST(NightLighting, ReadoutTextKeepsItsColours) {
    DrawnPanel f;
    f.setCourse("DMK", 188);
    f.fly(0, 1);
    const Picture day = f.draw("DMK");
    f.painter.setLighting(Lighting::Night);
    const Picture night = f.draw("DMK");
    int text = 0;
    // The readout's box: 99 + 105 = 204 across and 242 + 40 = 282 down.
    for (int y = 242; y < 282; ++y) {
        for (int x = 99; x < 204; ++x) {
            EXPECT_EQ(night.at(x, y), day.at(x, y)) << x << "," << y;
            // Text has red 210 and its background 40, so 150 parts them. The count proves that
            // there was text to compare; two empty boxes would match as well.
            text += day.at(x, y).r > 150;
        }
    }
    EXPECT_GT(text, 40);
}

}  // namespace
