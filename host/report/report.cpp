#include "report.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>

#include "host/angles.h"
#include "host/files/files.h"
#include "host/paint/draw_ops_json.h"
#include "host/panel/platform_tables.h"
#include "page_scripts.h"

namespace fs = std::filesystem;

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
constexpr double kNoteDmkShare = 0.5;
constexpr double kTurningDps = 1;  // a turn, in degrees a second of heading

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

// A file of the report's page or its charting library, copied beside the report.
void copyInto(const fs::path& from, const fs::path& dir) {
    std::error_code ec;
    const fs::file_status status = fs::status(from, ec);
    if (!fs::is_regular_file(status)) {
        throw InputError(from.string() + (fs::exists(status) ? ": not a file" : ": missing") +
                         "; the host's data folder is incomplete (build or install it again)");
    }
    const fs::path to = dir / from.filename();
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) throw InputError(to.string() + ": cannot copy " + from.string() + " there (" + ec.message() + ")");
}

}  // namespace

std::vector<ReportMark> flightMarks(const std::vector<UpdateRecord>& records) {
    std::vector<ReportMark> marks;
    struct Run {
        size_t first, last;
        long presses;
    };
    std::map<std::string, Run> runs;  // presses of a gauge on consecutive updates
    const auto endRun = [&](const std::string& gauge, const Run& run) {
        const double t0 = records[run.first].aircraft.timeSec;
        // Held for as long as its presses' updates last: up to the update after the last,
        // or, at the flight's end, one update's step more.
        const size_t last = run.last;
        const double end = last + 1 < records.size() ? records[last + 1].aircraft.timeSec
                           : last > 0 ? 2 * records[last].aircraft.timeSec - records[last - 1].aircraft.timeSec
                                      : t0;
        std::string text = gauge + (run.presses == 1 ? " pressed" : " held " + seconds(end - t0) + " (" +
                                    std::to_string(run.presses) + " presses)");
        marks.push_back({t0, "press", text});
    };
    for (size_t n = 0; n < records.size(); ++n) {
        const UpdateRecord& u = records[n];
        const double t = u.aircraft.timeSec;
        for (const TriggeredKeyEvent& k : u.keyEvents) {
            char id[32];
            const char* name = keyEventName(k.id);
            if (name == nullptr) std::snprintf(id, sizeof id, "key event 0x%X", static_cast<unsigned>(k.id));
            marks.push_back({t, "key", (k.gauge != nullptr ? std::string(k.gauge->name) + " triggered " : "") +
                                           (name != nullptr ? name : id) + " (" + std::to_string(k.value) + ")"});
        }
        for (const FlightEvent& e : u.events) {
            if (e.kind == FlightEvent::Kind::Attach) {
                marks.push_back({t, "attach", "window attached: its gauges connected (the gyro starts)"});
                continue;
            }
            // Runs still open were pressed on the update before, or on this one.
            if (auto it = runs.find(e.gauge); it != runs.end()) {
                it->second.last = n;
                ++it->second.presses;
            } else {
                runs[e.gauge] = {n, n, 1};
            }
        }
        for (auto it = runs.begin(); it != runs.end();) {
            if (it->second.last < n) {
                endRun(it->first, it->second);
                it = runs.erase(it);
            } else {
                ++it;
            }
        }
        if (n > 0) {
            const UpdateRecord& before = records[n - 1];
            const bool last = n + 1 == records.size();
            for (const auto& [name, course, was, next] :
                 {std::tuple{"DMK", u.dmkCourse, before.dmkCourse, last ? u.dmkCourse : records[n + 1].dmkCourse},
                  std::tuple{"DGMK", u.dgmkCourse, before.dgmkCourse, last ? u.dgmkCourse : records[n + 1].dgmkCourse}}) {
                if (course != was && next == course) {
                    marks.push_back({t, "course", std::string(name) + " course set to " + wholeDegrees(course)});
                }
            }
            if (u.dmkReadoutShown && !before.dmkReadoutShown) {
                marks.push_back({t, "readout", "DMK readout shows \"" + u.dmkReadout + "\""});
            }
            if (u.dgmkReadoutShown && !before.dgmkReadoutShown) {
                marks.push_back({t, "readout", "DGMK readout shows \"" + u.dgmkReadout + "\""});
            }
        }
    }
    for (const auto& [gauge, run] : runs) endRun(gauge, run);
    std::stable_sort(marks.begin(), marks.end(),
                     [](const ReportMark& a, const ReportMark& b) { return a.timeSec < b.timeSec; });
    if (marks.size() > kMaxMarks) {
        const size_t left = marks.size() - kMaxMarks;
        marks.resize(kMaxMarks);
        marks.push_back({marks.back().timeSec, "more",
                         std::to_string(left) + " more marks after this one are not drawn"});
    }
    return marks;
}

std::string turningErrorNote(const std::vector<UpdateRecord>& records) {
    // Each stretch of turning far north: how far the heading went, how far the DMK.
    size_t start = 0;
    double headingDeg = 0, dmkDeg = 0;
    for (size_t n = 1; n <= records.size(); ++n) {
        const bool turning = n < records.size() &&
                             std::fabs(records[n].aircraft.turnRateDps) >= kTurningDps &&
                             std::fabs(records[n].aircraft.latitudeDeg) >= kNoteLatitudeDeg;
        if (turning) {
            if (start == 0) start = n;
            headingDeg += std::fabs(headingDifference(records[n].magHeadingDeg, records[n - 1].magHeadingDeg));
            dmkDeg += std::fabs(headingDifference(records[n].dmkShown, records[n - 1].dmkShown));
            continue;
        }
        if (start != 0 && headingDeg >= kNoteTurnDeg && dmkDeg <= kNoteDmkShare * headingDeg &&
            std::isfinite(dmkDeg)) {
            const AircraftState& a = records[start].aircraft;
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
                a.timeSec, records[n - 1].aircraft.timeSec, headingDeg, std::fabs(a.latitudeDeg),
                a.latitudeDeg >= 0 ? "N" : "S", dmkDeg);
            return text;
        }
        start = 0;
        headingDeg = dmkDeg = 0;
    }
    return "";
}

ReportPanel reportPanel(const PanelLayout& layout, const GaugeModule& compass) {
    ReportPanel panel{layout.width, layout.height, {}};
    for (const PlacedGauge& g : layout.gauges) {
        if (g.gauge != nullptr && compass.findGauge(g.gauge->name) == g.gauge) {
            panel.gauges.push_back({g.gauge->name, g.x, g.y, g.width, g.height});
        }
    }
    return panel;
}

ReportSource scenarioSource(const Scenario& scenario) {
    return {scenario.name, scenario.description, fs::path(scenario.source).filename().string(),
            scenario.updatesPerSecond, scenario.variationDeg};
}

ReportSource replaySource(const fs::path& flight) {
    return {flight.stem().string(),
            "A recorded flight replayed through the panel: the aircraft as its rows served it, "
            "what the dials showed of it, and the sync key where a row presses it. The sensor "
            "and cut-out lines are the host's reference model on the same rows.",
            flight.filename().string(), std::nullopt, std::nullopt};
}

void writeReport(const fs::path& dir, const ReportSource& source,
                 const std::vector<UpdateRecord>& records, const std::vector<ReportFrame>& frames,
                 const ReportPanel& panel, const fs::path& webDir, const ReportReplay* replay) {
    using nlohmann::json;
    const size_t every = std::max<size_t>(1, (records.size() + kMaxPoints - 1) / kMaxPoints);
    json time = json::array(), mag = json::array(), dmkShown = json::array(),
         dmkSensed = json::array(), dgmkShown = json::array(), dgmkSensed = json::array(),
         dmkError = json::array(), dgmkError = json::array(), lamp = json::array(),
         sync = json::array(), cutout = json::array(), bank = json::array(),
         latitude = json::array(), speed = json::array(), accel = json::array();
    for (size_t n = 0; n < records.size(); n += every) {
        const UpdateRecord& u = records[n];
        time.push_back(u.aircraft.timeSec);
        mag.push_back(plotted(u.magHeadingDeg));
        dmkShown.push_back(plotted(u.dmkShown));
        dmkSensed.push_back(plotted(u.dmkSensed));
        dgmkShown.push_back(plotted(u.dgmkShown));
        dgmkSensed.push_back(plotted(u.dgmkSensed));
        dmkError.push_back(plotted(headingDifference(u.dmkShown, u.magHeadingDeg)));
        dgmkError.push_back(plotted(headingDifference(u.dgmkShown, u.magHeadingDeg)));
        lamp.push_back(u.lampLit ? 1 : 0);
        // A held key is a click every update; a decimated series keeps any press.
        bool pressed = false;
        for (size_t k = n; k < std::min(records.size(), n + every); ++k) pressed |= records[k].syncPressed;
        sync.push_back(pressed ? 1 : 0);
        cutout.push_back(u.cutoutCount);
        bank.push_back(plotted(u.aircraft.bankDeg));
        latitude.push_back(plotted(u.aircraft.latitudeDeg));
        speed.push_back(plotted(u.aircraft.speedKmh));
        accel.push_back(plotted(u.aircraft.accelKmhPerSec));
    }
    json marks = json::array();
    for (const ReportMark& m : flightMarks(records)) {
        marks.push_back({{"t", m.timeSec}, {"kind", m.kind}, {"text", m.text}});
    }
    // What the page's live.wasm is handed, as bytes: a panel file may be in any code page.
    json live;
    if (replay != nullptr) {
        live = {{"scenario", base64(replay->scenario)},
                {"panel", base64(replay->panel)},
                {"window", base64(replay->window)},
                {"backgroundName", base64(replay->backgroundName)},
                {"background", base64(replay->background)},
                {"night", replay->night},
                {"maxUpdates", replay->maxUpdates},
                {"maxPresses", replay->maxPresses}};
    }
    json frameList = json::array();
    for (const ReportFrame& f : frames) frameList.push_back({{"t", f.timeSec}, {"src", f.file}});
    json gauges = json::array();
    for (const ReportGauge& g : panel.gauges) {
        gauges.push_back({{"name", g.name}, {"x", g.x}, {"y", g.y}, {"w", g.width}, {"h", g.height}});
    }

    const json data = {
        {"title", source.title},
        {"description", source.description},
        {"file", source.file},
        {"updatesPerSecond", source.updatesPerSecond ? json(*source.updatesPerSecond) : json()},
        {"variation", source.variationDeg ? json(*source.variationDeg) : json()},
        {"updates", records.size()},
        {"series",
         {{"time", time}, {"mag", mag}, {"dmkShown", dmkShown}, {"dmkSensed", dmkSensed},
          {"dgmkShown", dgmkShown}, {"dgmkSensed", dgmkSensed}, {"dmkError", dmkError},
          {"dgmkError", dgmkError}, {"lamp", lamp}, {"sync", sync}, {"cutout", cutout},
          {"bank", bank}, {"latitude", latitude}, {"speed", speed}, {"accel", accel}}},
        {"frames", frameList},
        {"marks", marks},
        {"turningErrorNote", turningErrorNote(records)},
        {"live", live},
        {"panel", {{"width", panel.width}, {"height", panel.height}, {"gauges", gauges}}},
    };

    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) throw InputError(dir.string() + ": cannot make the folder (" + ec.message() + ")");
    // Text from a recorded flight or a scenario is not always UTF-8.
    const std::string dumped = data.dump(-1, ' ', false, json::error_handler_t::replace);
    writeFileAtomically(dir / kReportDataFile, "the report's data",
                        [&](std::ostream& out) { out << "window.REPORT = " << dumped << ";\n"; });
    if (replay != nullptr) {
        const std::string script = "\"use strict\";\nconst LIVE_WASM = \"" + base64(liveWasm(webDir)) +
                                   "\";\n" + liveModuleScripts(webDir);
        writeFileAtomically(dir / kReportLiveFile, "the report's panel",
                            [&](std::ostream& out) { out << script; });
    }
    for (const char* file : kReportWebFiles) copyInto(webDir / file, dir);
}
