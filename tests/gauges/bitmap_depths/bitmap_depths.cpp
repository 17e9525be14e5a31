// A test module whose bitmaps are one picture in every form a Windows bitmap file
// takes (make_bitmaps.py): 1, 4 and 8 bits, run-length encoded and not, bottom up
// and top down; 16, 24 and 32 bits, with colour masks and without. Gauge "Depths"
// shows each as a static image, the 1-bit one its root.
#include "panels/gauge_records.h"

namespace {

constexpr uint32_t kFirstBitmap = 0x3000;
constexpr int kForms = 11;

void GAUGE_CALL quietCallback(GaugeHeader*, int32_t, uint32_t) {}
void GAUGE_CALL nothing() {}

}  // namespace

extern GaugeHeader gDepths;

namespace {

constexpr StaticImageElement image(int form) {
    return {.header = {.kind = ElementKind::StaticImage,
                       .bitmapId = kFirstBitmap + uint32_t(form),
                       .position = {8 * (form % 4), 4 * (form / 4)},
                       .gauge = &gDepths}};
}

StaticImageElement gForms[kForms - 1] = {image(1), image(2), image(3), image(4), image(5),
                                         image(6), image(7), image(8), image(9), image(10)};
ElementHeader* gChildren[kForms] = {&gForms[0].header, &gForms[1].header, &gForms[2].header,
                                    &gForms[3].header, &gForms[4].header, &gForms[5].header,
                                    &gForms[6].header, &gForms[7].header, &gForms[8].header,
                                    &gForms[9].header, nullptr};
StaticImageElement gRoot = {.header = {.kind = ElementKind::StaticImage,
                                       .bitmapId = kFirstBitmap,
                                       .gauge = &gDepths,
                                       .children = gChildren}};
ElementHeader* gElements[] = {&gRoot.header, nullptr};
MouseRect gNoMouse[] = {{.kind = MouseRectKind::EndOfList}};

}  // namespace

GaugeHeader gDepths = {.version = kGaugeHeaderVersion, .name = "Depths", .elementList = gElements,
                       .mouseTable = gNoMouse, .callback = quietCallback};

extern "C" {
GAUGE_EXPORT ImportEntry ImportTable[2] = {{.id = kPanelsModuleId}, {}};
GAUGE_EXPORT ModuleLinkage<1> Linkage = {
    .head = {.id = 0x13, .init = nothing, .deinit = nothing, .version = kModuleLinkVersion},
    .gauges = {&gDepths, nullptr},
};
}
