// A second gauge module of the tests' own, to stand on one panel beside the compass.
// "Counter" shows how many updates its callback has seen (an icon of four frames,
// the count modulo four) and, lit, that its window has been connected (service 14).
// "DMK" shares its name with the compass's dial: a click anywhere on it lights it.
#include "panels/gauge_records.h"

namespace {

constexpr uint32_t kBitmapBack = 0x2000;   // 64 x 32, a grey plate
constexpr uint32_t kBitmapCount = 0x2010;  // four 32 x 32 frames: red, green, blue, yellow
constexpr uint32_t kBitmapLit = 0x2020;    // two 32 x 32 frames: dark, white

int gUpdates = 0;
bool gConnected = false;
bool gClicked = false;

void GAUGE_CALL counterCallback(GaugeHeader*, int32_t service, uint32_t) {
    if (service == kServicePreUpdate) ++gUpdates;
    if (service == kServiceConnectToWindow) gConnected = true;
}

void GAUGE_CALL quietCallback(GaugeHeader*, int32_t, uint32_t) {}

double GAUGE_CALL countImage(ElementHeader*) { return gUpdates % 4; }
double GAUGE_CALL connectedImage(ElementHeader*) { return gConnected ? 1 : 0; }
double GAUGE_CALL clickedImage(ElementHeader*) { return gClicked ? 1 : 0; }

int32_t GAUGE_CALL clickHandler(const PixelPoint*, uint32_t) {
    gClicked = true;
    return 1;
}

void GAUGE_CALL nothing() {}

}  // namespace

extern GaugeHeader gCounter;
extern GaugeHeader gNamesake;

namespace {

IconElement icon(uint32_t bitmap, int32_t x, int32_t frames, GaugeHeader& gauge,
                 ElementCallback callback) {
    return {.header = {.kind = ElementKind::Icon, .bitmapId = bitmap, .position = {x, 0},
                       .gauge = &gauge},
            .switchType = IconSwitch::SetCurrent,
            .scale = 1.0,
            .imageCount = frames,
            .callback = callback};
}

IconElement gCount = icon(kBitmapCount, 0, 4, gCounter, countImage);
IconElement gConnectedLamp = icon(kBitmapLit, 32, 2, gCounter, connectedImage);
ElementHeader* gCounterChildren[] = {&gCount.header, &gConnectedLamp.header, nullptr};
StaticImageElement gCounterBack = {.header = {.kind = ElementKind::StaticImage,
                                              .bitmapId = kBitmapBack,
                                              .gauge = &gCounter,
                                              .children = gCounterChildren}};
ElementHeader* gCounterElements[] = {&gCounterBack.header, nullptr};

IconElement gClickedLamp = icon(kBitmapLit, 0, 2, gNamesake, clickedImage);
ElementHeader* gNamesakeChildren[] = {&gClickedLamp.header, nullptr};
StaticImageElement gNamesakeBack = {.header = {.kind = ElementKind::StaticImage,
                                               .bitmapId = kBitmapBack,
                                               .gauge = &gNamesake,
                                               .children = gNamesakeChildren}};
ElementHeader* gNamesakeElements[] = {&gNamesakeBack.header, nullptr};

MouseRect gNoMouse[] = {{.kind = MouseRectKind::EndOfList}};
MouseRect gNamesakeMouse[] = {
    {.kind = MouseRectKind::Parent},
    {.kind = MouseRectKind::Child, .width = 64, .height = 32, .cursor = kCursorHand,
     .trigger = kMouseLeftSingle, .handler = clickHandler},
    {.kind = MouseRectKind::EndParent},
    {.kind = MouseRectKind::EndOfList},
};

}  // namespace

GaugeHeader gCounter = {.version = kGaugeHeaderVersion, .name = "Counter",
                        .elementList = gCounterElements, .mouseTable = gNoMouse,
                        .callback = counterCallback};
GaugeHeader gNamesake = {.version = kGaugeHeaderVersion, .name = "DMK",
                         .elementList = gNamesakeElements, .mouseTable = gNamesakeMouse,
                         .callback = quietCallback};

extern "C" {
GAUGE_EXPORT ImportEntry ImportTable[2] = {{.id = kPanelsModuleId}, {}};
GAUGE_EXPORT ModuleLinkage<2> Linkage = {
    .head = {.id = 0x13, .init = nothing, .deinit = nothing, .version = kModuleLinkVersion},
    .gauges = {&gCounter, &gNamesake, nullptr},
};
}
