/*
 * Runs the two compass dials from the panel host's service calls. On pre-update a dial refreshes
 * its inputs, steps its compass, then counts its readout down to show or hide it. The gyro dial is
 * also seeded when it connects to its window. Neither dial acts before the host's services table
 * is present.
 */
#include "gauge_callbacks.h"

#include <cmath>

#include "exports.h"
#include "instances.h"
#include "x87_precision.h"

namespace {

// Card, needle, index, readout: the readout is four levels below the face.
constexpr int kReadoutDepth = 4;

// Shows or hides the dial's readout, reached by the walk from its gauge header.
void showReadoutElement(GaugeHeader* gauge, bool visible) {
    ElementHeader* readout = gauge->elementList[0];
    // Relies on each level's first child being the next link; a level added to or taken from
    // DialTree needs kReadoutDepth changed too, or the hidden bit lands on the wrong element.
    for (int level = 0; level < kReadoutDepth; ++level) readout = readout->children[0];
    if (visible) {
        readout->imageFlags &= ~kImageHidden;
    } else {
        readout->imageFlags |= kImageHidden;
    }
}

}  // namespace

void GAUGE_CALL dmkGaugeCallback(GaugeHeader* gauge, int32_t service, uint32_t /*extra*/) {
    if (service != kServicePreUpdate || hostServices() == nullptr) return;
    [[maybe_unused]] const DoublePrecisionScope precision;
    refreshInputs<kVarsDmk>(gDmk.inputs);
    dmkUpdate(gDmk, gDmk.inputs);
    showReadoutElement(gauge, readoutTimer(gDmkCourse));
}

void GAUGE_CALL dgmkGaugeCallback(GaugeHeader* gauge, int32_t service, uint32_t /*extra*/) {
    const PanelServices* host = hostServices();
    if (host == nullptr) return;
    [[maybe_unused]] const DoublePrecisionScope precision;
    if (service == kServiceConnectToWindow) {
        ModuleVar& tickVar = gModuleVars.vars[kVarTick];
        host->lookup_var(&tickVar);
        // Tick 400 seeds a drift of 41 degrees (400 % 359) and a rate of 0.012.
        const int32_t tick =
            std::isfinite(tickVar.value) ? tickFromValue(tickVar.value) : gDgmk.inputs.tick;
        dgmkStartup(gDgmk, tick);
    } else if (service == kServicePreUpdate) {
        refreshInputs<kVarsAll>(gDgmk.inputs);
        dgmkUpdate(gDgmk, gDgmk.inputs);
        showReadoutElement(gauge, readoutTimer(gDgmkCourse));
    }
}

void GAUGE_CALL passiveGaugeCallback(GaugeHeader*, int32_t, uint32_t) {}
