// A gauge module of the tests' own whose code never returns: "Spinner", a grey plate,
// spins forever in its first update.
#include "panels/gauge_records.h"

namespace {

constexpr uint32_t kBitmapBack = 0x2000;  // 64 x 32, a grey plate

volatile bool gSpinning = true;  // never cleared: a loop the compiler must keep

void GAUGE_CALL spin(GaugeHeader*, int32_t service, uint32_t) {
    if (service != kServicePreUpdate) return;
    while (gSpinning) {
    }
}

void GAUGE_CALL nothing() {}

StaticImageElement gPlate = {.header = {.kind = ElementKind::StaticImage, .bitmapId = kBitmapBack}};
ElementHeader* gElements[] = {&gPlate.header, nullptr};
MouseRect gNoMouse[] = {{.kind = MouseRectKind::EndOfList}};

}  // namespace

GaugeHeader gSpinner = {.version = kGaugeHeaderVersion, .name = "Spinner",
                        .elementList = gElements, .mouseTable = gNoMouse, .callback = spin};

extern "C" {
GAUGE_EXPORT ImportEntry ImportTable[2] = {{.id = kPanelsModuleId}, {}};
GAUGE_EXPORT ModuleLinkage<1> Linkage = {
    .head = {.id = 0x13, .init = nothing, .deinit = nothing, .version = kModuleLinkVersion},
    .gauges = {&gSpinner, nullptr},
};
}
