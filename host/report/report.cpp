#include "report.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "host/angles.h"
#include "host/files/files.h"

namespace fs = std::filesystem;

namespace {

// Plots need no more points than a wide screen has pixels several times over.
constexpr size_t kMaxPoints = 20000;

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
                 const ReportPanel& panel, const fs::path& webDir) {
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
        mag.push_back(u.magHeadingDeg);
        dmkShown.push_back(u.dmkShown);
        dmkSensed.push_back(u.dmkSensed);
        dgmkShown.push_back(u.dgmkShown);
        dgmkSensed.push_back(u.dgmkSensed);
        dmkError.push_back(headingDifference(u.dmkShown, u.magHeadingDeg));
        dgmkError.push_back(headingDifference(u.dgmkShown, u.magHeadingDeg));
        lamp.push_back(u.lampLit ? 1 : 0);
        // A held key is a click every update; a decimated series keeps any press.
        bool pressed = false;
        for (size_t k = n; k < std::min(records.size(), n + every); ++k) pressed |= records[k].syncPressed;
        sync.push_back(pressed ? 1 : 0);
        cutout.push_back(u.cutoutCount);
        bank.push_back(u.aircraft.bankDeg);
        latitude.push_back(u.aircraft.latitudeDeg);
        speed.push_back(u.aircraft.speedKmh);
        accel.push_back(u.aircraft.accelKmhPerSec);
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
        {"panel", {{"width", panel.width}, {"height", panel.height}, {"gauges", gauges}}},
    };

    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) throw InputError(dir.string() + ": cannot make the folder (" + ec.message() + ")");
    writeFileAtomically(dir / kReportDataFile, "the report's data",
                        [&](std::ostream& out) { out << "window.REPORT = " << data.dump() << ";\n"; });
    for (const char* file : kReportWebFiles) copyInto(webDir / file, dir);
}
