// A gauge header whose element list is null.
#include "crafted.h"

namespace {
GaugeHeader header = crafted::gauge("Bare", nullptr);
}  // namespace

extern "C" {
GAUGE_EXPORT ModuleLinkage<1> Linkage = {crafted::kHead, {&header, nullptr}};
}
