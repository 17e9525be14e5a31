// The compass panel a drawing command shows when it is given no panel file.
#pragma once

#include "host/layout/panel_layout.h"

// The four compass gauges side by side: the DMK, the DGMK, and to their right the
// correction lamp above the sync key, each at its header's size. For a module
// without them, its own gauges side by side in linkage order.
PanelLayout defaultLayout(const Panel& panel);
