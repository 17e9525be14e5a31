// The sound parts of a crafted gauge module: a gauge header with one static image
// for its tree and a mouse table that ends, the import table, the panel's services
// as the host wrote them, and a way to declare the linkage. Each crafted module is one source that includes this once and
// spoils one thing the host follows.
#pragma once

#include "panels/record_builders.h"

namespace crafted {

inline void GAUGE_CALL noService(GaugeHeader*, int32_t, uint32_t) {}

// The lists' pointer types are the records' own, whatever their const-ness.
using ChildList = decltype(ElementHeader::children);
using ElementList = decltype(GaugeHeader::elementList);
using MouseTable = decltype(GaugeHeader::mouseTable);

inline constinit MouseRect gEndOfMouseTable[] = {endOfList()};

// No bitmap, no gauge to point back to.
constexpr StaticImageElement image(ChildList children = nullptr) {
    return staticImage(kNoBitmap, nullptr, 0, children);
}

constexpr GaugeHeader gauge(const char* name, ElementList elements,
                            MouseTable mouse = gEndOfMouseTable) {
    return {.version = kGaugeHeaderVersion,
            .name = name,
            .elementList = elements,
            .mouseTable = mouse,
            .callback = noService};
}

constexpr ModuleHead kHead = {.id = 0x7E, .version = kModuleLinkVersion};

}  // namespace crafted

// A module that spoils its import table declares its own.
#ifndef CRAFTED_OWN_IMPORT_TABLE
#include "panels/import_table.h"

extern "C" {
GAUGE_EXPORT ImportEntry ImportTable[2] = {{.id = kPanelsModuleId}, {}};
}
#endif
