// An import table declared constant: the compiler puts it in read-only data, where
// the host cannot write the services table into it.
#define CRAFTED_OWN_IMPORT_TABLE
#include "crafted.h"

namespace {
StaticImageElement root = crafted::image();
ElementHeader* elements[2] = {&root.header, nullptr};
GaugeHeader header = crafted::gauge("Constant", elements);
}  // namespace

// "extern" in the declaration itself: a constant has internal linkage otherwise.
extern "C" GAUGE_EXPORT const ImportEntry ImportTable[2] = {{.id = kPanelsModuleId}, {}};

extern "C" {
GAUGE_EXPORT ModuleLinkage<1> Linkage = {crafted::kHead, {&header, nullptr}};
}
