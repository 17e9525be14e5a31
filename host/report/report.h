// The flight report: a page that plots what the two dials showed against the
// magnetic heading, the lamp and the key, with a player: a flown scenario replayed
// update by update through the module built for WebAssembly, or a recorded flight's
// frames. It opens offline: the charting library is copied beside it.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/compass/flight_record.h"
#include "host/layout/panel_layout.h"
#include "host/loader/gauge_module.h"

struct ReportFrame {
    double timeSec;
    std::string file;  // relative to the report
};

// Where a gauge stands on the frames, for the report to name it there.
struct ReportGauge {
    std::string name;
    int x, y, width, height;
};

struct ReportPanel {
    int width = 0;  // of a frame
    int height = 0;
    std::vector<ReportGauge> gauges;
};

// The panel the page replays a flight on: live.wasm flies the scenario's text as fly
// flew it, or reads the recording as render read it, on the panel file's window or,
// without a panel file, the default panel.
struct ReportReplay {
    std::string scenario;  // the scenario file's text
    std::string panel;     // the panel file's bytes; empty: the default panel
    std::string window;
    std::string backgroundName;  // the window's background bitmap, when it has one
    std::string background;      // its file's bytes
    bool night = false;
    // The limits fly flew it within: the page flies it within the same.
    long maxUpdates = UpdateLimit::kDefaultMaxUpdates;
    long maxPresses = UpdateLimit::kDefaultMaxPresses;
    // A recorded flight instead, its file's bytes and name: the page reads it as replay
    // reads it and plays it (`scenario` is then only where flying by hand would start).
    std::string recording{};
    std::string recordingName{};
};

// The most updates the page's player flies a scenario through: it keeps some 480 bytes
// of each (a ten-hour flight takes 310 MB of the page's memory), so half a gigabyte.
inline constexpr long kMaxReplayedUpdates = 1'000'000;

// What a flight did that the plots do not show by themselves, drawn on them at its
// time: "attach", "press" (a run of presses of one gauge on consecutive updates as
// one), "course" (each course set, once it stops changing), "readout" (each readout
// shown), "key" (each key event a gauge triggered).
struct ReportMark {
    double timeSec;
    std::string kind;
    std::string text;
};
std::vector<ReportMark> flightMarks(const std::vector<UpdateRecord>& records);

// The marks gathered update by update: what a flight of any length holds of them is
// the marks and the update before and after the one marked.
class MarkCollector {
public:
    void add(UpdateRecord record);
    // The marks in time order, once every update has come.
    std::vector<ReportMark> finish();

private:
    struct Run {
        double t0;
        size_t last;
        long presses;
    };
    void mark(const UpdateRecord* next);
    void endRun(const std::string& gauge, const Run& run, double endSec);

    std::optional<UpdateRecord> before_, current_;
    size_t count_ = 0;
    double lastTimeSec_ = 0, beforeLastTimeSec_ = 0;
    std::map<std::string, Run> runs_;  // presses of a gauge on consecutive updates
    std::vector<ReportMark> marks_;
};

// A paragraph on the northerly turning error when the flight shows it: a turn far
// north through which the DMK moved much less than the heading; empty otherwise.
std::string turningErrorNote(const std::vector<UpdateRecord>& records);

// The same watched for update by update.
class TurningErrorWatch {
public:
    void add(const UpdateRecord& u);
    std::string finish();

private:
    void endTurn();

    size_t count_ = 0;
    bool turning_ = false;
    AircraftState start_;
    double headingDeg_ = 0, dmkDeg_ = 0;
    double lastMagDeg_ = 0, lastDmkDeg_ = 0, lastTimeSec_ = 0;
    std::string note_;
};

// The files a report is made of in its folder: its data, the live panel's scripts, and
// the page, script, style and charting library copied beside it.
inline constexpr const char* kReportDataFile = "data.js";
inline constexpr const char* kReportLiveFile = "live.js";
inline constexpr const char* kReportWebFiles[] = {"index.html", "report.js", "report.css", "uPlot.iife.min.js",
                                                  "uPlot.min.css"};
// Whether a file of an output folder, by its path in the folder, is one of a report's.
inline bool isReportFile(std::string_view name) {
    if (name == kReportDataFile || name == kReportLiveFile) return true;
    for (const char* file : kReportWebFiles) {
        if (name == file) return true;
    }
    return false;
}

// The compass's gauges where the layout places them; another module's are not named.
ReportPanel reportPanel(const PanelLayout& layout, const GaugeModule& compass);

// What a report is of: a flown scenario or a replayed flight.
struct ReportSource {
    std::string title;
    std::string description;
    std::string file;  // the scenario's or the flight's file name
    // A scenario sets its pace and variation; a recorded flight serves its time and
    // both headings as they came, and has neither.
    std::optional<double> updatesPerSecond;
    std::optional<double> variationDeg;
};

ReportSource scenarioSource(const Scenario& scenario);
// A recorded flight's report is titled by its file's name.
ReportSource replaySource(const std::filesystem::path& flight);

// The report's data, window.REPORT of its page, gathered update by update: its plots'
// points, marks and turning-error note, whatever the flight's length.
class ReportData {
public:
    // `updates`: how many will come, which spaces the plots' points.
    explicit ReportData(size_t updates);
    ~ReportData();
    void add(UpdateRecord record);
    // Whether its points are spaced as for a flight of `updates`.
    bool spacedFor(size_t updates) const;
    // The plots so far: {"updates", "series"}.
    std::string seriesJson() const;
    // The data as JSON, once every update has come; frames and a replay, when the
    // report has them.
    std::string json(const ReportSource& source, const std::vector<ReportFrame>& frames,
                     const ReportPanel& panel, const ReportReplay* replay = nullptr);

private:
    struct Series;
    std::unique_ptr<Series> series_;
    size_t every_;
    size_t count_ = 0;
    MarkCollector marks_;
    TurningErrorWatch turning_;
};

// Writes DIR/index.html, its script, style and data, and the charting library,
// copying the page, script, style and library from `webDir` (the web/ of the host's
// data folder); with a replay, DIR/live.js too: live.wasm and its scripts from there.
// Throws InputError naming the file when a piece is missing or cannot be copied.
void writeReport(const std::filesystem::path& dir, const ReportSource& source,
                 const std::vector<UpdateRecord>& records, const std::vector<ReportFrame>& frames,
                 const ReportPanel& panel, const std::filesystem::path& webDir,
                 const ReportReplay* replay = nullptr);
