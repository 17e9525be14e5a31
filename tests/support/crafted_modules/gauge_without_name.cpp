// A gauge header whose name is null.
#include "crafted.h"

namespace {
StaticImageElement root = crafted::image();
ElementHeader* elements[2] = {&root.header, nullptr};
GaugeHeader header = crafted::gauge(nullptr, elements);
}  // namespace

extern "C" {
GAUGE_EXPORT ModuleLinkage<1> Linkage = {crafted::kHead, {&header, nullptr}};
}
