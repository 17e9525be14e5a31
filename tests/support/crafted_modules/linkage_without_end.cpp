// A linkage whose gauge list lacks its null entry: the words after it are no
// gauge headers.
#include "crafted.h"

namespace {
StaticImageElement root = crafted::image();
ElementHeader* elements[2] = {&root.header, nullptr};
GaugeHeader first = crafted::gauge("First", elements);
GaugeHeader second = crafted::gauge("Second", elements);
}  // namespace

struct UnendedLinkage {
    ModuleHead head;
    GaugeHeader* gauges[2];
    uintptr_t following[4];
};

extern "C" {
GAUGE_EXPORT UnendedLinkage Linkage = {
    crafted::kHead, {&first, &second}, {~uintptr_t{0}, ~uintptr_t{0}, ~uintptr_t{0}, ~uintptr_t{0}}};
}
