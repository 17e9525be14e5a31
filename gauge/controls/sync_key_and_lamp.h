// The gyro-magnetic compass's sync push-button and its correction-off lamp. Both
// work on the compass's own state and keep none of their own.
#pragma once

#include "../module/gauge_records.h"

// Holding the key slaves the gyro fast: each press (and each repeat) re-arms it.
int32_t GAUGE_CALL syncKeyHandler(const PixelPoint* point, uint32_t mouseFlags);

// Image 0 (the lit lens) while magnetic correction is cut out, none otherwise.
double GAUGE_CALL correctionLampCallback(ElementHeader* element);

// The key and the lamp do nothing on any service.
void GAUGE_CALL passiveGaugeCallback(GaugeHeader* gauge, int32_t service, uint32_t extra);
