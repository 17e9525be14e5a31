// The test module with every element kind and image flag, loaded as the simulator
// loads a module: what its updates make of each element's callbacks, variables,
// functions and tables, and its gauges' pictures by day and by night.
#include <gtest/gtest.h>

#include <string>

#include "host/paint/panel_painting.h"
#include "support/golden_pictures.h"

namespace {

// Loads the test module afresh for each test, feeds its gauges two simulator variables and checks
// what comes out at three stages. Values and positions are read from the panel after an update,
// bitmaps and masks from its loaded images, and finished pictures from the painter against stored
// references. Elements are found by their place in the gauge's list, so the indexes used here
// depend on the order in which the module declares them. Values that lag or step also depend on
// how many updates have run.
constexpr uint32_t kTokenAirspeed = 61;
constexpr uint32_t kTokenVerticalSpeed = 65;

// Each member is built from the one before it, so the order of declaration matters: module, panel,
// painter, and the reverse when they are destroyed.
struct EveryElement {
    GaugeModule module{EVERY_ELEMENT_PATH};
    Panel panel{module};
    ElementPainter painter{panel};

    GaugeHeader* gauge(const char* name) const { return module.findGauge(name); }
    // The gauge's elements below its plate, in list order.
    std::vector<ElementHeader*> elements(const char* name) const {
        std::vector<ElementHeader*> all = treeElements(gauge(name)->elementList[0]);
        // The root comes first in the tree's list. With it gone, index 0 is the first element on
        // the plate; the list must not be empty here.
        all.erase(all.begin());
        return all;
    }
    // Both variables are written before the update so that it sees the new values. One call is
    // exactly one update, which the lagged and stepping elements count on.
    void update(double airspeed, double verticalSpeed) {
        panel.setVariable(kTokenAirspeed, airspeed);
        panel.setVariable(kTokenVerticalSpeed, verticalSpeed);
        panel.update();
    }
};

// Needles in the order of the module's list.
enum NeedleIndex { kByCallback, kByDegrees, kByPoints, kByFunctions };

struct ScaleCase {
    double value;
    double degrees;
};

// The degrees table: -90 at 0, 0 at 100, 90 at 200.
TEST(NeedleScale, DegreesTablePlacesTheValueBetweenItsPointsAndHoldsBeyondThem) {
    EveryElement f;
    const ElementHeader* needle = f.elements("Needles")[kByDegrees];
    // Between points the angle is linear: 25 gives -90 + 90 × 25 / 100 = -67.5, and 199 gives 90 ×
    // 99 / 100 = 89.1. The values pass through one panel, so the needle must arrive within a
    // single update. Only the first entry names its type, which is enough for the list's type to
    // be deduced.
    for (const ScaleCase c : {ScaleCase{-50, -90}, {0, -90}, {25, -67.5}, {100, 0}, {150, 45},
                              {199, 89.1}, {200, 90}, {1e6, 90}}) {
        f.update(c.value, 0);
        EXPECT_NEAR(f.panel.elementValue(needle), c.degrees, 1e-9) << "value " << c.value;
    }
}

// The points table about the pivot (16, 48): up at 0, right at 10, down at 20, left
// at 30; its degrees all 0, as the platform's gauges write them.
TEST(NeedleScale, PointsTableTakesEachAngleFromWhereItsPointLiesAboutThePivot) {
    EveryElement f;
    const ElementHeader* needle = f.elements("Needles")[kByPoints];
    // Angles start at the right and grow clockwise, so up is -90 and down 90. Left has to count as
    // 180: 25 then lies halfway from 90 at 135, where -180 would give -45.
    for (const ScaleCase c : {ScaleCase{-10, -90}, {0, -90}, {5, -45}, {10, 0}, {15, 45}, {20, 90},
                              {25, 135}, {30, 180}, {45, 180}}) {
        f.update(0, c.value);
        EXPECT_NEAR(f.panel.elementValue(needle), c.degrees, 1e-9) << "value " << c.value;
    }
}

TEST(NeedleScale, FunctionsTurnTheCallbacksValueInTheirOrder) {
    EveryElement f;
    f.update(0, 0);
    const std::vector<ElementHeader*> needles = f.elements("Needles");
    EXPECT_EQ(f.panel.elementValue(needles[kByCallback]), 30);
    // The order shows in the result: the same three functions applied backwards would give (10 × 3
    // + 5) × 2 = 70.
    EXPECT_EQ(f.panel.elementValue(needles[kByFunctions]), 75);  // (10 × 2 + 5) × 3
}

TEST(ElementValues, SlidersTakeTheirCallbacksOrVariablesLaggedAndScaled) {
    EveryElement f;
    f.update(0, 8);
    const std::vector<ElementHeader*> sliders = f.elements("Sliders");
    EXPECT_EQ(f.panel.elementXY(sliders[0]).x, 20);
    EXPECT_EQ(f.panel.elementXY(sliders[0]).y, 4);   // 8 × 0.5
    // The lag starts from 0 and covers half the way to 10 in one update, reaching 5 before the
    // scale of 4. The expectation holds for the first update only.
    EXPECT_EQ(f.panel.elementXY(sliders[1]).x, 20);  // (0 + 10) / 2 × 4
}

TEST(ElementValues, IconsChooseStepAndHoldTheirImagesByTheirSwitchType) {
    EveryElement f;
    const std::vector<ElementHeader*> icons = f.elements("Icons");
    // Rows are updates and columns are icons, in list order.
    std::vector<std::vector<double>> shown;
    for (int update = 0; update < 3; ++update) {
        f.update(0, 1);
        shown.push_back({});
        for (const ElementHeader* icon : icons) shown.back().push_back(f.panel.elementValue(icon));
    }
    // Set, range (15 × 0.1), none, stepping to 2, stepping to 10 held at 2, the variable.
    EXPECT_EQ(shown[0], (std::vector<double>{2, 1, -1, 1, 1, 1}));
    // Only the two stepping icons move on. The third update must then change nothing: one has
    // reached its destination, the other has no image beyond 2 to show.
    EXPECT_EQ(shown[1], (std::vector<double>{2, 1, -1, 2, 2, 1}));
    EXPECT_EQ(shown[2], shown[1]);
}

TEST(ElementImages, IconImagesAreConsecutiveResourcesOnlyWhereTheIdsAfterHoldPicturesOfItsSize) {
    EveryElement f;
    const std::vector<ElementHeader*> icons = f.elements("Icons");
    EXPECT_TRUE(f.panel.images(icons[0])->nextImages.empty());  // the strip, 48 x 16
    // Two following images and the icon's own make three, numbered 0 to 2.
    EXPECT_EQ(f.panel.images(icons[1])->nextImages.size(), 2u);
    const std::vector<ElementHeader*> sprites = f.elements("Sprites");
    EXPECT_TRUE(f.panel.images(sprites[0])->mask.has_value());
    EXPECT_FALSE(f.panel.images(sprites[1])->mask.has_value());  // its image carries it
    EXPECT_FALSE(f.panel.images(sprites[3])->mask.has_value());  // none, as its flags say
    EXPECT_TRUE(f.panel.images(f.elements("Moving")[0])->mask.has_value());
    // A mask id without a bitmap leaves the mask empty and the element's image still loads.
    EXPECT_FALSE(f.panel.images(f.elements("Moving")[2])->mask.has_value());  // no bitmap at its id
}

TEST(ElementImages, ThirtyTwoBitBitmapKeepsItsAlphaAndOthersHaveNone) {
    EveryElement f;
    const std::vector<ElementHeader*> images = f.elements("Images");
    const Bitmap& glow = f.panel.images(images.back())->image;
    // One alpha byte per pixel, row by row, so row 8, column 2 is at 8 × 16 + 2 = 130. The size is
    // asserted first because the lines below index into it.
    ASSERT_EQ(glow.alpha.size(), 16u * 16u);
    EXPECT_EQ(glow.alpha[8 * 16 + 8], 255);  // the core
    EXPECT_EQ(glow.alpha[8 * 16 + 2], 128);  // the glow
    EXPECT_EQ(glow.alpha[0], 0);             // outside
    // A bitmap without alpha keeps an empty list, not one filled with 255.
    EXPECT_TRUE(f.panel.images(images.front())->image.alpha.empty());  // 24 bits
}

TEST(NoStretch, GaugeKeepsItsOwnSizeInALargerPlaceAndShrinksIntoASmaller) {
    EveryElement f;
    f.update(0, 0);
    GaugeHeader* needles = f.gauge("Needles");
    f.panel.root(needles)->imageFlags |= kImageNoStretch;
    // The gauge is 64 across, so a place of 32 halves it. A place of 128 would double it if it
    // were stretched, but the flag holds the scale at 1.
    for (const auto& [place, scale] : {std::pair{128, 1.0}, {32, 0.5}}) {
        PlacedGauge placedGauge;
        placedGauge.gauge = needles;
        placedGauge.width = placedGauge.height = place;
        PanelLayout layout;
        layout.width = layout.height = 200;
        layout.gauges = {placedGauge};
        const PanelDrawing drawing = paintPanel(f.panel, layout, Lighting::Day);
        // With a single gauge in the layout, its placing is the last operation. Another kind of
        // operation there would give null, hence the assertion before the transform is read.
        const auto* placed = std::get_if<PlaceGaugeOp>(&drawing.ops.back());
        ASSERT_NE(placed, nullptr);
        EXPECT_EQ(placed->transform.xx, scale);
        EXPECT_EQ(placed->transform.yy, scale);
    }
}

struct PictureCase {
    const char* gauge;
    Lighting lighting;
};

class EveryElementPicture : public testing::TestWithParam<PictureCase> {};

// Names both the reference picture and the test case, as in every_element_Needles_night. It must
// stay unique, and googletest accepts only letters, digits and underscores in it.
std::string pictureName(const PictureCase& c) {
    return std::string("every_element_") + c.gauge + (c.lighting == Lighting::Night ? "_night" : "");
}

// One update: the stepping icons one image along, short of their destinations.
TEST_P(EveryElementPicture, MatchesItsReference) {
    EveryElement f;
    // Both values fall between table points, so the pictures show interpolated needles: 75 stands
    // at -22.5 degrees and 2 at -72.
    f.update(75, 2);
    // The painter keeps the lighting as its own state, so it is set before the gauge is drawn.
    f.painter.setLighting(GetParam().lighting);
    golden::expectGolden(Picture(f.painter.drawGauge(f.gauge(GetParam().gauge))), pictureName(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Pictures, EveryElementPicture,
                         testing::Values(PictureCase{"Images", Lighting::Day}, PictureCase{"Images", Lighting::Night},
                                         PictureCase{"Needles", Lighting::Day}, PictureCase{"Needles", Lighting::Night},
                                         PictureCase{"Sliders", Lighting::Day}, PictureCase{"Sliders", Lighting::Night},
                                         PictureCase{"Icons", Lighting::Day}, PictureCase{"Icons", Lighting::Night},
                                         PictureCase{"Moving", Lighting::Day}, PictureCase{"Moving", Lighting::Night},
                                         PictureCase{"Sprites", Lighting::Day}, PictureCase{"Sprites", Lighting::Night}),
                         [](const testing::TestParamInfo<PictureCase>& param) { return pictureName(param.param); });

}  // namespace
