// In a steady level turn the remote magnetic compass shows the turning error of a
// compass tilted with the aircraft: Hc = atan2(sin H cos phi - tan mu sin phi, cos H),
// with H the magnetic heading, phi the bank (right positive) and mu the dip
// (negative south). North of the equator it lags turning through north and leads
// through south; south of it, the other way round.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "host/compass/flight_record.h"
#include "host/angles.h"
#include "support/fresh_module.h"

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

// The dip of the field at a latitude, as the sensor's field model has it.
double dipAt(double latDeg) {
    const double dip = 90.0 * std::pow(std::sin(std::fabs(latDeg) * kDeg), 1.2);
    return latDeg < 0 ? -dip : dip;
}

double tiltedCompass(double magHeadingDeg, double bankRightDeg, double dipDeg) {
    const double h = magHeadingDeg * kDeg, phi = bankRightDeg * kDeg, mu = dipDeg * kDeg;
    const double hc = std::atan2(std::sin(h) * std::cos(phi) - std::tan(mu) * std::sin(phi),
                                 std::cos(h)) / kDeg;
    return hc < 0 ? hc + 360.0 : hc;
}

Scenario steadyTurn(double latitude, double bank) {
    Scenario s;
    s.source = "turn";
    s.start = {latitude, 10.0, 30.0, 400.0};
    s.variationDeg = 5.0;
    ScenarioLeg settle;  // long enough for the acceleration filter to forget the start
    settle.kind = ScenarioLeg::Kind::Straight;
    settle.seconds = 80;
    ScenarioLeg turn;
    turn.kind = ScenarioLeg::Kind::Turn;
    turn.through = bank > 0 ? 400.0 : -400.0;
    turn.bank = std::fabs(bank);
    s.legs = {settle, turn};
    return s;
}

struct TurnCase {
    double latitude, bank;
};

class TurningError : public testing::TestWithParam<TurnCase> {};

TEST_P(TurningError, MagneticCompassReadsAsTiltedWithTheAircraft) {
    const TurnCase c = GetParam();
    PanelFixture f;
    const ScenarioFlight flown = flyScenario(steadyTurn(c.latitude, c.bank), *f.module);
    const std::vector<UpdateRecord> records = recordFlight(flown, f.panel);

    // What the sensor read, recovered from the lag's step on the dial: each tick the
    // shown heading closes a tenth of the way.
    int checked = 0;
    double worst = 0;
    bool lagsThroughNorth = false, leadsThroughSouth = false;
    for (size_t n = 1; n < records.size(); ++n) {
        const UpdateRecord& u = records[n];
        if (std::fabs(u.aircraft.bankDeg - c.bank) > 1e-9) continue;  // steady in the turn
        const double sensed =
            records[n - 1].dmkShown + 10.0 * headingDifference(u.dmkShown, records[n - 1].dmkShown);
        const double expected = tiltedCompass(u.magHeadingDeg, c.bank, dipAt(u.aircraft.latitudeDeg));
        worst = std::max(worst, std::fabs(headingDifference(sensed, expected)));
        ++checked;
        // Turning right, the compass lags (reads behind the turn) through north.
        const double error = headingDifference(sensed, u.magHeadingDeg) * (c.bank > 0 ? 1 : -1);
        const bool north = std::fabs(headingDifference(u.magHeadingDeg, 0)) < 20;
        const bool south = std::fabs(headingDifference(u.magHeadingDeg, 180)) < 20;
        if (north) lagsThroughNorth = lagsThroughNorth || error < -1;
        if (south) leadsThroughSouth = leadsThroughSouth || error > 1;
    }
    EXPECT_GT(checked, 1000);
    EXPECT_LT(worst, 1e-8) << "lat " << c.latitude << " bank " << c.bank;
    const bool north = c.latitude > 0;
    EXPECT_EQ(lagsThroughNorth, north) << "lat " << c.latitude;
    EXPECT_EQ(leadsThroughSouth, north) << "lat " << c.latitude;
}

INSTANTIATE_TEST_SUITE_P(
    BothHemispheres, TurningError,
    testing::Values(TurnCase{30, 25}, TurnCase{55, -20}, TurnCase{70, 15}, TurnCase{-35, 25},
                    TurnCase{-60, -20}));

}  // namespace
