// The four gauges' element trees and mouse tables.
#pragma once

#include "panels/gauge_records.h"

// One-entry element lists holding each gauge's root element.
extern ElementHeader* const gDmkElements[2];
extern ElementHeader* const gDgmkElements[2];
extern ElementHeader* const gSyncKeyElements[2];
extern ElementHeader* const gLampElements[2];

extern const MouseRect gDmkMouse[6];
extern const MouseRect gDgmkMouse[6];
extern const MouseRect gSyncKeyMouse[4];
extern const MouseRect gLampMouse[3];
