// A gauge whose root names a bitmap the module lacks, refused as the panel installs
// it; its callback counts every call into the user data of its own header, the one its
// linkage names (the host hands the gauge a copy), so that the host's tests see that
// none comes after the refusal.
#include "crafted.h"

namespace {
extern GaugeHeader header;
void GAUGE_CALL counted(GaugeHeader*, int32_t, uint32_t) { ++header.userData; }

StaticImageElement root = {.header = {.kind = ElementKind::StaticImage, .bitmapId = 0x0001}};
ElementHeader* elements[2] = {&root.header, nullptr};
GaugeHeader header = [] {
    GaugeHeader h = crafted::gauge("Counted", elements);
    h.callback = counted;
    return h;
}();
}  // namespace

extern "C" {
GAUGE_EXPORT ModuleLinkage<1> Linkage = {crafted::kHead, {&header, nullptr}};
}
