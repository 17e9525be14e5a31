/*
 * Each press writes a count of 18 and a flag into the shared compass state; the lamp callback only
 * reads that state.
 */
#include "sync_key_and_lamp.h"

#include "../model/dgmk_compass.h"

namespace {

constexpr int8_t kSyncCountOnPress = 18;

}  // namespace

int32_t GAUGE_CALL syncKeyHandler(const PixelPoint*, uint32_t) {
    gDgmk.syncCount = kSyncCountOnPress;
    gDgmk.fastSlew = 1;
    return 1;
}

double GAUGE_CALL correctionLampCallback(ElementHeader*) {
    return gDgmk.correctionOn == 0 ? 0.0 : -1.0;
}

void GAUGE_CALL passiveGaugeCallback(GaugeHeader*, int32_t, uint32_t) {}
