// A point-mass aircraft over a spherical Earth, flying coordinated turns, serving
// the simulator variables the gauges read in the simulator's raw units.
//
// Conventions of the raw variables: bank is positive with the left wing down and
// the turn rate positive turning right, as the gauges combine them (a coordinated
// right turn has a negative bank and a positive rate). Inside the model, bank is
// positive to the right, as a pilot says it.
#pragma once

#include <array>
#include <cstdint>

#include "host/angles.h"
#include "host/flight/flight.h"


struct FlightStart {
    double latitudeDeg = 0;
    double longitudeDeg = 0;
    double headingDeg = 0;  // true
    double speedKmh = 300;  // true airspeed
};

struct AircraftState {
    int64_t tick = 0;
    double timeSec = 0;
    double latitudeDeg = 0;
    double longitudeDeg = 0;
    double headingDeg = 0;    // true, [0, 360)
    double speedKmh = 0;
    double bankDeg = 0;       // positive right wing down
    double turnRateDps = 0;   // positive turning right
    double accelKmhPerSec = 0;
};

class FlightModel {
public:
    static constexpr double kGravity = 9.80665;      // m/s^2
    static constexpr double kEarthRadiusM = 6371000.0;
    static constexpr double kRollRateDps = 10.0;     // how fast the aircraft rolls in and out

    FlightModel(const FlightStart& start, double variationDeg, double updatesPerSecond,
                int64_t firstTick);

    // What the pilot asks of the next step.
    void setTargetBank(double bankRightDeg) { targetBank_ = bankRightDeg; }
    void setAcceleration(double kmhPerSec) { accel_ = kmhPerSec; }
    // The aircraft put elsewhere, as an instructor sets a trainer: the flight goes on
    // from there with the next step.
    void resume(const AircraftState& from) { state_ = from; }
    void setVariation(double variationDeg) { variation_ = variationDeg; }

    // One gauge update's worth of flight: a new simulation step, one tick on.
    void step();

    const AircraftState& state() const { return state_; }
    double dt() const { return dt_; }
    double variationDeg() const { return variation_; }
    double magneticHeadingDeg() const;
    // The coordinated turn rate at a bank and speed, degrees per second.
    static double turnRateFor(double bankDeg, double speedKmh);
    // The bank that gives a coordinated turn rate at a speed.
    static double bankFor(double turnRateDps, double speedKmh);

    // The simulator variables of this state, raw, in the flight columns' order.
    std::array<double, kFlightVariables.size()> simulatorValues() const;

private:
    AircraftState state_;
    double variation_;
    double dt_;
    double targetBank_ = 0;
    double accel_ = 0;
};
