// A second gauge whose element list leads to an address no loaded image holds.
#include "crafted.h"

namespace {
StaticImageElement root = crafted::image();
ElementHeader* elements[2] = {&root.header, nullptr};
// Filled at load: an address is no constant.
ElementHeader* outward[2] = {reinterpret_cast<ElementHeader*>(uintptr_t{16}), nullptr};
GaugeHeader inside = crafted::gauge("Inside", elements);
GaugeHeader outside = crafted::gauge("Outward", outward);
}  // namespace

extern "C" {
GAUGE_EXPORT ModuleLinkage<2> Linkage = {crafted::kHead, {&inside, &outside, nullptr}};
}
