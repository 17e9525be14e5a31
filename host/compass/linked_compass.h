// The compass module linked into the program (the WebAssembly build): its exports and
// its bitmaps' table, checked as a loaded module is.
#pragma once

#include "host/loader/gauge_module.h"

GaugeModule linkedCompass();
