// A gauge that asks the host for a simulator variable through a null pointer at
// each update. Its callback counts every call into its header's user data, so that
// the host's tests see that none comes after the refusal.
#include "crafted.h"

namespace {
void GAUGE_CALL lookUpNothing(GaugeHeader* header, int32_t service, uint32_t) {
    ++header->userData;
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
