// A linkage that lists one sound gauge header three thousand times, then ends.
#include <cstddef>

#include "crafted.h"

namespace {
StaticImageElement root = crafted::image();
ElementHeader* elements[2] = {&root.header, nullptr};
GaugeHeader header = crafted::gauge("Many", elements);

constexpr size_t kListed = 3000;

constexpr ModuleLinkage<kListed> manyTimes() {
    ModuleLinkage<kListed> linkage{.head = crafted::kHead};
    for (size_t i = 0; i < kListed; ++i) linkage.gauges[i] = &header;
    return linkage;
}
}  // namespace

extern "C" {
GAUGE_EXPORT constinit ModuleLinkage<kListed> Linkage = manyTimes();
}
