// A needle whose nonlinearity table claims more points than a needle may have.
#include "crafted.h"

namespace {
constinit NonlinearityPoint scale[2] = {{{0, 0}, 0, 0}, {{0, 0}, 1, 90}};
constinit NeedleElement needle = {.header = {.kind = ElementKind::Needle, .bitmapId = kNoBitmap},
                                  .nonlinearity = scale,
                                  .nonlinearityCount = 100000};
constinit ElementHeader* children[2] = {&needle.header, nullptr};
constinit StaticImageElement root = crafted::image(children);
constinit ElementHeader* elements[2] = {&root.header, nullptr};
constinit GaugeHeader header = crafted::gauge("Scale", elements);
}  // namespace

extern "C" {
GAUGE_EXPORT ModuleLinkage<1> Linkage = {crafted::kHead, {&header, nullptr}};
}
