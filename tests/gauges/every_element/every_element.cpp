// A test module with every element kind and every image flag that changes a
// picture, each gauge one kind over a plate (make_bitmaps.py draws the bitmaps):
// "Images" static images under each flag (one with an alpha channel), "Needles" needles turned by their
// callbacks, variables, functions and nonlinearity tables, "Sliders", "Icons" of
// every switch type from strips and from consecutive resources, "Moving" images
// behind their masks' windows and "Sprites" turned, moved, scaled and masked every
// way. Values are constants or the variables named below, which a test sets.
#include "panels/gauge_header.h"
#include "panels/record_builders.h"

namespace {

constexpr uint32_t kPlate = 0x4000;      // 64 x 64
constexpr uint32_t kWidePlate = 0x4001;  // 160 x 64
constexpr uint32_t kNeedle = 0x4010;     // 20 x 6, pointing right, pivot (3, 3)
constexpr uint32_t kKnob = 0x4020;       // 12 x 12
constexpr uint32_t kStrip = 0x4030;      // three 16 x 16 images side by side
constexpr uint32_t kImages = 0x4040;     // three 16 x 16 images, 0x4040 to 0x4042
constexpr uint32_t kTape = 0x4050;       // 96 x 16; its window 0x4051, 32 x 16
constexpr uint32_t kTexture = 0x4060;    // 48 x 48, black outside a disc; its mask 0x4061, 40 x 40
constexpr uint32_t kLamp = 0x4070;       // 16 x 16, a black rim
constexpr uint32_t kGlow = 0x4080;       // 16 x 16, 32 bits: opaque white core, orange glow half seen

// The variables a test sets.
constexpr uint32_t kTokenAirspeed = 61;       // the scale needle with degrees, the reversed tape
constexpr uint32_t kTokenVerticalSpeed = 65;  // the needle whose scale is points, a slider, an icon

void GAUGE_CALL quietCallback(GaugeHeader*, int32_t, uint32_t) {}
void GAUGE_CALL nothing() {}

double GAUGE_CALL thirty(ElementHeader*) { return 30; }
double GAUGE_CALL ten(ElementHeader*) { return 10; }
double GAUGE_CALL twenty(ElementHeader*) { return 20; }
double GAUGE_CALL two(ElementHeader*) { return 2; }
double GAUGE_CALL fifteen(ElementHeader*) { return 15; }
double GAUGE_CALL fifty(ElementHeader*) { return 50; }
double GAUGE_CALL hundred(ElementHeader*) { return 100; }
double GAUGE_CALL minusOne(ElementHeader*) { return -1; }
double GAUGE_CALL four(ElementHeader*) { return 4; }
double GAUGE_CALL minusSix(ElementHeader*) { return -6; }
double GAUGE_CALL fortyFive(ElementHeader*) { return 45; }
double GAUGE_CALL varPlusTen(ModuleVar* var) { return var->value + 10; }
double GAUGE_CALL doubled(double v) { return 2 * v; }
double GAUGE_CALL plusFive(double v) { return v + 5; }
double GAUGE_CALL tripled(double v) { return 3 * v; }
double GAUGE_CALL halved(double v) { return v / 2; }

}  // namespace

extern GaugeHeader gImages;
extern GaugeHeader gNeedles;
extern GaugeHeader gSliders;
extern GaugeHeader gIcons;
extern GaugeHeader gMoving;
extern GaugeHeader gSprites;

namespace {

constexpr StaticImageElement image(uint32_t bitmap, PixelPoint at, GaugeHeader* gauge, uint32_t flags,
                                   ElementHeader** children = nullptr) {
    return {.header = elementHeader(ElementKind::StaticImage, bitmap, at, {0, 0}, gauge, flags, children)};
}

// Images: each lamp under one flag; a hidden lamp and a hidden-tree lamp, each with
// a child that is hidden with it.
constinit StaticImageElement gHiddenChild = image(kLamp, {124, 4}, &gImages, kImageTransparent);
constinit ElementHeader* gHiddenChildren[] = {&gHiddenChild.header, nullptr};
constinit StaticImageElement gHiddenTreeChild = image(kLamp, {124, 24}, &gImages, kImageTransparent);
constinit ElementHeader* gHiddenTreeChildren[] = {&gHiddenTreeChild.header, nullptr};
constinit StaticImageElement gImageFlags[] = {
    image(kLamp, {4, 4}, &gImages, 0),  // its black rim drawn
    image(kLamp, {24, 4}, &gImages, kImageTransparent),
    image(kLamp, {44, 4}, &gImages, kImageTransparent | kImageBright),
    image(kLamp, {64, 4}, &gImages, kImageTransparent | kImageNightLit),
    image(kLamp, {84, 4}, &gImages, kImageTransparent | kImagePartlyNightLit),
    image(kLamp, {104, 4}, &gImages, kImageTransparent | kImageSaveBackground | kImageEraseAlways),
    image(kLamp, {4, 24}, &gImages, kImageTransparent | kImageHidden, gHiddenChildren),
    image(kLamp, {24, 24}, &gImages, kImageTransparent | kImageHiddenTree, gHiddenTreeChildren),
    image(kGlow, {44, 24}, &gImages, kImageAlpha),
    image(kGlow, {64, 24}, &gImages, kImagePartlyNightLit),  // its core lit, its glow half
    image(kGlow, {84, 24}, &gImages, 0),                     // its alpha not asked for: opaque
};
constinit ElementHeader* gImagesChildren[] = {&gImageFlags[0].header, &gImageFlags[1].header, &gImageFlags[2].header,
                                    &gImageFlags[3].header, &gImageFlags[4].header, &gImageFlags[5].header,
                                    &gImageFlags[6].header, &gImageFlags[7].header, &gImageFlags[8].header,
                                    &gImageFlags[9].header, &gImageFlags[10].header, nullptr};
constinit StaticImageElement gImagesPlate = image(kWidePlate, {0, 0}, &gImages, kImageTransparent, gImagesChildren);
constinit ElementHeader* gImagesElements[] = {&gImagesPlate.header, nullptr};

// Needles, one in each quarter of the plate.
constexpr uint32_t kNeedleFlags = kImageTransparent | kImageNightLit;
constexpr NeedleElement needle(PixelPoint pivot) {
    return {.header = elementHeader(ElementKind::Needle, kNeedle, pivot, {3, 3}, &gNeedles, kNeedleFlags, nullptr)};
}
// Degrees as given: -90 at 0, 0 at 100, 90 at 200.
constinit NonlinearityPoint gDegreesScale[] = {{{0, 0}, 0, -90}, {{0, 0}, 100, 0}, {{0, 0}, 200, 90}};
// Degrees from the points about the pivot (16, 48): up at 0, right at 10, down at
// 20, left at 30.
constinit NonlinearityPoint gPointsScale[] = {{{16, 38}, 0, 0}, {{26, 48}, 10, 0}, {{16, 58}, 20, 0}, {{6, 48}, 30, 0}};
constinit NeedleElement gNeedleByCallback = [] {
    NeedleElement n = needle({16, 16});
    n.callback = thirty;
    return n;
}();
// A needle its variable turns through its scale.
template <size_t Points>
constexpr NeedleElement scaleNeedle(PixelPoint pivot, uint32_t token, NonlinearityPoint (&scale)[Points]) {
    NeedleElement n = needle(pivot);
    n.source.token = token;
    n.nonlinearity = scale;
    n.nonlinearityCount = Points;
    return n;
}
constinit NeedleElement gNeedleByDegrees = scaleNeedle({48, 16}, kTokenAirspeed, gDegreesScale);
constinit NeedleElement gNeedleByPoints = scaleNeedle({16, 48}, kTokenVerticalSpeed, gPointsScale);
// 10, doubled, lagged by 5 more, tripled into its angle: 75 degrees.
constinit NeedleElement gNeedleByFunctions = [] {
    NeedleElement n = needle({48, 48});
    n.callback = ten;
    n.displayValue = doubled;
    n.lag = plusFive;
    n.angle = tripled;
    return n;
}();
constinit ElementHeader* gNeedlesChildren[] = {&gNeedleByCallback.header, &gNeedleByDegrees.header, &gNeedleByPoints.header,
                                     &gNeedleByFunctions.header, nullptr};
constinit StaticImageElement gNeedlesPlate = image(kPlate, {0, 0}, &gNeedles, kImageTransparent, gNeedlesChildren);
constinit ElementHeader* gNeedlesElements[] = {&gNeedlesPlate.header, nullptr};

// Sliders: x from its callback, y from a variable, scaled; x from its variable's
// callback through its lag function, scaled.
constinit SliderElement gSliderByCallback = {
    .header = elementHeader(ElementKind::Slider, kKnob, {4, 4}, {0, 0}, &gSliders, kImageTransparent, nullptr),
    .scaleX = 1,
    .sourceY = {.token = kTokenVerticalSpeed},
    .scaleY = 0.5,
    .xCallback = twenty};
constinit SliderElement gSliderByLag = {
    .header = elementHeader(ElementKind::Slider, kKnob, {4, 48}, {0, 0}, &gSliders,
                            kImageTransparent | kImageNightLit, nullptr),
    .sourceXCallback = varPlusTen,  // 10 with its variable unset
    .scaleX = 4,
    .lagX = halved};
constinit ElementHeader* gSlidersChildren[] = {&gSliderByCallback.header, &gSliderByLag.header, nullptr};
constinit StaticImageElement gSlidersPlate = image(kPlate, {0, 0}, &gSliders, kImageTransparent, gSlidersChildren);
constinit ElementHeader* gSlidersElements[] = {&gSlidersPlate.header, nullptr};

// Icons of three images, from the strip or the consecutive resources.
constexpr IconElement iconOf(uint32_t bitmap, PixelPoint at, IconSwitch type, double scale, ElementCallback callback) {
    IconElement i = icon(bitmap, at, 3, &gIcons, kImageTransparent, callback, nullptr);
    i.switchType = type;
    i.scale = scale;
    return i;
}
constinit IconElement gIconsOf[] = {
    iconOf(kStrip, {4, 4}, IconSwitch::SetCurrent, 1, two),                  // image 2
    iconOf(kImages, {24, 4}, IconSwitch::SetCurrentUsingRange, 0.1, fifteen),  // image 1
    iconOf(kStrip, {44, 4}, IconSwitch::SetCurrent, 1, minusOne),            // none
    iconOf(kImages, {4, 24}, IconSwitch::StepTo, 1, two),                     // one image a step
    iconOf(kStrip, {24, 24}, IconSwitch::StepToUsingRange, 0.1, hundred),     // held at 2, stepping
    [] {  // image as its variable says
        IconElement i = iconOf(kImages, {44, 24}, IconSwitch::SetCurrent, 1, nullptr);
        i.source.token = kTokenVerticalSpeed;
        return i;
    }(),
};
constinit ElementHeader* gIconsChildren[] = {&gIconsOf[0].header, &gIconsOf[1].header, &gIconsOf[2].header,
                                   &gIconsOf[3].header, &gIconsOf[4].header, &gIconsOf[5].header, nullptr};
constinit StaticImageElement gIconsPlate = image(kPlate, {0, 0}, &gIcons, kImageTransparent, gIconsChildren);
constinit ElementHeader* gIconsElements[] = {&gIconsPlate.header, nullptr};

// Moving images: the tape half way along from its callback; the tape a quarter
// along a reversed range from its variable (75 of 100 down to 0).
constinit MovingImageElement gTapeByCallback = {
    .header = elementHeader(ElementKind::MovingImage, kTape, {16, 8}, {0, 0}, &gMoving, 0, nullptr),
    .minX = 0,
    .maxX = 100,
    .xCallback = fifty};
constinit MovingImageElement gTapeByVariable = {
    .header = elementHeader(ElementKind::MovingImage, kTape, {16, 36}, {0, 0}, &gMoving, kImageNightLit, nullptr),
    .sourceX = {.token = kTokenAirspeed},
    .minX = 100,
    .maxX = 0};
// No bitmap one id above the knob's: no mask, its window its own size, nowhere to move.
constinit MovingImageElement gKnobWithoutWindow = {
    .header = elementHeader(ElementKind::MovingImage, kKnob, {48, 50}, {0, 0}, &gMoving, kImageTransparent, nullptr),
    .minX = 0,
    .maxX = 100,
    .xCallback = fifty};
constinit ElementHeader* gMovingChildren[] = {&gTapeByCallback.header, &gTapeByVariable.header,
                                              &gKnobWithoutWindow.header, nullptr};
constinit StaticImageElement gMovingPlate = image(kPlate, {0, 0}, &gMoving, kImageTransparent, gMovingChildren);
constinit ElementHeader* gMovingElements[] = {&gMovingPlate.header, nullptr};

// Sprites, each in a 40 x 40 window: turned 30 degrees, moved 4 right and 6 up and
// stretched across; its image carrying its mask; its mask alone; without a mask.
constexpr SpriteElement sprite(int32_t left, uint32_t flags, ElementCallback rotation) {
    return {.header = elementHeader(ElementKind::Sprite, kTexture, {left, 12}, {20, 20}, &gSprites, flags, nullptr),
            .rotationScale = 1,
            .textureScaleX = 1,
            .textureScaleY = 1,
            .rotationCallback = rotation};
}
constinit SpriteElement gSpritesOf[] = {
    [] {
        SpriteElement s = sprite(0, kImageTransparent | kImageSmoothTurn | kImageNightLit, thirty);
        s.scaleX = 1;
        s.scaleY = 1;
        s.xCallback = four;
        s.yCallback = minusSix;
        s.textureScaleX = 1.25f;
        return s;
    }(),
    sprite(40, kImageOwnMask, fortyFive),
    sprite(80, kImageTransparent | kImageMaskOnly, thirty),
    sprite(120, kImageNoMask, fortyFive),
};
constinit ElementHeader* gSpritesChildren[] = {&gSpritesOf[0].header, &gSpritesOf[1].header, &gSpritesOf[2].header,
                                     &gSpritesOf[3].header, nullptr};
constinit StaticImageElement gSpritesPlate = image(kWidePlate, {0, 0}, &gSprites, kImageTransparent, gSpritesChildren);
constinit ElementHeader* gSpritesElements[] = {&gSpritesPlate.header, nullptr};

constinit MouseRect gNoMouse[] = {endOfList()};

}  // namespace

constinit GaugeHeader gImages = gaugeHeader<gImagesElements>("Images", 0, gNoMouse, quietCallback);
constinit GaugeHeader gNeedles = gaugeHeader<gNeedlesElements>("Needles", 0, gNoMouse, quietCallback);
constinit GaugeHeader gSliders = gaugeHeader<gSlidersElements>("Sliders", 0, gNoMouse, quietCallback);
constinit GaugeHeader gIcons = gaugeHeader<gIconsElements>("Icons", 0, gNoMouse, quietCallback);
constinit GaugeHeader gMoving = gaugeHeader<gMovingElements>("Moving", 0, gNoMouse, quietCallback);
constinit GaugeHeader gSprites = gaugeHeader<gSpritesElements>("Sprites", 0, gNoMouse, quietCallback);

extern "C" {
GAUGE_EXPORT ImportEntry ImportTable[2] = {{.id = kPanelsModuleId}, {}};
GAUGE_EXPORT ModuleLinkage<6> Linkage = {
    .head = gaugeModuleHead(nothing, nothing),
    .gauges = {&gImages, &gNeedles, &gSliders, &gIcons, &gMoving, &gSprites, nullptr},
};
}
