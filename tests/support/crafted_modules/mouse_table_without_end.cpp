// A mouse table of three hundred parent areas and no end marker.
#include <cstddef>

#include "crafted.h"

namespace {
constexpr size_t kAreas = 300;

struct Areas {
    MouseRect rects[kAreas];
};

constexpr Areas parents() {
    Areas areas{};
    for (MouseRect& r : areas.rects) r = parentArea();
    return areas;
}

constinit Areas areas = parents();
StaticImageElement root = crafted::image();
ElementHeader* elements[2] = {&root.header, nullptr};
GaugeHeader header = crafted::gauge("Mouse", elements, areas.rects);
}  // namespace

extern "C" {
GAUGE_EXPORT ModuleLinkage<1> Linkage = {crafted::kHead, {&header, nullptr}};
}
