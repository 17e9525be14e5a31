// "VykKorrLamp", the lamp lit while the gyro-magnetic compass's magnetic correction
// is cut out: its header, element tree and mouse table.
#include "../module/exports.h"
#include "../module/gauge_callbacks.h"
#include "../module/instances.h"
#include "face_records.h"
#include "panels/gauge_header.h"

namespace {

// Image 0 (the lit lens) while magnetic correction is cut out, none otherwise.
double GAUGE_CALL correctionLampCallback(ElementHeader*) {
    return correctionCutOut(gDgmk) ? 0.0 : -1.0;
}

constinit IconElement litLens = icon(kBitmapLampLit, {0, 0}, 1, &gLampHeader, kLitLensFlags,
                                     correctionLampCallback, nullptr);
constinit ElementHeader* litLensList[] = {&litLens.header, nullptr};
constinit StaticImageElement lampFitting =
    staticImage(kBitmapLampUnlit, &gLampHeader, kFaceFlags, litLensList);
constinit ElementHeader* lampElements[2] = {&lampFitting.header, nullptr};

// No click areas: the parent and end entries only.
constinit MouseRect lampMouse[3] = {parentArea(), endParent(), endOfList()};

}  // namespace

constinit GaugeHeader gLampHeader =
    gaugeHeader<lampElements>("VykKorrLamp", 25, lampMouse, passiveGaugeCallback);
