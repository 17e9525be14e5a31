#include "dmk_compass.h"

#include "../controls/course_setter.h"
#include "../module/exports.h"
#include "../module/x87_precision.h"

constinit DmkCompass gDmk = {};

void dmkUpdate(DmkCompass& c, const SimInputs& in) {
    // The pendulum has no target of its own here: it stays level, so the roll tilt
    // is the whole bank angle.
    const double sensed = sense(c.sensor, in, 0.0);
    if (in.tick != c.prevTick) {
        const double d = wrapSigned180(sensed - c.heading);
        c.heading = wrap360(d * 0.1 + c.heading);
    }
    stepAcceleration(c.sensor, in);
    c.prevTick = in.tick;
}

void GAUGE_CALL dmkGaugeCallback(GaugeHeader* gauge, int32_t service, uint32_t /*extra*/) {
    if (service != kServicePreUpdate || hostServices() == nullptr) return;
    [[maybe_unused]] const DoublePrecisionScope precision;
    refreshInputs(gDmk.inputs, kVarsDmk);
    dmkUpdate(gDmk, gDmk.inputs);
    readoutTimer(gDmkCourse, gauge);
}
