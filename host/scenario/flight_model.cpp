#include "flight_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "panels/sim_variables.h"

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

// Speeds in the raw units the simulator serves them in.
constexpr double kSpeedUnitsPerKmh = 1.0 / kSpeedToKmh;

}  // namespace

FlightModel::FlightModel(const FlightStart& start, double variationDeg, double updatesPerSecond,
                         int64_t firstTick)
    : variation_(variationDeg), dt_(1.0 / updatesPerSecond) {
    state_.tick = firstTick;
    state_.latitudeDeg = start.latitudeDeg;
    state_.longitudeDeg = start.longitudeDeg;
    state_.headingDeg = wrapHeading(start.headingDeg);
    state_.speedKmh = start.speedKmh;
}

double FlightModel::turnRateFor(double bankDeg, double speedKmh) {
    return kGravity * std::tan(bankDeg * kDeg) / (speedKmh / 3.6) / kDeg;
}

double FlightModel::bankFor(double turnRateDps, double speedKmh) {
    return std::atan(turnRateDps * kDeg * (speedKmh / 3.6) / kGravity) / kDeg;
}

double FlightModel::magneticHeadingDeg() const { return wrapHeading(state_.headingDeg - variation_); }

void FlightModel::step() {
    AircraftState& s = state_;
    const double roll = kRollRateDps * dt_;
    s.bankDeg += std::clamp(targetBank_ - s.bankDeg, -roll, roll);
    s.accelKmhPerSec = accel_;
    s.speedKmh = std::max(1.0, s.speedKmh + accel_ * dt_);
    s.turnRateDps = turnRateFor(s.bankDeg, s.speedKmh);

    // Along the great circle of the present heading for one step.
    const double distance = s.speedKmh / 3.6 * dt_ / kEarthRadiusM;  // radians of arc
    const double lat = s.latitudeDeg * kDeg, lon = s.longitudeDeg * kDeg;
    const double hdg = s.headingDeg * kDeg;
    const double newLat = std::asin(std::sin(lat) * std::cos(distance) +
                                    std::cos(lat) * std::sin(distance) * std::cos(hdg));
    const double dLon = std::atan2(std::sin(hdg) * std::sin(distance) * std::cos(lat),
                                   std::cos(distance) - std::sin(lat) * std::sin(newLat));
    // The heading at the far end of the arc, then the turn of this step. Taken from the
    // start point's heading and latitude: no difference of near-equal products, so a
    // step's last bits of sine and cosine stay last bits of the heading.
    const double arriving = std::atan2(std::sin(hdg) * std::cos(lat),
                                       std::cos(hdg) * std::cos(distance) * std::cos(lat) -
                                           std::sin(lat) * std::sin(distance));
    s.latitudeDeg = newLat / kDeg;
    s.longitudeDeg = std::remainder((lon + dLon) / kDeg, 360.0);
    const double arrivingHeading = distance > 0 ? wrapHeading(arriving / kDeg) : s.headingDeg;
    s.headingDeg = wrapHeading(arrivingHeading + s.turnRateDps * dt_);

    s.timeSec += dt_;
    s.tick += 1;
}

std::array<double, kFlightVariables.size()> FlightModel::simulatorValues() const {
    const AircraftState& s = state_;
    return {static_cast<double>(s.tick),
            s.timeSec,
            s.turnRateDps * kTurnRateUnitsPerDegPerSec,
            -s.bankDeg,
            s.speedKmh * kSpeedUnitsPerKmh,
            0.0,  // coordinated: no sideways speed
            s.headingDeg,
            s.latitudeDeg * kLatitudeUnitsPerDeg,
            magneticHeadingDeg()};
}
