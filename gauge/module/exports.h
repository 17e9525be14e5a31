// The module's two exports: the import table, where the host writes its services
// table before any gauge runs, and the linkage that lists the gauges.
#pragma once

#include "gauge_records.h"

extern "C" {
GAUGE_EXPORT extern ImportEntry ImportTable[2];
GAUGE_EXPORT extern ModuleLinkage Linkage;
}

// The four gauge headers, which their elements point back to.
extern GaugeHeader gDmkHeader;
extern GaugeHeader gDgmkHeader;
extern GaugeHeader gSyncKeyHeader;
extern GaugeHeader gLampHeader;

// Null until the host has written the table.
inline const PanelServices* hostServices() { return ImportTable[0].table; }
