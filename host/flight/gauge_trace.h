// The trace's columns for the gauges of any module, beside the compass's own: each
// element's callback value and each string's text, named by module, gauge and
// element, and the key events the gauges triggered.
#pragma once

#include "replay.h"

// For every gauge the panel serves that is not of `ours` (null: every gauge) nor the
// recorder's, in the order served: one column per element with a callback value (needles, sprites,
// icons, strings), `FILE!GAUGE.KINDn` (n counting that gauge's elements of that kind
// in its tree from 1, parents first), and for a string `FILE!GAUGE.stringn.text`
// beside it; two for a slider's or a moving image's x and y, `FILE!GAUGE.slidern.x`
// and `.y` (`movingn` for a moving image); then, when there is any such gauge, `key_events`: the update's key
// events as NAME=VALUE, space-separated. Empty when every gauge is ours.
TraceColumns otherGaugesTrace(const Panel& panel, const GaugeModule* ours);

// `first`'s columns, then `second`'s.
TraceColumns joinTrace(TraceColumns first, TraceColumns second);
