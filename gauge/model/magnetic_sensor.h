// The pendulous magnetic sensor shared by both dials: the Earth's field, dipping
// with latitude, resolved into the aircraft's axes and read back through the
// sensor's tilt in roll (bank against the pendulum) and pitch (acceleration).
#pragma once

#include "../inputs/sim_inputs.h"

// Degree/radian factors. Each is used where the instrument's arithmetic uses it;
// they differ in the last digits and those digits are part of its behaviour.
inline constexpr double kDegToRadField = 0.01745329251994;     // field and roll rotations
inline constexpr double kDegToRadTilt = 1 / 57.295779513;      // dip, pitch and turn angle
inline constexpr double kDegToRadDrift = 1 / 57.3;             // the gyro's Earth-rate drift
inline constexpr double kRadToDegHeading = 57.29577951308232;  // 180/pi: sensed angles
inline constexpr double kRadToDegTilt = 57.295779513;          // acceleration and turn angle

struct SensorState {
    double pendulum;       // filtered pendulum angle, degrees, within +-20
    double accelFiltered;  // filtered longitudinal acceleration, m/s^2, within +-10
    double accelAngle;     // acceleration tilt, degrees, from the previous update
    double prevSpeed;      // speedLon at the last acceleration step
    double prevTime;       // timeSec at the last acceleration step
    double lastSensed;     // the last defined sensed heading; 0 before the first
};

// The sensed magnetic heading in degrees, within [0, 360]. Where the field's
// components leave it undefined the previous sensed heading stands; where the
// pendulum's target is undefined, the pendulum stands. Its pitch is the acceleration
// tilt of the update before; it then takes the acceleration filter's step for the
// next (stepAcceleration), which nothing else of the update reads.
double sense(SensorState& s, const SimInputs& in, double pendulumTarget);

// Longitudinal acceleration filter, stepped once each update for the next sense.
void stepAcceleration(SensorState& s, const SimInputs& in);
