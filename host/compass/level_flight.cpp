#include "level_flight.h"

#include <optional>
#include <string>

#include "host/panel/panel.h"

namespace {

// Where the module's gauge has its knob of that cursor, if it has the gauge and the knob.
std::optional<PixelPoint> knob(const GaugeModule& module, const char* gauge, int32_t cursor) {
    const GaugeHeader* header = module.findGauge(gauge);
    return header != nullptr ? clickPointWithCursor(header, cursor) : std::nullopt;
}

}  // namespace

Flight levelFlight(const GaugeModule& module) {
    const std::optional<PixelPoint> dmkUp = knob(module, "DMK", kCursorUpArrow);
    const std::optional<PixelPoint> dgmkDown = knob(module, "DGMK", kCursorDownArrow);
    // Named with the module's file, should another module of the panel share a name.
    const std::string file = module.fileName() + "!";
    Flight flight{"the level flight", {}};
    for (int i = 0; i < kLevelFlightUpdates; ++i) {
        FlightRow row;
        row.line = i + 1;
        row.values[flightColumnOf(kTokenTick)] = 1077.0 + i;  // 1077 = 3 * 359: no misalignment at attach
        row.values[flightColumnOf(kTokenTimeSec)] = 0.1 * i;
        row.values[flightColumnOf(kTokenSpeedLon)] = 450.0 / kSpeedToKmh;
        row.values[flightColumnOf(kTokenHeading)] = 80.0;
        row.values[flightColumnOf(kTokenLatitude)] = 55.0 * kLatitudeUnitsAtPole / 90.0;
        row.values[flightColumnOf(kTokenMagHeading)] = 75.0;
        if (i == 0) row.events.push_back({FlightEvent::Kind::Attach, "", 0, 0, 0});
        if (i < 30 && dmkUp) row.events.push_back({FlightEvent::Kind::Click, file + "DMK", dmkUp->x, dmkUp->y, 0});
        if (i < 20 && dgmkDown) {
            row.events.push_back({FlightEvent::Kind::Click, file + "DGMK", dgmkDown->x, dgmkDown->y, 0});
        }
        flight.rows.push_back(row);
    }
    return flight;
}
