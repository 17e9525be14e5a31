#include "magnetic_sensor.h"

#include <cmath>

namespace {

constexpr double kFieldStrength = 1.0;

double limit(double x, double bound) {
    if (x > bound) return bound;
    if (x < -bound) return -bound;
    return x;
}

}  // namespace

double sense(SensorState& s, const SimInputs& in, double pendulumTarget) {
    const double absLat = in.latDeg <= 0.0 ? -in.latDeg : in.latDeg;
    const double dip = 90.0 * std::pow(std::sin(absLat * kDegToRadTilt), 1.2);
    // This update's pitch is the acceleration tilt of the one before; the filter's
    // step for the next waits on nothing here, and runs while the dip's calls do.
    const double pitch = limit(s.accelAngle, 20.0);
    stepAcceleration(s, in);

    // An undefined target (the turn angle of a speed too great to square, in no turn)
    // leaves the pendulum where it was; taken in, it would stay undefined for good.
    const double pendulum = limit((pendulumTarget - s.pendulum) * 0.2 + s.pendulum, 20.0);
    if (!std::isnan(pendulum)) s.pendulum = pendulum;
    const double tilt = in.bankDeg - s.pendulum;

    // The field in the aircraft's axes: along the nose, across, vertical.
    const double d = dip * kDegToRadField;
    const double m = in.magHeadingDeg * kDegToRadField;
    const double x = std::cos(d) * std::cos(m) * kFieldStrength;
    const double y = std::cos(d) * std::sin(m) * kFieldStrength;
    const double z = std::sin(d) * kFieldStrength;

    // Roll rotation in the across-vertical plane.
    const double r = std::pow(z * z + y * y, 0.5);
    const double alpha = std::asin(limit(y / r, 1.0)) * kRadToDegHeading;
    double yRolled;
    double zRolled;
    if (in.latDeg >= 0.0) {
        yRolled = std::sin((alpha + tilt) * kDegToRadField) * r;
        zRolled = std::cos((alpha + tilt) * kDegToRadField) * r;
    } else {
        yRolled = std::sin((alpha - tilt) * kDegToRadField) * r;
        zRolled = -std::cos((alpha - tilt) * kDegToRadField) * r;
    }

    // Pitch rotation in the along-vertical plane.
    const double q = pitch * kDegToRadTilt;
    const double xPitched = std::sin(q) * zRolled + std::cos(q) * x;

    double heading = std::atan(yRolled / xPitched) * kRadToDegHeading;
    if (xPitched < 0.0) heading += 180.0;
    if (heading < 0.0) heading += 360.0;

    // 0/0 at the magnetic equator heading north, or any other undefined result.
    if (std::isfinite(heading)) s.lastSensed = heading;
    return s.lastSensed;
}

void stepAcceleration(SensorState& s, const SimInputs& in) {
    if (in.timeSec != s.prevTime) {
        const double a = (in.speedLon - s.prevSpeed) * (1 / 3.6) / (in.timeSec - s.prevTime);
        s.prevSpeed = in.speedLon;
        s.prevTime = in.timeSec;
        // Speed and time both differing by more than the largest double make the
        // acceleration infinity over infinity: the filter stays as it was.
        const double filtered = limit((a - s.accelFiltered) * 0.05 + s.accelFiltered, 10.0);
        if (!std::isnan(filtered)) s.accelFiltered = filtered;
    }
    s.accelAngle = std::atan(s.accelFiltered * (1 / 9.81)) * kRadToDegTilt;
}
