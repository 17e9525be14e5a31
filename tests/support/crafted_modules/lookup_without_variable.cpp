// A gauge that asks the host for a simulator variable through a null pointer at
// each update. Its callback counts every call into the user data of its own header,
// the one its linkage names (the host hands the gauge a copy), so that the host's
// tests see that none comes after the refusal.
#include "crafted.h"

namespace {
extern GaugeHeader header;
void GAUGE_CALL lookUpNothing(GaugeHeader*, int32_t service, uint32_t) {
    ++header.userData;
    if (service == kServicePreUpdate) hostServices()->lookup_var(nullptr);
}

StaticImageElement root = crafted::image();
ElementHeader* elements[2] = {&root.header, nullptr};
GaugeHeader header = [] {
    GaugeHeader h = crafted::gauge("Lookup", elements);
    h.callback = lookUpNothing;
    return h;
}();
}  // namespace

extern "C" {
GAUGE_EXPORT ModuleLinkage<1> Linkage = {crafted::kHead, {&header, nullptr}};
}
