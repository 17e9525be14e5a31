// Headings as the host reckons them: degrees clockwise from north, within [0, 360),
// and differences between two of them the shorter way round. (The gauges' own
// single-step wrapping is the instrument's, in gauge/inputs/sim_inputs.h.)
#pragma once

#include <cmath>

// The heading within [0, 360).
inline double wrapHeading(double deg) {
    deg = std::fmod(deg, 360.0);
    return deg < 0 ? deg + 360.0 : deg;
}

// a − b, the shorter way round: within [−180, 180].
inline double headingDifference(double a, double b) {
    double d = std::fmod(a - b, 360.0);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}
