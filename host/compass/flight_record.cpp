/*
 * Drives a scenario or a recorded flight through the panel and keeps one record per update. Each
 * record joins three sources: the aircraft's state, what the panel's dials show, and what a
 * reference instrument model senses from the same row. Both drivers build their records in the
 * observer called for each update, through one recorder that lives for the whole flight, because
 * the model carries its state from row to row. The records can then be written out as CSV.
 */
#include "flight_record.h"

#include <array>
#include <cmath>
#include <limits>
#include <optional>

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
    // Copies the row's columns into the order of the module's variables, then converts them
    // separately for each instrument before updating it. The instruments are members and are not
    // reset between calls, so a skipped or repeated row would alter what later rows give.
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
        for (int slot = 0; slot < kVarCount; ++slot) column[size_t(slot)] = flightColumnOf(kVarTokens[slot]);
        return column;
    }();

    SimValues values_{};
    DmkCompass dmk_{};
    DgmkCompass dgmk_{};
};

// The column is worked out at compile time from the token, so a read costs one array access and no
// search per row.
template <uint32_t token>
double served(const FlightRow& row) {
    constexpr size_t column = flightColumnOf(token);
    return row.values[column];
}

}  // namespace

// The header only declares this type, which keeps the instrument model's headers out of it;
// deriving from SensorProbe is enough to complete it here.
struct UpdateRecorder::Probe : SensorProbe {};

UpdateRecorder::UpdateRecorder(const Panel& panel) : probe_(std::make_unique<Probe>()) {
    if (holdsCompass(panel.module())) reader_.emplace(panel.module());
}

// Defined here and not in the header because unique_ptr needs the complete Probe type to delete
// it.
UpdateRecorder::~UpdateRecorder() = default;

UpdateRecord UpdateRecorder::record(const FlightRow& row, const Panel& panel, const AircraftState& aircraft,
                                    double magHeadingDeg, bool syncPressed) {
    probe_->update(row);
    PanelReading r;
    // A fresh reading has lamp 0, which lampLit takes for the lit lens, so without a reader the
    // lamp would be recorded as lit.
    r.lamp = -1;  // none shown
    if (reader_) r = reader_->read(panel);
    UpdateRecord u;
    u.aircraft = aircraft;
    u.magHeadingDeg = magHeadingDeg;
    u.dmkSensed = probe_->dmk().sensor.lastSensed;
    u.dgmkSensed = probe_->dgmk().sensor.lastSensed;
    u.dmkCourse = r.dmk.card;
    u.dgmkCourse = r.dgmk.card;
    // Without a reader, card and needle are both 0 and the shown heading comes out as 0 + 0 + 90 =
    // 90. That is a product of the formula, not something a dial displayed.
    u.dmkShown = shownHeading(r.dmk);
    u.dgmkShown = shownHeading(r.dgmk);
    u.dmkReadout = r.dmk.readout;
    u.dgmkReadout = r.dgmk.readout;
    u.dmkReadoutShown = r.dmk.readoutVisible;
    u.dgmkReadoutShown = r.dgmk.readoutVisible;
    u.lampLit = lampLit(r);
    // Taken from the reference model and not from the loaded module, which is why the CSV column
    // is called reference_cutout_count.
    u.cutoutCount = probe_->dgmk().cutoutCount;
    u.syncPressed = syncPressed;
    u.events = row.events;
    u.keyEvents = panel.keyEventsOfUpdate();
    return u;
}

std::vector<UpdateRecord> recordFlight(const ScenarioFlight& flown, Panel& panel,
                                       const UpdateObserver& frame) {
    UpdateRecorder recorder(panel);
    std::vector<UpdateRecord> records;
    records.reserve(flown.flight.rows.size());
    size_t n = 0;
    driveFlight(flown.flight, panel, [&](const FlightRow& row, const Panel& p) {
        // The scenario's states and key presses are matched to the rows by position, so both must
        // hold an entry for each row driven.
        const AircraftState& a = flown.states[n];
        // Magnetic heading is true heading less variation. The added 720 keeps the sum positive
        // before wrapping: a heading of 10 with a variation of 15 gives 715, which wraps to 355.
        records.push_back(recorder.record(row, p, a, wrapHeading(a.headingDeg - flown.variationDeg + 720.0),
                                          flown.syncPressed[n]));
        ++n;
        if (frame) frame(row, p);
    });
    return records;
}

AircraftState servedAircraft(const FlightRow& row, const AircraftState* previous) {
    AircraftState a;
    // A tick beyond what the record holds (or none at all) is kept as 0.
    const double tick = served<kTokenTick>(row);
    // The bound lies just below the largest int64_t, about 9.22e18, since converting a double
    // outside that range is undefined. A NaN fails the comparison too and so becomes 0.
    a.tick = std::fabs(tick) < 9e18 ? static_cast<int64_t>(tick) : 0;
    a.timeSec = served<kTokenTimeSec>(row);
    a.latitudeDeg = served<kTokenLatitude>(row) * kLatitudeToDeg;
    a.longitudeDeg = std::numeric_limits<double>::quiet_NaN();
    a.headingDeg = served<kTokenHeading>(row);
    a.speedKmh = std::hypot(served<kTokenSpeedLon>(row), served<kTokenSpeedLat>(row)) * kSpeedToKmh;
    a.bankDeg = -served<kTokenBank>(row);  // served positive left wing down
    a.turnRateDps = served<kTokenTurnRate>(row) * kRawTurnToDegPerSec;
    if (previous != nullptr) {
        const double dt = a.timeSec - previous->timeSec;
        // From 300 to 306 km/h over 2 seconds gives 3 km/h per second. Testing dt first avoids
        // dividing by zero when two rows carry the same time.
        a.accelKmhPerSec = dt > 0 ? (a.speedKmh - previous->speedKmh) / dt : previous->accelKmhPerSec;
    }
    return a;
}

double servedMagHeading(const FlightRow& row) { return wrapHeading(served<kTokenMagHeading>(row)); }

std::vector<UpdateRecord> recordReplay(FlightReader& flight, Panel& panel, const UpdateLimit& limit,
                                       const UpdateObserver& frame) {
    UpdateRecorder recorder(panel);
    const GaugeHeader* syncKey = panel.module().findGauge("DGMK_SoglKey");
    std::vector<UpdateRecord> records;
    driveFlight(flight, panel, [&](const FlightRow& row, const Panel& p) {
        // Tested before the row is recorded, so a limit of 3 accepts three rows and throws on the
        // fourth, when three records are already held. The records gathered so far are lost with
        // the exception.
        if (static_cast<long>(records.size()) == limit.updates) {
            throw InputError(flight.source() + ":" + std::to_string(row.line) +
                             ": this row would pass " + limit.text);
        }
        bool sync = false;
        for (const FlightEvent& e : row.events) {
            // The event's gauge is resolved through the panel and compared by header, not by its
            // text. One matching click is enough, whatever other events the row holds.
            sync |= e.kind == FlightEvent::Kind::Click && p.findGauge(e.gauge) == syncKey;
        }
        // The pointer to the last record is used up before push_back, which may move the records
        // elsewhere in memory.
        const AircraftState a = servedAircraft(row, records.empty() ? nullptr : &records.back().aircraft);
        records.push_back(recorder.record(row, p, a, servedMagHeading(row), sync));
        if (frame) frame(row, p);
    });
    return records;
}

// The heading line and the values below must stay in step, column by column. Both error columns
// compare the shown heading with the magnetic heading, not with the sensed one. Flags come out as
// 0 or 1, updates are numbered from 1, and readouts are quoted so that a comma inside one does not
// split the column. The records' events and key events are not written.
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
