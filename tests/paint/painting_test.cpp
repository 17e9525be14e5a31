// The draw operations the painter decides, read as a list: no picture is drawn and
// nothing of Cairo is linked. Transforms are checked by where they take the
// bitmaps' marked points: the card's texture centre and its north, the needle's
// pivot and its nose.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "host/paint/gauge_painting.h"
#include "host/paint/panel_painting.h"
#include "host/layout/panel_layout.h"
#include "support/flown_panel.h"

namespace {

struct Point {
    double x, y;
};

Point apply(const Affine& a, double x, double y) {
    return {a.xx * x + a.xy * y + a.x0, a.yx * x + a.yy * y + a.y0};
}

// The direction from the dial's centre (the centre of pixel (150, 150)) to a
// point, in degrees clockwise from straight up, 0 to 360.
double bearing(Point p) {
    const double deg = std::atan2(p.x - 150.5, -(p.y - 150.5)) * 180.0 / std::numbers::pi;
    return std::fmod(deg + 360.0, 360.0);
}

double distance(Point p) { return std::hypot(p.x - 150.5, p.y - 150.5); }

template <typename Op>
std::vector<Op> opsOf(const std::vector<DrawOp>& ops) {
    std::vector<Op> out;
    for (const DrawOp& op : ops) {
        if (const auto* o = std::get_if<Op>(&op)) out.push_back(*o);
    }
    return out;
}

// The image operation of an element's bitmap, if the list has one.
std::optional<ImageOp> imageOf(const GaugeDrawing& d, const ElementHeader* element) {
    for (const ImageOp& op : opsOf<ImageOp>(d.ops)) {
        if (op.image == ImageRef{ImageSource::ModuleBitmap, 0, element->bitmapId}) return op;
    }
    return std::nullopt;
}

struct Painting : FlownPanel, testing::Test {
    GaugeDrawing paint(const char* name, Lighting lighting = Lighting::Day) const {
        return paintGauge(panel, gauge(name), lighting);
    }
};

// ---------------------------------------------------------------- dials

struct DialCase {
    const char* dial;
    int course;
    int heading;
};

class DialPainting : public FlownPanel, public testing::TestWithParam<DialCase> {};

// The card turns counterclockwise by the course about the dial's centre, under
// its mask placed at the window; the needle's pivot stands on the centre and its
// nose points at the heading on the card, heading − course clockwise from the top.
TEST_P(DialPainting, CardAndNeedleTurnAsTheirValuesSay) {
    const DialCase c = GetParam();
    setCourse(c.dial, c.course);
    fly(c.heading, 160);  // the DMK's lag has closed on the heading
    const GaugeDrawing d = paintGauge(panel, gauge(c.dial), Lighting::Day);
    const ElementHeader* cardElement = findElement(gauge(c.dial), ElementKind::Sprite);
    const ElementHeader* needleElement = findElement(gauge(c.dial), ElementKind::Needle);
    const double cardValue = panel.elementValue(cardElement);
    const double needleValue = panel.elementValue(needleElement);
    ASSERT_EQ(cardValue, c.course);

    const std::optional<ImageOp> card = imageOf(d, cardElement);
    ASSERT_TRUE(card);
    const Point centre = apply(card->transform, card->width / 2.0, card->height / 2.0);
    EXPECT_NEAR(distance(centre), 0.0, 1e-9);
    const Point north = apply(card->transform, card->width / 2.0, card->height / 2.0 - 100);
    EXPECT_NEAR(distance(north), 100.0, 1e-9);
    EXPECT_NEAR(std::remainder(bearing(north) + c.course, 360.0), 0.0, 1e-9);
    ASSERT_TRUE(card->mask);
    EXPECT_EQ(card->mask->image,
              (ImageRef{ImageSource::ModuleBitmap, 0, cardElement->bitmapId + 1}));
    EXPECT_EQ(card->mask->transform,
              Affine::translation(cardElement->position.x, cardElement->position.y));
    EXPECT_EQ(card->filter, Filter::Bilinear);

    const std::optional<ImageOp> needle = imageOf(d, needleElement);
    ASSERT_TRUE(needle);
    EXPECT_FALSE(needle->mask);
    const double pivotX = needleElement->offset.x + 0.5, pivotY = needleElement->offset.y + 0.5;
    EXPECT_NEAR(distance(apply(needle->transform, pivotX, pivotY)), 0.0, 1e-9);
    const Point nose = apply(needle->transform, pivotX + 100, pivotY);  // drawn nose right
    EXPECT_NEAR(distance(nose), 100.0, 1e-9);
    EXPECT_NEAR(std::remainder(bearing(nose) - (needleValue + 90), 360.0), 0.0, 1e-9);
    EXPECT_NEAR(std::remainder(bearing(nose) - (c.heading - c.course), 360.0), 0.0, 1.0);
    EXPECT_TRUE(needle->transparentBlack);
}

INSTANTIATE_TEST_SUITE_P(CoursesAndHeadings, DialPainting,
                         testing::Values(DialCase{"DGMK", 0, 75}, DialCase{"DGMK", 30, 75},
                                         DialCase{"DGMK", 300, 282}, DialCase{"DMK", 90, 45},
                                         DialCase{"DMK", 200, 345}),
                         [](const testing::TestParamInfo<DialCase>& param) {
                             const DialCase& c = param.param;
                             return std::string(c.dial) + "_course" + std::to_string(c.course) +
                                    "_heading" + std::to_string(c.heading);
                         });

// The face first, the card over it, the needle over the card, its index and the
// readout over the needle: children after their parents.
TEST_F(Painting, ElementsComeParentsFirstInListOrder) {
    showReadout("DGMK");
    fly(0, 1);
    const GaugeDrawing d = paint("DGMK");
    EXPECT_EQ(d.gauge, "DGMK");
    EXPECT_EQ(d.width, 300);
    EXPECT_EQ(d.height, 300);
    std::vector<uint32_t> order;
    for (const ElementHeader* e : panel.tree(dgmk()->elementList[0])) order.push_back(e->bitmapId);
    std::vector<uint32_t> drawn;
    for (const DrawOp& op : d.ops) {
        if (const auto* image = std::get_if<ImageOp>(&op)) drawn.push_back(image->image.id);
        if (std::holds_alternative<TextBoxOp>(op)) drawn.push_back(kNoBitmap);
    }
    EXPECT_EQ(drawn, order);
}

// ---------------------------------------------------------------- readout

TEST_F(Painting, ReadoutIsATextBoxOfTheCourseCentredInItsFont) {
    setCourse("DMK", 5);
    fly(0, 1);
    const std::vector<TextBoxOp> texts = opsOf<TextBoxOp>(paint("DMK").ops);
    ASSERT_EQ(texts.size(), 1u);
    const TextBoxOp& t = texts[0];
    EXPECT_EQ(t.lines, (std::vector<std::vector<TextRun>>{{{"  5", {0xD2D2D2}, false}}}));
    EXPECT_EQ(t.box, (Rect{99, 242, 105, 40}));
    EXPECT_EQ(t.font, (Font{"Courier New", 700, {"Liberation Mono"}, {"Arial", "Liberation Sans"}}));
    EXPECT_EQ(t.lineHeight, 40);
    EXPECT_EQ(t.fitChars, 3);
    EXPECT_EQ(t.across, Align::Centre);
    EXPECT_EQ(t.down, Align::Centre);
    EXPECT_EQ(t.background, (Colour{0x282828}));
}

// A hidden element yields no operation, and neither do its children: hiding the
// needle takes its index and readout with it, the card stays.
TEST_F(Painting, HiddenElementYieldsNothingForItsBranch) {
    showReadout("DMK");
    fly(0, 1);
    const size_t shown = paint("DMK").ops.size();
    ASSERT_EQ(opsOf<TextBoxOp>(paint("DMK").ops).size(), 1u);
    readout("DMK")->header.imageFlags |= kImageHidden;
    EXPECT_EQ(paint("DMK").ops.size(), shown - 1);
    EXPECT_TRUE(opsOf<TextBoxOp>(paint("DMK").ops).empty());
    readout("DMK")->header.imageFlags &= ~kImageHidden;
    ElementHeader* needle = findElement(dmk(), ElementKind::Needle);
    needle->imageFlags |= kImageHidden;
    const GaugeDrawing hidden = paint("DMK");
    EXPECT_EQ(hidden.ops.size(), shown - 3);
    EXPECT_FALSE(imageOf(hidden, needle));
    EXPECT_TRUE(opsOf<TextBoxOp>(hidden.ops).empty());
    EXPECT_TRUE(imageOf(hidden, findElement(dmk(), ElementKind::Sprite)));
}

// A card whose texture is scaled flat has no inverse map: it is left out.
TEST_F(Painting, CardScaledFlatIsNotDrawn) {
    auto* card = reinterpret_cast<SpriteElement*>(findElement(dgmk(), ElementKind::Sprite));
    ASSERT_TRUE(imageOf(paint("DGMK"), &card->header));
    card->textureScaleX = 0;
    EXPECT_FALSE(imageOf(paint("DGMK"), &card->header));
}

// ---------------------------------------------------------------- lamp

// Lit at load, the lens shows image 0 of its strip at its position; dark (−1), it
// yields nothing, and the fitting stays.
TEST_F(Painting, LampIconShowsTheImageItsValueNames) {
    const ElementHeader* lens = findElement(lamp(), ElementKind::Icon);
    const ElementHeader* fitting = lamp()->elementList[0];
    ASSERT_EQ(lampImage(), 0.0);
    const std::optional<ImageOp> lit = imageOf(paint("VykKorrLamp"), lens);
    ASSERT_TRUE(lit);
    EXPECT_EQ(lit->part, (Rect{0, 0, double(lit->width), double(lit->height)}));
    EXPECT_EQ(lit->transform, Affine::translation(lens->position.x, lens->position.y));
    EXPECT_EQ(lit->filter, Filter::Nearest);
    fly(0, 1);
    ASSERT_EQ(lampImage(), -1.0);
    const GaugeDrawing dark = paint("VykKorrLamp");
    EXPECT_FALSE(imageOf(dark, lens));
    EXPECT_TRUE(imageOf(dark, fitting));
}

// Of a strip of two, value 0 shows the left half: the part shown, set at the
// element's position.
TEST_F(Painting, IconShowsOneFrameOfItsStrip) {
    auto* lens = reinterpret_cast<IconElement*>(findElement(lamp(), ElementKind::Icon));
    lens->imageCount = 2;
    const std::optional<ImageOp> op = imageOf(paint("VykKorrLamp"), &lens->header);
    ASSERT_TRUE(op);
    EXPECT_EQ(op->part, (Rect{0, 0, op->width / 2.0, double(op->height)}));
    const Point topLeft = apply(op->transform, op->part.x, op->part.y);
    EXPECT_EQ(topLeft.x, lens->header.position.x);
    EXPECT_EQ(topLeft.y, lens->header.position.y);
}

// ---------------------------------------------------------------- lighting

TEST_F(Painting, NightMarksTheFrameAndEachImagesLight) {
    const GaugeDrawing day = paint("DGMK");
    EXPECT_EQ(day.lighting.lighting, Lighting::Day);
    for (const ImageOp& op : opsOf<ImageOp>(day.ops)) EXPECT_EQ(op.light, (Light{1, 1, 1}));

    const GaugeDrawing night = paint("DGMK", Lighting::Night);
    EXPECT_EQ(night.lighting.lighting, Lighting::Night);
    EXPECT_EQ(night.lighting.ambient, lightOf(kNightAmbient));
    EXPECT_EQ(night.lighting.lamps, lightOf(kNightLighting));
    const std::optional<ImageOp> face = imageOf(night, dgmk()->elementList[0]);
    const std::optional<ImageOp> card = imageOf(night, findElement(dgmk(), ElementKind::Sprite));
    ASSERT_TRUE(face && card);
    EXPECT_FALSE(face->nightLit || face->bright);
    EXPECT_EQ(face->light, lightOf(kNightAmbient));
    EXPECT_TRUE(card->nightLit);
    const Light a = lightOf(kNightAmbient), l = lightOf(kNightLighting);
    const Light both = {std::min(1.0, a.red + l.red), a.green + l.green, a.blue + l.blue};
    EXPECT_EQ(card->light, both);

    // The lit lens and the readout are in the bright palette: as by day.
    const std::optional<ImageOp> lens =
        imageOf(paint("VykKorrLamp", Lighting::Night), findElement(lamp(), ElementKind::Icon));
    ASSERT_TRUE(lens);
    EXPECT_TRUE(lens->bright);
    EXPECT_EQ(lens->light, (Light{1, 1, 1}));
    const std::vector<TextBoxOp> byDay = opsOf<TextBoxOp>(paint("DMK").ops);
    const std::vector<TextBoxOp> byNight = opsOf<TextBoxOp>(paint("DMK", Lighting::Night).ops);
    ASSERT_EQ(byNight.size(), 1u);
    EXPECT_EQ(byNight[0].lines, byDay[0].lines);
    EXPECT_EQ(byNight[0].background, byDay[0].background);
}

// ---------------------------------------------------------------- panel

TEST_F(Painting, PanelPlacesItsGaugesAndOutlinesOthers) {
    PanelLayout layout;
    layout.width = 500;
    layout.height = 300;
    layout.gauges = {{dgmk(), "", "", 30, 40, 150, 150},
                     {nullptr, "other_maker", "Airspeed", 200, 10, 100, 80},
                     {syncKey(), "", "", 340, 40, 88, 86}};
    const PanelDrawing d = paintPanel(panel, layout, Lighting::Day);
    EXPECT_EQ(d.width, 500);
    EXPECT_EQ(d.height, 300);
    ASSERT_EQ(d.gauges.size(), 2u);
    EXPECT_EQ(d.gauges[0].gauge, "DGMK");
    EXPECT_EQ(d.gauges[1].gauge, "DGMK_SoglKey");
    ASSERT_EQ(d.modules.size(), 1u);
    EXPECT_EQ(d.modules[d.gauges[0].module], module->path().filename().string());
    ASSERT_FALSE(d.ops.empty());
    EXPECT_EQ(std::get<FillOp>(d.ops.front()).colour, panelPaint(Lighting::Day));
    EXPECT_EQ(panelPaint(Lighting::Day), (Colour{kPanelPaint}));

    // Each gauge's picture, corner to corner onto its box.
    const std::vector<PlaceGaugeOp> placed = opsOf<PlaceGaugeOp>(d.ops);
    ASSERT_EQ(placed.size(), 2u);
    for (size_t i = 0; i < placed.size(); ++i) {
        const PlacedGauge& g = layout.gauges[i == 0 ? 0 : 2];
        const GaugeDrawing& gauge = d.gauges[placed[i].gauge];
        const Point far = apply(placed[i].transform, gauge.width, gauge.height);
        EXPECT_EQ(apply(placed[i].transform, 0, 0).x, g.x);
        EXPECT_EQ(apply(placed[i].transform, 0, 0).y, g.y);
        EXPECT_NEAR(far.x, g.x + g.width, 1e-9);
        EXPECT_NEAR(far.y, g.y + g.height, 1e-9);
    }

    // The other maker's gauge: a veiled, dashed box and two labels inside it.
    const std::vector<RectOp> boxes = opsOf<RectOp>(d.ops);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rect, (Rect{200.5, 10.5, 99, 79}));
    ASSERT_TRUE(boxes[0].fill && boxes[0].stroke);
    EXPECT_LT(boxes[0].fill->alpha, 1.0);
    EXPECT_FALSE(boxes[0].stroke->dashes.empty());
    const std::vector<LabelOp> labels = opsOf<LabelOp>(d.ops);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].text, "Airspeed");
    EXPECT_EQ(labels[1].text, "other_maker.gau");
    for (const LabelOp& l : labels) {
        EXPECT_EQ(l.clip, (Rect{200, 10, 100, 80}));
        EXPECT_GT(l.y, labels[0].clip.y);
        EXPECT_LT(l.y, labels[0].clip.y + labels[0].clip.height);
    }
    EXPECT_GT(labels[1].y, labels[0].y);
}

// The background bitmap is stretched over the window, pure black left out, and
// darkens by night; a background colour is a fill under the same light.
TEST_F(Painting, PanelBackgroundIsStretchedAndLit) {
    PanelLayout layout;
    layout.width = 400;
    layout.height = 100;
    layout.background = std::make_shared<const Bitmap>(Bitmap{200, 25, std::vector<uint32_t>(200 * 25, 0x808080), {}});
    const PanelDrawing d = paintPanel(panel, layout, Lighting::Night);
    EXPECT_EQ(d.lighting.lighting, Lighting::Night);
    ASSERT_EQ(d.ops.size(), 1u);
    const ImageOp& bg = std::get<ImageOp>(d.ops[0]);
    EXPECT_EQ(bg.image.source, ImageSource::PanelBackground);
    EXPECT_TRUE(bg.transparentBlack);
    EXPECT_EQ(bg.filter, Filter::Scaling);
    EXPECT_EQ(bg.light, lightOf(kNightAmbient));
    const Point far = apply(bg.transform, 200, 25);
    EXPECT_EQ(far.x, 400);
    EXPECT_EQ(far.y, 100);

    layout.background.reset();
    layout.backgroundColor = 0x3050A0;
    const PanelDrawing coloured = paintPanel(panel, layout, Lighting::Night);
    ASSERT_EQ(coloured.ops.size(), 1u);
    EXPECT_EQ(std::get<FillOp>(coloured.ops[0]).colour,
              (Colour{lit(0x3050A0, lightOf(kNightAmbient))}));
}

// ---------------------------------------------------------------- layers drawn once

struct LayerCase {
    const char* what;
    std::vector<PlacedGauge> gauges;  // a null gauge is an outline; the others are the DMK
    std::vector<DrawingLayer> layers;
};

TEST_F(Painting, OutlinesGoUnderOrOverTheGaugesThatChangeWhereTheirOrderAllows) {
    using enum DrawingLayer;
    const auto ours = [&](int x, int y) { return PlacedGauge{gauge("DMK"), "", "", x, y, 100, 100}; };
    const auto other = [](int x, int y) { return PlacedGauge{nullptr, "o", "G", x, y, 50, 50}; };
    const LayerCase cases[] = {
        {"apart from everything", {ours(0, 0), other(300, 300)}, {Moving, Under}},
        {"before the gauge it overlaps", {other(50, 50), ours(0, 0)}, {Under, Moving}},
        {"after the gauge it overlaps", {ours(0, 0), other(50, 50)}, {Moving, Above}},
        {"a pixel beside it, after it", {ours(0, 0), other(101, 0)}, {Moving, Above}},
        {"between two it overlaps", {ours(0, 0), other(80, 80), ours(120, 120)}, {Moving, Moving, Moving}},
        {"over one caught between", {ours(0, 0), other(80, 80), ours(120, 120), other(60, 60)},
         {Moving, Moving, Moving, Above}},
        {"under one caught between", {other(60, 60), ours(0, 0), other(80, 80), ours(120, 120)},
         {Under, Moving, Moving, Moving}},
        {"over the gauge it overlaps, before one apart", {ours(0, 0), other(80, 80), other(90, 90), ours(300, 300)},
         {Moving, Above, Above, Moving}},
        {"outlines only", {other(0, 0), other(10, 10)}, {Under, Under}},
    };
    for (const LayerCase& c : cases) {
        PanelLayout layout;
        layout.width = 400;
        layout.height = 400;
        layout.gauges = c.gauges;
        EXPECT_EQ(drawingLayers(layout), c.layers) << c.what;
    }
}

// Every two gauges that overlap are drawn in the order of the file, layer on layer,
// over windows of many gauges placed at random; and the layers hold what the whole
// drawing holds, drawn in parts or at once.
TEST_F(Painting, LayersLaidOnEachOtherDrawWhatTheWholeDrawingDraws) {
    uint32_t seed = 12345;
    const auto next = [&](uint32_t below) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % below);
    };
    for (int window = 0; window < 20; ++window) {
        PanelLayout layout;
        layout.width = 300 + next(3000);
        layout.height = 200 + next(2000);
        const int count = 1 + next(400);
        for (int i = 0; i < count; ++i) {
            const bool isOurs = next(20) == 0;
            layout.gauges.push_back({isOurs ? gauge("DMK") : nullptr, "o", "G", next(layout.width + 100) - 50,
                                     next(layout.height + 100) - 50, 1 + next(200), 1 + next(200)});
        }
        const std::vector<DrawingLayer> layers = drawingLayers(layout);
        ASSERT_EQ(layers.size(), layout.gauges.size());
        const auto rank = [&](size_t i) { return std::pair{static_cast<int>(layers[i]), i}; };
        for (size_t i = 0; i < layout.gauges.size(); ++i) {
            const PlacedGauge& a = layout.gauges[i];
            if (a.gauge != nullptr) {
                EXPECT_EQ(layers[i], DrawingLayer::Moving);
            }
            for (size_t j = i + 1; j < layout.gauges.size(); ++j) {
                const PlacedGauge& b = layout.gauges[j];
                const bool overlap = a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
                                     b.y < a.y + a.height;
                if (overlap) {
                    EXPECT_LT(rank(i), rank(j)) << "window " << window << ", gauges " << i << " and " << j;
                }
            }
        }
        const size_t whole = paintPanel(panel, layout, Lighting::Day).ops.size();
        size_t layered = paintPanelLayer(panel, layout, Lighting::Day, layers, DrawingLayer::Moving).ops.size();
        for (const DrawingLayer still : {DrawingLayer::Under, DrawingLayer::Above}) {
            const size_t atOnce = paintPanelLayer(panel, layout, Lighting::Day, layers, still).ops.size();
            size_t inParts = 0;
            for (size_t first = 0; first < layout.gauges.size(); first += 37) {
                inParts += paintPanelLayer(panel, layout, Lighting::Day, layers, still, first, 37).ops.size();
            }
            EXPECT_EQ(inParts, atOnce);
            layered += atOnce;
        }
        EXPECT_EQ(layered, whole) << "window " << window;
    }
}

}  // namespace
