// A second gauge module of the tests' own, to stand on one panel beside the compass.
// "Counter" shows how many updates its callback has seen (an icon of four frames,
// the count modulo four) and, lit, that its window has been connected (service 14).
// "DMK" shares its name with the compass's dial: a click anywhere on it lights it.
#include "panels/gauge_header.h"
#include "panels/record_builders.h"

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

// Plain images: none of the face flags.
constinit IconElement gCount = icon(kBitmapCount, {0, 0}, 4, &gCounter, 0, countImage, nullptr);
constinit IconElement gConnectedLamp =
    icon(kBitmapLit, {32, 0}, 2, &gCounter, 0, connectedImage, nullptr);
constinit ElementHeader* gCounterChildren[] = {&gCount.header, &gConnectedLamp.header, nullptr};
constinit StaticImageElement gCounterBack = staticImage(kBitmapBack, &gCounter, 0, gCounterChildren);
constinit ElementHeader* gCounterElements[] = {&gCounterBack.header, nullptr};

constinit IconElement gClickedLamp =
    icon(kBitmapLit, {0, 0}, 2, &gNamesake, 0, clickedImage, nullptr);
constinit ElementHeader* gNamesakeChildren[] = {&gClickedLamp.header, nullptr};
constinit StaticImageElement gNamesakeBack =
    staticImage(kBitmapBack, &gNamesake, 0, gNamesakeChildren);
constinit ElementHeader* gNamesakeElements[] = {&gNamesakeBack.header, nullptr};

constinit MouseRect gNoMouse[] = {endOfList()};
constinit MouseRect gNamesakeMouse[] = {
    parentArea(),
    area(0, 0, 64, 32, kCursorHand, kMouseLeftSingle, clickHandler),
    endParent(),
    endOfList(),
};

}  // namespace

// No size in millimetres: the panel line's, else the root bitmap's.
constinit GaugeHeader gCounter = gaugeHeader<gCounterElements>("Counter", 0, gNoMouse, counterCallback);
constinit GaugeHeader gNamesake = gaugeHeader<gNamesakeElements>("DMK", 0, gNamesakeMouse, quietCallback);

extern "C" {
GAUGE_EXPORT ImportEntry ImportTable[2] = {{.id = kPanelsModuleId}, {}};
GAUGE_EXPORT ModuleLinkage<2> Linkage = {
    .head = gaugeModuleHead(nothing, nothing),
    .gauges = {&gCounter, &gNamesake, nullptr},
};
}
