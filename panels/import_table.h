// The import table every module exports under this name: the host writes its
// services table into the first entry before any gauge runs.
#pragma once

#include "panels/gauge_records.h"

extern "C" {
GAUGE_EXPORT extern ImportEntry ImportTable[2];
}

// Null until the host has written the table.
inline const PanelServices* hostServices() { return ImportTable[0].table; }
