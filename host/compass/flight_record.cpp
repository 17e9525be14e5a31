#include "flight_record.h"

#include <array>
#include <cmath>

#include "gauge/model/dgmk_compass.h"
#include "gauge/model/dmk_compass.h"
#include "compass_trace.h"
#include "host/angles.h"

namespace {

// The gauges show their headings but keep their sensors to themselves. The host's
// own copy of the instrument model, run here on the same inputs, gives what each
// dial's sensor reads in that model; it depends on the inputs alone, not on clicks or
// the gyro. It is the host's reference, not the loaded module's: another module may
// sense otherwise, so the record and the report name it so.
class SensorProbe {
public:
    void update(const FlightRow& row) {
        for (int slot = 0; slot < kVarCount; ++slot) values_.raw[slot] = row.values[kColumnOfSlot[size_t(slot)]];
        convertInputs(dmk_.inputs, values_, kVarsDmk);
        dmkUpdate(dmk_, dmk_.inputs);
        convertInputs(dgmk_.inputs, values_, kVarsAll);
        dgmkUpdate(dgmk_, dgmk_.inputs);
    }
    const DmkCompass& dmk() const { return dmk_; }
    const DgmkCompass& dgmk() const { return dgmk_; }

private:
    // Where each of the module's variables stands among a flight's columns.
    static constexpr std::array<size_t, kVarCount> kColumnOfSlot = [] {
        std::array<size_t, kVarCount> column{};
        for (int slot = 0; slot < kVarCount; ++slot) {
            for (size_t i = 0; i < kFlightVariables.size(); ++i) {
                if (kFlightVariables[i].token == kVarTokens[slot]) column[size_t(slot)] = i;
            }
        }
        return column;
    }();

    SimValues values_{};
    DmkCompass dmk_{};
    DgmkCompass dgmk_{};
};

// The heading under the needle's nose: the needle stands 90 degrees short of it
// from the course.
double shownHeading(double needle, double course) { return wrapHeading(needle + course + 90.0); }

}  // namespace

std::vector<UpdateRecord> recordFlight(const ScenarioFlight& flown, Panel& panel,
                                       const UpdateObserver& frame) {
    const PanelReader reader(panel.module());
    SensorProbe probe;
    std::vector<UpdateRecord> records;
    records.reserve(flown.flight.rows.size());
    size_t n = 0;
    driveFlight(flown.flight, panel, [&](const FlightRow& row, const Panel& p) {
        probe.update(row);
        const PanelReading r = reader.read(p);
        UpdateRecord u;
        u.aircraft = flown.states[n];
        u.magHeadingDeg = wrapHeading(u.aircraft.headingDeg - flown.variationDeg + 720.0);
        u.dmkSensed = probe.dmk().sensor.lastSensed;
        u.dgmkSensed = probe.dgmk().sensor.lastSensed;
        u.dmkCourse = r.dmk.card;
        u.dgmkCourse = r.dgmk.card;
        u.dmkShown = shownHeading(r.dmk.needle, r.dmk.card);
        u.dgmkShown = shownHeading(r.dgmk.needle, r.dgmk.card);
        u.dmkReadout = r.dmk.readout;
        u.dgmkReadout = r.dgmk.readout;
        u.dmkReadoutShown = r.dmk.readoutVisible;
        u.dgmkReadoutShown = r.dgmk.readoutVisible;
        u.lampLit = r.lamp == 0.0;
        u.cutoutCount = probe.dgmk().cutoutCount;
        u.syncPressed = flown.syncPressed[n];
        records.push_back(std::move(u));
        ++n;
        if (frame) frame(row, p);
    });
    return records;
}

void writeFlightCsv(const std::vector<UpdateRecord>& records, std::ostream& out) {
    out << "update,time_s,tick,latitude_deg,longitude_deg,true_heading_deg,mag_heading_deg,"
           "bank_right_deg,turn_rate_right_deg_s,speed_kmh,accel_kmh_s,dmk_reference_sensed_deg,"
           "dmk_shown_deg,dmk_error_deg,dgmk_reference_sensed_deg,dgmk_shown_deg,dgmk_error_deg,"
           "dmk_course_deg,dgmk_course_deg,dmk_readout,dmk_readout_shown,dgmk_readout,"
           "dgmk_readout_shown,lamp_lit,reference_cutout_count,sync_pressed\n";
    size_t n = 0;
    for (const UpdateRecord& u : records) {
        const AircraftState& a = u.aircraft;
        out << ++n << ',' << traceNumber(a.timeSec) << ',' << a.tick << ','
            << traceNumber(a.latitudeDeg) << ',' << traceNumber(a.longitudeDeg) << ','
            << traceNumber(a.headingDeg) << ',' << traceNumber(u.magHeadingDeg) << ','
            << traceNumber(a.bankDeg) << ',' << traceNumber(a.turnRateDps) << ','
            << traceNumber(a.speedKmh) << ',' << traceNumber(a.accelKmhPerSec) << ','
            << traceNumber(u.dmkSensed) << ',' << traceNumber(u.dmkShown) << ','
            << traceNumber(headingDifference(u.dmkShown, u.magHeadingDeg)) << ','
            << traceNumber(u.dgmkSensed) << ',' << traceNumber(u.dgmkShown) << ','
            << traceNumber(headingDifference(u.dgmkShown, u.magHeadingDeg)) << ','
            << traceNumber(u.dmkCourse) << ',' << traceNumber(u.dgmkCourse) << ",\""
            << u.dmkReadout << "\"," << u.dmkReadoutShown << ",\"" << u.dgmkReadout << "\","
            << u.dgmkReadoutShown << ',' << u.lampLit << ',' << u.cutoutCount << ','
            << u.syncPressed << '\n';
    }
}
