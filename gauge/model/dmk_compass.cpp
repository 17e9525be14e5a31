#include "dmk_compass.h"


void dmkUpdate(DmkCompass& c, const SimInputs& in) {
    // The pendulum has no target of its own here: it stays level, so the roll tilt
    // is the whole bank angle.
    const double sensed = sense(c.sensor, in, 0.0);
    if (in.tick != c.prevTick) {
        const double d = wrapSigned180(sensed - c.heading);
        c.heading = wrap360(d * 0.1 + c.heading);
    }
    c.prevTick = in.tick;
}
