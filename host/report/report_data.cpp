/*
 * Condenses a flight's update records into the JSON its report page reads. Each record given to
 * ReportData::add feeds three gatherers: the plotted series, thinned to a spacing fixed at
 * construction; the marks; and the watch for a turning error. The last two carry state from one
 * update to the next, so records must come in flight order. ReportData::json closes both and is
 * meant to be called once, at the end, while seriesJson can be read at any time in between.
 */
#include "report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "host/angles.h"
#include "host/files/files.h"
#include "host/paint/draw_ops_json.h"
#include "host/panel/platform_tables.h"

namespace {

// Plots need no more points than a wide screen has pixels a few times over.
constexpr size_t kMaxPoints = 10000;
// Plotted values to a thousandth: the player shows the exact ones.
double plotted(double value) { return std::isfinite(value) ? std::round(value * 1000) / 1000 : value; }
// A flight with more marks than this has them left out after it, and one mark says so.
constexpr size_t kMaxMarks = 2000;
// The turning error told: a turn through at least this much heading, at this
// latitude or more, through which the DMK moved at most this share of the heading.
constexpr double kNoteTurnDeg = 180;
constexpr double kNoteLatitudeDeg = 60;
// With 200 degrees of heading, the DMK may have moved at most 100.
constexpr double kNoteDmkShare = 0.5;
constexpr double kTurningDps = 1;  // a turn, in degrees a second of heading

// The remainder is taken after rounding, so 359.6 becomes 360 and then "000°", never "360°". A
// value that is not finite also reads "000°".
std::string wholeDegrees(double deg) {
    char text[16];
    std::snprintf(text, sizeof text, "%03ld°", std::lround(std::isfinite(deg) ? deg : 0) % 360);
    return text;
}

std::string seconds(double t) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", t);
    return text;
}

}  // namespace

// Marking runs one update behind: a record is marked only when the next one arrives, because a
// course counts as set only if the following update still has it.
void MarkCollector::add(UpdateRecord record) {
    if (current_) mark(&record);
    before_ = std::move(current_);
    current_ = std::move(record);
}

// Marks the last update, which has no successor, then closes what is open. The marks are moved
// out, so a second call would not return them again.
std::vector<ReportMark> MarkCollector::finish() {
    if (current_) mark(nullptr);
    current_.reset();
    before_.reset();
    // Runs still open here were pressed on the last update. The end is that time plus one step:
    // with last updates at 9 s and 10 s it is 2 * 10 - 9 = 11 s, so a run begun at 8 s was held 3
    // s. A flight of a single update has no step, and its run gets no length.
    for (const auto& [gauge, run] : runs_) {
        // At the flight's end, held one update's step more.
        endRun(gauge, run, run.last > 0 ? 2 * lastTimeSec_ - beforeLastTimeSec_ : run.t0);
    }
    runs_.clear();
    // A run's mark is added when the run ends but dated at its start, so the list is out of order
    // until now. The stable sort keeps marks of equal time in the order they were added.
    std::stable_sort(marks_.begin(), marks_.end(),
                     [](const ReportMark& a, const ReportMark& b) { return a.timeSec < b.timeSec; });
    // Cut after sorting, so the earliest marks stay: 2300 marks become 2000 and one saying that
    // 300 more follow.
    if (marks_.size() > kMaxMarks) {
        const size_t left = marks_.size() - kMaxMarks;
        marks_.resize(kMaxMarks);
        marks_.push_back({marks_.back().timeSec, "more",
                          std::to_string(left) + " more marks after this one are not drawn"});
    }
    return std::move(marks_);
}

// The mark is dated at the run's first press; `endSec` only gives the length held, which is told
// for two presses or more.
void MarkCollector::endRun(const std::string& gauge, const Run& run, double endSec) {
    std::string text = gauge + (run.presses == 1 ? " pressed" : " held " + seconds(endSec - run.t0) + " (" +
                                std::to_string(run.presses) + " presses)");
    marks_.push_back({run.t0, "press", text});
}

// Marks `current_`, with `before_` and `next` as its neighbours; `next` is null for the flight's
// last update.
void MarkCollector::mark(const UpdateRecord* next) {
    const UpdateRecord& u = *current_;
    const size_t n = count_++;
    const double t = u.aircraft.timeSec;
    // The last two times are kept because finish works out the final step from them.
    beforeLastTimeSec_ = lastTimeSec_;
    lastTimeSec_ = t;
    for (const TriggeredKeyEvent& k : u.keyEvents) {
        char id[32];
        // An event without a known name is shown by its number in hexadecimal; `id` is filled, and
        // read, only in that case.
        const char* name = keyEventName(k.id);
        if (name == nullptr) std::snprintf(id, sizeof id, "key event 0x%X", static_cast<unsigned>(k.id));
        marks_.push_back({t, "key", (k.gauge != nullptr ? std::string(k.gauge->name) + " triggered " : "") +
                                        (name != nullptr ? name : id) + " (" + std::to_string(k.value) + ")"});
    }
    for (const FlightEvent& e : u.events) {
        // Every event of another kind is counted below as a press of its gauge.
        if (e.kind == FlightEvent::Kind::Attach) {
            marks_.push_back({t, "attach", "window attached: its gauges connected (the gyro starts)"});
            continue;
        }
        // Runs still open were pressed on the update before, or on this one.
        if (auto it = runs_.find(e.gauge); it != runs_.end()) {
            // Several presses of a gauge within one update raise the count but do not lengthen the
            // run.
            it->second.last = n;
            ++it->second.presses;
        } else {
            runs_[e.gauge] = {t, n, 1};
        }
    }
    // A run ended on the update before: held up to this one.
    for (auto it = runs_.begin(); it != runs_.end();) {
        if (it->second.last < n) {
            endRun(it->first, it->second, t);
            it = runs_.erase(it);
        } else {
            ++it;
        }
    }
    // The first update has nothing to differ from, so courses and readouts already there at the
    // start get no mark.
    if (before_) {
        const UpdateRecord& before = *before_;
        // On the last update `after` is the update itself, so a course changed there counts as
        // settled.
        const UpdateRecord& after = next != nullptr ? *next : u;
        for (const auto& [name, course, was, then] :
             {std::tuple{"DMK", u.dmkCourse, before.dmkCourse, after.dmkCourse},
              std::tuple{"DGMK", u.dgmkCourse, before.dgmkCourse, after.dgmkCourse}}) {
            // Courses of 10, 20, 30 and 30 on successive updates give one mark, at the first 30:
            // the 20 differs from its successor, and the second 30 does not differ from the one
            // before.
            if (course != was && then == course) {
                marks_.push_back({t, "course", std::string(name) + " course set to " + wholeDegrees(course)});
            }
        }
        if (u.dmkReadoutShown && !before.dmkReadoutShown) {
            marks_.push_back({t, "readout", "DMK readout shows \"" + u.dmkReadout + "\""});
        }
        if (u.dgmkReadoutShown && !before.dgmkReadoutShown) {
            marks_.push_back({t, "readout", "DGMK readout shows \"" + u.dgmkReadout + "\""});
        }
    }
}

std::vector<ReportMark> flightMarks(const std::vector<UpdateRecord>& records) {
    MarkCollector marks;
    for (const UpdateRecord& u : records) marks.add(u);
    return marks.finish();
}

// Adds up the absolute change of both headings from update to update while a turn lasts, so
// turning back adds to the totals and does not cancel them. Once a note is written, later turns
// are not looked at: the first that qualifies is the one told.
void TurningErrorWatch::add(const UpdateRecord& u) {
    const size_t n = count_++;
    // The first update has no earlier headings to take a difference from.
    if (n > 0 && note_.empty()) {
        const bool turning = std::fabs(u.aircraft.turnRateDps) >= kTurningDps &&
                             std::fabs(u.aircraft.latitudeDeg) >= kNoteLatitudeDeg;
        if (turning) {
            if (!turning_) start_ = u.aircraft;
            turning_ = true;
            headingDeg_ += std::fabs(headingDifference(u.magHeadingDeg, lastMagDeg_));
            dmkDeg_ += std::fabs(headingDifference(u.dmkShown, lastDmkDeg_));
        } else {
            endTurn();
        }
    }
    // Set only after endTurn may have run, which therefore still sees the time of the turn's last
    // update and not of the one that ended it.
    lastMagDeg_ = u.magHeadingDeg;
    lastDmkDeg_ = u.dmkShown;
    lastTimeSec_ = u.aircraft.timeSec;
}

std::string TurningErrorWatch::finish() {
    // A turn still going on when the flight ends is judged too.
    if (note_.empty()) endTurn();
    return note_;
}

// Judges the turn and forgets it. At 200 degrees of heading, a DMK that moved 90 gives the note,
// and one that moved 120 does not.
void TurningErrorWatch::endTurn() {
    if (turning_ && headingDeg_ >= kNoteTurnDeg && dmkDeg_ <= kNoteDmkShare * headingDeg_ &&
        std::isfinite(dmkDeg_)) {
        const AircraftState& a = start_;
        char text[1024];
        std::snprintf(
            text, sizeof text,
            "From %.0f s to %.0f s the aircraft turned through %.0f° at %.0f° %s, and the heading the "
            "DMK showed moved through only %.0f°: it seems stuck. That is the northerly turning error. "
            "Far from the equator the earth's field dips steeply into the ground, and the DMK's "
            "sensor, a pendulum that banks with the aircraft in a turn, then reads the strong "
            "vertical field as much as the weak horizontal one: the nearer the pole, the more "
            "of the turn it misses. The DGMK's gyro holds the heading through the turn; its "
            "magnetic correction is cut out meanwhile (the lamp).",
            a.timeSec, lastTimeSec_, headingDeg_, std::fabs(a.latitudeDeg), a.latitudeDeg >= 0 ? "N" : "S",
            dmkDeg_);
        note_ = text;
    }
    // Cleared whether or not a note came of it, so that separate short turns do not add up to a
    // long one.
    turning_ = false;
    headingDeg_ = dmkDeg_ = 0;
}

std::string turningErrorNote(const std::vector<UpdateRecord>& records) {
    TurningErrorWatch watch;
    for (const UpdateRecord& u : records) watch.add(u);
    return watch.finish();
}

ReportPanel reportPanel(const PanelLayout& layout, const GaugeModule& compass) {
    ReportPanel panel{layout.width, layout.height, {}};
    for (const PlacedGauge& g : layout.gauges) {
        // The header's address is compared as well as its name looked up, because another module
        // may have a gauge of the same name.
        if (g.gauge != nullptr && compass.findGauge(g.gauge->name) == g.gauge) {
            panel.gauges.push_back({g.gauge->name, g.x, g.y, g.width, g.height});
        }
    }
    return panel;
}

ReportSource scenarioSource(const Scenario& scenario) {
    return {scenario.name, scenario.description, std::filesystem::path(scenario.source).filename().string(),
            scenario.updatesPerSecond, scenario.variationDeg};
}

// The empty rate and variation come out as null in the report's JSON.
ReportSource replaySource(const std::filesystem::path& flight) {
    return {flight.stem().string(),
            "A recorded flight replayed through the panel: the aircraft as its rows served it, "
            "what the dials showed of it, and the sync key where a row presses it. The sensor "
            "and cut-out lines are the host's reference model on the same rows.",
            flight.filename().string(), std::nullopt, std::nullopt};
}

// Parallel columns: entry i of each array belongs to the same plotted point, so add must push to
// all of them together.
struct ReportData::Series {
    nlohmann::json time = nlohmann::json::array(), mag = nlohmann::json::array(),
                   dmkShown = nlohmann::json::array(), dmkSensed = nlohmann::json::array(),
                   dgmkShown = nlohmann::json::array(), dgmkSensed = nlohmann::json::array(),
                   dmkError = nlohmann::json::array(), dgmkError = nlohmann::json::array(),
                   lamp = nlohmann::json::array(), sync = nlohmann::json::array(),
                   cutout = nlohmann::json::array(), bank = nlohmann::json::array(),
                   latitude = nlohmann::json::array(), speed = nlohmann::json::array(),
                   accel = nlohmann::json::array();
    nlohmann::json json() const;
};

namespace {
// Division rounded up: 10000 updates give 1, 10001 give 2, and 25000 give 3, which is 8334 points.
// No updates at all still give 1, as add divides by it.
size_t pointSpacing(size_t updates) { return std::max<size_t>(1, (updates + kMaxPoints - 1) / kMaxPoints); }
}  // namespace

ReportData::ReportData(size_t updates) : series_(std::make_unique<Series>()), every_(pointSpacing(updates)) {}

// Compares spacings, not counts: data begun for 12000 updates also suits 20000, since both take
// every second one.
bool ReportData::spacedFor(size_t updates) const { return every_ == pointSpacing(updates); }

// Defined here, where Series is complete, because the unique_ptr needs its full type to delete it.
ReportData::~ReportData() = default;

void ReportData::add(UpdateRecord u) {
    Series& s = *series_;
    // Update 0 is always a point, so the branch for the updates in between finds a last sync entry
    // to change.
    if (count_++ % every_ == 0) {
        s.time.push_back(u.aircraft.timeSec);
        // Values that are not finite pass through plotted unchanged and are written as null in the
        // JSON.
        s.mag.push_back(plotted(u.magHeadingDeg));
        s.dmkShown.push_back(plotted(u.dmkShown));
        s.dmkSensed.push_back(plotted(u.dmkSensed));
        s.dgmkShown.push_back(plotted(u.dgmkShown));
        s.dgmkSensed.push_back(plotted(u.dgmkSensed));
        // Taken from the exact headings and rounded afterwards, so rounding errors do not add up.
        s.dmkError.push_back(plotted(headingDifference(u.dmkShown, u.magHeadingDeg)));
        s.dgmkError.push_back(plotted(headingDifference(u.dgmkShown, u.magHeadingDeg)));
        s.lamp.push_back(u.lampLit ? 1 : 0);
        s.sync.push_back(u.syncPressed ? 1 : 0);
        s.cutout.push_back(u.cutoutCount);
        s.bank.push_back(plotted(u.aircraft.bankDeg));
        s.latitude.push_back(plotted(u.aircraft.latitudeDeg));
        s.speed.push_back(plotted(u.aircraft.speedKmh));
        s.accel.push_back(plotted(u.aircraft.accelKmhPerSec));
    } else if (u.syncPressed) {
        // A held key is a click every update; a point standing for several keeps any press.
        s.sync.back() = 1;
    }
    turning_.add(u);
    // The record is moved away here, so this has to stay the last use of `u`.
    marks_.add(std::move(u));
}

nlohmann::json ReportData::Series::json() const {
    return {{"time", time}, {"mag", mag}, {"dmkShown", dmkShown}, {"dmkSensed", dmkSensed},
            {"dgmkShown", dgmkShown}, {"dgmkSensed", dgmkSensed}, {"dmkError", dmkError},
            {"dgmkError", dgmkError}, {"lamp", lamp}, {"sync", sync}, {"cutout", cutout},
            {"bank", bank}, {"latitude", latitude}, {"speed", speed}, {"accel", accel}};
}

std::string ReportData::seriesJson() const {
    const nlohmann::json data = {{"updates", count_}, {"series", series_->json()}};
    // Compact output; bytes that are not UTF-8 are replaced, where the default handler would
    // throw.
    return data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string ReportData::json(const ReportSource& source, const std::vector<ReportFrame>& frames,
                             const ReportPanel& panel, const ReportReplay* replay) {
    using nlohmann::json;
    json marks = json::array();
    // This empties the collector, which is why the whole JSON can be made only once.
    for (const ReportMark& m : marks_.finish()) {
        marks.push_back({{"t", m.timeSec}, {"kind", m.kind}, {"text", m.text}});
    }
    // What the page's live.wasm is handed, as bytes: a panel file may be in any code page.
    json live;
    // Without a replay `live` stays null, and is written so.
    if (replay != nullptr) {
        live = {{"scenario", base64(replay->scenario)},
                {"panel", base64(replay->panel)},
                {"window", base64(replay->window)},
                {"backgroundName", base64(replay->backgroundName)},
                {"background", base64(replay->background)},
                {"night", replay->night},
                {"maxUpdates", replay->maxUpdates},
                {"maxPresses", replay->maxPresses},
                {"recording", base64(replay->recording)},
                {"recordingName", base64(replay->recordingName)}};
    }
    // Made an array explicitly, so that a report without frames has [] here and not null.
    json frameList = json::array();
    for (const ReportFrame& f : frames) frameList.push_back({{"t", f.timeSec}, {"src", f.file}});
    json gauges = json::array();
    for (const ReportGauge& g : panel.gauges) {
        gauges.push_back({{"name", g.name}, {"x", g.x}, {"y", g.y}, {"w", g.width}, {"h", g.height}});
    }

    // "updates" counts every update added, not the points plotted, which may be fewer.
    const json data = {
        {"title", source.title},
        {"description", source.description},
        {"file", source.file},
        {"updatesPerSecond", source.updatesPerSecond ? json(*source.updatesPerSecond) : json()},
        {"variation", source.variationDeg ? json(*source.variationDeg) : json()},
        {"updates", count_},
        {"series", series_->json()},
        {"frames", frameList},
        {"marks", marks},
        {"turningErrorNote", turning_.finish()},
        {"live", live},
        {"panel", {{"width", panel.width}, {"height", panel.height}, {"gauges", gauges}}},
    };
    // Text from a recorded flight or a scenario is not always UTF-8.
    return data.dump(-1, ' ', false, json::error_handler_t::replace);
}

