// A gauge header whose gauge callback is null, as the platform's header macros make
// one: no service is sent to it.
#include "crafted.h"

namespace {
StaticImageElement root = crafted::image();
ElementHeader* elements[2] = {&root.header, nullptr};
GaugeHeader first = crafted::gauge("First", elements);
GaugeHeader uncalled = [] {
    GaugeHeader h = crafted::gauge("Uncalled", elements);
    h.callback = nullptr;
    return h;
}();
}  // namespace

extern "C" {
GAUGE_EXPORT ModuleLinkage<2> Linkage = {crafted::kHead, {&first, &uncalled, nullptr}};
}
