// The gauges' callbacks: what each gauge does on the host's services.
#pragma once

#include "panels/gauge_records.h"

// Service 6: the remote magnetic compass's update, then its readout timer.
void GAUGE_CALL dmkGaugeCallback(GaugeHeader* gauge, int32_t service, uint32_t extra);
// Service 14 seeds the gyro from the tick; service 6 is the gyro-magnetic compass's
// update, then its readout timer.
void GAUGE_CALL dgmkGaugeCallback(GaugeHeader* gauge, int32_t service, uint32_t extra);
// The key and the lamp do nothing on any service: they work on the DGMK's state.
void GAUGE_CALL passiveGaugeCallback(GaugeHeader* gauge, int32_t service, uint32_t extra);
