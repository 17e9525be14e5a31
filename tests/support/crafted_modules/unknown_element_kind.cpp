// A tree whose second child is of a kind the platform does not define.
#include "crafted.h"

namespace {
StaticImageElement known = crafted::image();
StaticImageElement unknown = {.header = {.kind = static_cast<ElementKind>(9), .bitmapId = kNoBitmap}};
ElementHeader* children[3] = {&known.header, &unknown.header, nullptr};
StaticImageElement root = crafted::image(children);
ElementHeader* elements[2] = {&root.header, nullptr};
GaugeHeader header = crafted::gauge("Kind", elements);
}  // namespace

extern "C" {
GAUGE_EXPORT ModuleLinkage<1> Linkage = {crafted::kHead, {&header, nullptr}};
}
