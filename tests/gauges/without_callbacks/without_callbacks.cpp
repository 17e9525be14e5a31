// A test module holding what the platform's header macros leave null, which the
// panel system takes as "none": gauge "Plain" has no gauge callback and no mouse
// table; gauge "Quiet" has neither either, and its needle, string, icon and sprite
// have no callbacks of any kind (the needle shows its variable as it is read).
#include "panels/gauge_records.h"

namespace {

constexpr uint32_t kBitmapBack = 0x2800;  // 64 x 32, a grey plate
constexpr uint32_t kTokenMagneticHeading = 81;

void GAUGE_CALL nothing() {}

}  // namespace

extern GaugeHeader gPlain;
extern GaugeHeader gQuiet;

namespace {

StaticImageElement back(GaugeHeader& gauge, ElementHeader** children) {
    return {.header = {.kind = ElementKind::StaticImage, .bitmapId = kBitmapBack, .gauge = &gauge,
                       .children = children}};
}

StaticImageElement gPlainBack = back(gPlain, nullptr);
ElementHeader* gPlainElements[] = {&gPlainBack.header, nullptr};

NeedleElement gNeedle = {.header = {.kind = ElementKind::Needle, .bitmapId = kNoBitmap, .gauge = &gQuiet},
                         .source = {.token = kTokenMagneticHeading}};
StringElement gText = {.header = {.kind = ElementKind::String, .bitmapId = kNoBitmap, .gauge = &gQuiet},
                       .box = {24, 12},
                       .fontName = "Courier New",
                       .maxChars = 3};
IconElement gIcon = {.header = {.kind = ElementKind::Icon, .bitmapId = kNoBitmap, .gauge = &gQuiet},
                     .scale = 1.0,
                     .imageCount = 1};
SpriteElement gSprite = {.header = {.kind = ElementKind::Sprite, .bitmapId = kNoBitmap, .gauge = &gQuiet},
                         .rotationScale = 1.0,
                         .textureScaleX = 1.0f,
                         .textureScaleY = 1.0f};
ElementHeader* gQuietChildren[] = {&gNeedle.header, &gText.header, &gIcon.header, &gSprite.header,
                                   nullptr};
StaticImageElement gQuietBack = back(gQuiet, gQuietChildren);
ElementHeader* gQuietElements[] = {&gQuietBack.header, nullptr};

}  // namespace

GaugeHeader gPlain = {.version = kGaugeHeaderVersion, .name = "Plain", .elementList = gPlainElements};
GaugeHeader gQuiet = {.version = kGaugeHeaderVersion, .name = "Quiet", .elementList = gQuietElements};

extern "C" {
GAUGE_EXPORT ImportEntry ImportTable[2] = {{.id = kPanelsModuleId}, {}};
GAUGE_EXPORT ModuleLinkage<2> Linkage = {
    .head = {.id = 0x13, .init = nothing, .deinit = nothing, .version = kModuleLinkVersion},
    .gauges = {&gPlain, &gQuiet, nullptr},
};
}
