#include "host/scenario/flight_model.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(FlightModel, CoordinatedTurnRateIsGravityTimesTanBankOverSpeed) {
    // 360 km/h is 100 m/s; at 45 degrees of bank g/v radians per second.
    EXPECT_NEAR(FlightModel::turnRateFor(45, 360), 9.80665 / 100 * 180 / M_PI, 1e-9);
    EXPECT_NEAR(FlightModel::bankFor(FlightModel::turnRateFor(-20, 500), 500), -20, 1e-9);
}

TEST(FlightModel, RawVariablesInTheSimulatorsUnitsAndSigns) {
    FlightModel m({60, 10, 90, 455.5}, 10, 18, 100);
    m.setTargetBank(30);  // to the right
    for (int i = 0; i < 18 * 5; ++i) m.step();
    const auto v = m.simulatorValues();
    const AircraftState& s = m.state();
    EXPECT_EQ(v[0], 190);  // a tick per update
    EXPECT_NEAR(v[1], 5.0, 1e-9);
    EXPECT_EQ(s.bankDeg, 30);
    EXPECT_GT(v[2], 0) << "turn rate positive turning right";
    EXPECT_NEAR(v[2], s.turnRateDps * 128, 1e-9);
    EXPECT_EQ(v[3], -30) << "bank positive with the left wing down";
    EXPECT_NEAR(v[4] * 0.911, 455.5, 1e-9);
    EXPECT_EQ(v[5], 0);
    EXPECT_NEAR(v[7] * 90 / 10001750, s.latitudeDeg, 1e-9);
    EXPECT_NEAR(std::fmod(v[6] - v[8] + 360, 360), 10, 1e-9) << "magnetic = true - variation";
}

TEST(FlightModel, RollsInAtItsRollRateAndTurnsFullCircle) {
    FlightModel m({45, 0, 0, 400}, 0, 18, 1);
    m.setTargetBank(-25);
    m.step();
    EXPECT_NEAR(m.state().bankDeg, -10.0 / 18, 1e-12);
    double turned = 0, last = m.state().headingDeg;
    while (turned > -360) {
        m.step();
        double d = m.state().headingDeg - last;
        if (d > 180) d -= 360;
        if (d < -180) d += 360;
        turned += d;
        last = m.state().headingDeg;
    }
    // A rate-one-ish turn: 360 degrees at about 2 degrees per second.
    EXPECT_NEAR(m.state().timeSec, 360 / std::fabs(FlightModel::turnRateFor(25, 400)) + 1.25, 2);
}

TEST(FlightModel, FliesGreatCirclesAndOverThePole) {
    // North along a meridian: latitude grows by the arc flown.
    FlightModel north({10, 20, 0, 360}, 0, 10, 1);
    for (int i = 0; i < 600; ++i) north.step();  // a minute at 100 m/s: 6 km
    EXPECT_NEAR(north.state().latitudeDeg, 10 + 6000 / 6371000.0 * 180 / M_PI, 1e-9);
    EXPECT_NEAR(north.state().headingDeg, 0, 1e-9);
    EXPECT_NEAR(north.state().longitudeDeg, 20, 1e-9);

    // Due east off the equator a great circle bends toward it: the heading grows.
    FlightModel east({60, 0, 90, 900}, 0, 1, 1);
    for (int i = 0; i < 600; ++i) east.step();
    EXPECT_GT(east.state().headingDeg, 91);
    EXPECT_LT(east.state().latitudeDeg, 60);

    // Across the pole the aircraft comes down the other side, heading south.
    FlightModel pole({89.99, 0, 0, 720}, 0, 10, 1);
    for (int i = 0; i < 200; ++i) pole.step();  // 4 km, past the pole
    EXPECT_LT(pole.state().latitudeDeg, 90);
    EXPECT_NEAR(pole.state().headingDeg, 180, 1e-6);
    EXPECT_NEAR(std::fabs(pole.state().longitudeDeg), 180, 1e-6);
}

TEST(FlightModel, AcceleratesAndNeverStops) {
    FlightModel m({0, 0, 90, 300}, 0, 10, 1);
    m.setAcceleration(5);
    for (int i = 0; i < 100; ++i) m.step();
    EXPECT_NEAR(m.state().speedKmh, 350, 1e-9);
    EXPECT_EQ(m.state().accelKmhPerSec, 5);
    m.setAcceleration(-1000);
    for (int i = 0; i < 100; ++i) m.step();
    EXPECT_EQ(m.state().speedKmh, 1.0);
}

}  // namespace
