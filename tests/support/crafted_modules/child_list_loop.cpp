// An element tree whose child list leads back to its root: root, child, root, ...
#include "crafted.h"

namespace {
extern StaticImageElement root;
ElementHeader* backToRoot[2] = {&root.header, nullptr};
StaticImageElement child = crafted::image(backToRoot);
ElementHeader* children[2] = {&child.header, nullptr};
StaticImageElement root = crafted::image(children);
ElementHeader* elements[2] = {&root.header, nullptr};
GaugeHeader header = crafted::gauge("Loop", elements);
}  // namespace

extern "C" {
GAUGE_EXPORT ModuleLinkage<1> Linkage = {crafted::kHead, {&header, nullptr}};
}
