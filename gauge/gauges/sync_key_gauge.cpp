// "DGMK_SoglKey", the gyro-magnetic compass's sync push-button: its header, element
// tree and mouse table.
#include "../module/exports.h"
#include "../module/gauge_callbacks.h"
#include "../module/instances.h"
#include "face_records.h"
#include "panels/gauge_header.h"

namespace {

// Holding the key slaves the gyro fast: each press (and each repeat) re-arms it.
int32_t GAUGE_CALL syncKeyHandler(const PixelPoint*, uint32_t) {
    pressSyncKey(gDgmk);
    return 1;
}

constinit StaticImageElement syncKeyFace = staticImage(kBitmapSyncKey, &gSyncKeyHeader, kFaceFlags, nullptr);
constinit ElementHeader* syncKeyElements[2] = {&syncKeyFace.header, nullptr};

constinit MouseRect syncKeyMouse[4] = {
    parentArea(),
    area(0, 0, 44, 43, kCursorHand, kMouseLeftRepeat, syncKeyHandler),
    endParent(),
    endOfList(),
};

}  // namespace

constinit GaugeHeader gSyncKeyHeader =
    gaugeHeader<syncKeyElements>("DGMK_SoglKey", 25, syncKeyMouse, passiveGaugeCallback);
