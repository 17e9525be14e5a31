// Raw simulator values as the host serves them, by token.
#pragma once

#include "host/panel/panel.h"

struct SimState {
    double tick = 0, time = 0, turnRate = 0, bank = 0, speedLon = 0, speedLat = 0, heading = 0,
           latitude = 0, magHeading = 0;

    static constexpr double kLatitudeUnitsPerDeg = 10001750.0 / 90.0;

    void serve(Panel& panel) const {
        panel.setVariable(1, tick);
        panel.setVariable(604, time);
        panel.setVariable(70, turnRate);
        panel.setVariable(79, bank);
        panel.setVariable(551, speedLon);
        panel.setVariable(552, speedLat);
        panel.setVariable(86, heading);
        panel.setVariable(71, latitude);
        panel.setVariable(81, magHeading);
    }
};

// Heading on the card that a dial's needle value stands for, with course 0.
inline double headingFromNeedle(double needle) {
    double h = needle + 90.0;
    while (h >= 360.0) h -= 360.0;
    while (h < 0.0) h += 360.0;
    return h;
}

// The shorter way from b to a, in degrees.
inline double angleBetween(double a, double b) {
    double d = a - b;
    while (d > 180.0) d -= 360.0;
    while (d < -180.0) d += 360.0;
    return d;
}
