// A gauge module of the tests' own that rewrites its records as it runs. "Rewriter" is
// a grey plate with a lamp, dark; at its first update it hands its plate another
// child list, the lamp lit (the host follows the new tree); at its tenth it makes the
// lit lamp a child of itself, a loop, and is refused. Its header's user word counts
// every call of its gauge callback, for a test to see that none came after.
#include "panels/gauge_records.h"

namespace {

constexpr uint32_t kBitmapBack = 0x2000;  // 64 x 32, a grey plate
constexpr uint32_t kBitmapLit = 0x2020;   // two 32 x 32 frames: dark, white
constexpr uint32_t kLoopAtUpdate = 10;

double GAUGE_CALL dark(ElementHeader*) { return 0; }
double GAUGE_CALL lit(ElementHeader*) { return 1; }

void GAUGE_CALL nothing() {}

IconElement lamp(ElementCallback callback) {
    return {.header = {.kind = ElementKind::Icon, .bitmapId = kBitmapLit, .position = {16, 0}},
            .switchType = IconSwitch::SetCurrent,
            .scale = 1.0,
            .imageCount = 2,
            .callback = callback};
}

IconElement gDarkLamp = lamp(dark);
IconElement gLitLamp = lamp(lit);
ElementHeader* gDarkChildren[] = {&gDarkLamp.header, nullptr};
ElementHeader* gLitChildren[] = {&gLitLamp.header, nullptr};
StaticImageElement gPlate = {.header = {.kind = ElementKind::StaticImage,
                                        .bitmapId = kBitmapBack,
                                        .children = gDarkChildren}};
ElementHeader* gElements[] = {&gPlate.header, nullptr};
MouseRect gNoMouse[] = {{.kind = MouseRectKind::EndOfList}};
uint32_t gUpdates = 0;

}  // namespace

// Its calls are counted in its own header, the one its linkage names: the host hands
// the gauge a copy of it.
extern GaugeHeader gRewriter;

namespace {

void GAUGE_CALL rewriting(GaugeHeader*, int32_t service, uint32_t) {
    ++gRewriter.userData;
    if (service != kServicePreUpdate) return;
    ++gUpdates;
    if (gUpdates == 1) gPlate.header.children = gLitChildren;
    if (gUpdates == kLoopAtUpdate) gLitLamp.header.children = gLitChildren;
}

}  // namespace

GaugeHeader gRewriter = {.version = kGaugeHeaderVersion, .name = "Rewriter",
                         .elementList = gElements, .mouseTable = gNoMouse,
                         .callback = rewriting};

extern "C" {
GAUGE_EXPORT ImportEntry ImportTable[2] = {{.id = kPanelsModuleId}, {}};
GAUGE_EXPORT ModuleLinkage<1> Linkage = {
    .head = {.id = 0x13, .init = nothing, .deinit = nothing, .version = kModuleLinkVersion},
    .gauges = {&gRewriter, nullptr},
};
}
