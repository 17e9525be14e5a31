// The module's two exports: the import table, where the host writes its services
// table before any gauge runs (declared for every module in panels/), and the
// linkage that lists the gauges.
#pragma once

#include "panels/import_table.h"

// The compass module's linkage: its four gauges.
inline constexpr size_t kCompassGaugeCount = 4;
using CompassLinkage = ModuleLinkage<kCompassGaugeCount>;
static_assert(offsetof(CompassLinkage, gauges) == sizeof(ModuleHead),
              "hosts find the gauge list right after the head");

extern "C" {
GAUGE_EXPORT extern CompassLinkage Linkage;
}

// The four gauge headers, each defined beside its element tree and mouse table
// (gauges/); their elements point back to them.
extern GaugeHeader gDmkHeader;
extern GaugeHeader gDgmkHeader;
extern GaugeHeader gSyncKeyHeader;
extern GaugeHeader gLampHeader;
