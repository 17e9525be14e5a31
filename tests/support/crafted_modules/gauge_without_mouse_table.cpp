// A gauge header whose mouse table is null, as the platform's header macros make
// one: it has no areas to click.
#include "crafted.h"

namespace {
StaticImageElement root = crafted::image();
ElementHeader* elements[2] = {&root.header, nullptr};
GaugeHeader header = crafted::gauge("Mouseless", elements, nullptr);
}  // namespace

extern "C" {
GAUGE_EXPORT ModuleLinkage<1> Linkage = {crafted::kHead, {&header, nullptr}};
}
