// A needle whose nonlinearity table lies at an address no loaded image holds.
#include "crafted.h"

namespace {
// Filled at load: an address is no constant.
NeedleElement needle = {.header = {.kind = ElementKind::Needle, .bitmapId = kNoBitmap},
                        .nonlinearity = reinterpret_cast<NonlinearityPoint*>(uintptr_t{16}),
                        .nonlinearityCount = 3};
ElementHeader* children[2] = {&needle.header, nullptr};
StaticImageElement root = crafted::image(children);
ElementHeader* elements[2] = {&root.header, nullptr};
GaugeHeader header = crafted::gauge("Scale", elements);
}  // namespace

extern "C" {
GAUGE_EXPORT ModuleLinkage<1> Linkage = {crafted::kHead, {&header, nullptr}};
}
