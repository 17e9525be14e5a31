// A recorded flight's rows as the aircraft they serve: each raw value in its
// simulator units, and the acceleration between rows from the time they served.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "host/compass/flight_record.h"

namespace {

// Feeds single rows of raw values through servedAircraft and compares the state that comes back
// with known results. A null second argument stands for a first row; the address of an earlier
// state supplies the speed, time and acceleration that the next row is measured against.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// tick time turn_rate bank speed_lon speed_lat heading latitude mag_heading
FlightRow row(std::array<double, kFlightVariables.size()> values) {
    FlightRow r;
    r.values = values;
    return r;
}

TEST(ServedAircraft, TakesEachVariableInItsUnits) {
    const FlightRow served = row({7000, 12.5, 256, 20, 300, 400, 123, 5000875, 370});
    const AircraftState a = servedAircraft(served, nullptr);
    EXPECT_EQ(a.tick, 7000);
    EXPECT_EQ(a.timeSec, 12.5);
    EXPECT_EQ(a.turnRateDps, 2.0) << "1/128 degree per second, right positive";
    EXPECT_EQ(a.bankDeg, -20.0) << "served left wing down, recorded right wing down";
    EXPECT_DOUBLE_EQ(a.speedKmh, 500 * 0.911) << "the speed of both components";
    EXPECT_EQ(a.headingDeg, 123.0);
    EXPECT_DOUBLE_EQ(a.latitudeDeg, 45.0);
    EXPECT_TRUE(std::isnan(a.longitudeDeg)) << "no row serves it";
    EXPECT_EQ(a.accelKmhPerSec, 0.0) << "nothing before the first row";
    // 370 is one full turn past 10, so the heading has to be brought back into the circle rather
    // than passed on.
    EXPECT_EQ(servedMagHeading(served), 10.0);
}

TEST(ServedAircraft, ATickNoRecordHoldsIsZero) {
    const struct {
        double served;
        // The fraction is dropped, so 7000.75 gives 7000. A NaN, an infinity or 1e19, which is
        // past the int64_t maximum of about 9.2e18, has no defined conversion in C++, so it must
        // be caught before the cast.
        int64_t recorded;
    } cases[] = {{7000.75, 7000}, {-3, -3}, {kNaN, 0}, {kInf, 0}, {-kInf, 0}, {1e19, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(servedAircraft(row({c.served, 0, 0, 0, 0, 0, 0, 0, 0}), nullptr).tick, c.recorded) << c.served;
    }
}

TEST(ServedAircraft, AccelerationIsTheSpeedsChangeOverTheServedTime) {
    AircraftState before = servedAircraft(row({1, 10, 0, 0, 400 / 0.911, 0, 0, 0, 0}), nullptr);
    // None of the cases computes 3 from its own speeds, so getting 3 back shows that the earlier
    // value was held.
    before.accelKmhPerSec = 3;  // as the row before it gave
    const struct {
        const char* what;
        double time;
        double speedKmh;
        double accel;
    } cases[] = {
        {"half a second on, 10 km/h faster", 10.5, 410, 20},
        {"a second on, 5 km/h slower", 11, 395, -5},
        {"the time standing still holds the last", 10, 410, 3},
        {"the time going back holds the last", 9, 410, 3},
        {"no time served holds the last", kNaN, 410, 3},
    };
    for (const auto& c : cases) {
        const AircraftState a = servedAircraft(row({2, c.time, 0, 0, c.speedKmh / 0.911, 0, 0, 0, 0}), &before);
        EXPECT_NEAR(a.accelKmhPerSec, c.accel, 1e-9) << c.what;
    }
}

}  // namespace
