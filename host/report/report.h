// The flight report: a page that plots what the two dials showed against the
// magnetic heading, the lamp and the key, with a player for the panel's frames.
// It opens offline: the charting library is copied beside it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "host/compass/flight_record.h"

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

// The files a report is made of in its folder: its data, and the page, script, style
// and charting library copied beside it.
inline constexpr const char* kReportDataFile = "data.js";
inline constexpr const char* kReportWebFiles[] = {"index.html", "report.js", "report.css", "uPlot.iife.min.js",
                                                  "uPlot.min.css"};

// Writes DIR/index.html, its script, style and data, and the charting library,
// copying the page, script, style and library from `webDir` (the web/ of the host's
// data folder). Throws InputError naming the file when a piece is missing or cannot
// be copied.
void writeReport(const std::filesystem::path& dir, const Scenario& scenario,
                 const std::vector<UpdateRecord>& records, const std::vector<ReportFrame>& frames,
                 const ReportPanel& panel, const std::filesystem::path& webDir);
