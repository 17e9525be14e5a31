// The flight played, update by update, and sought through as the flight report's
// player does: the module's state kept before every kCheckpointRows rows as they are
// first played, so that any update is reached from the nearest kept before it. Played
// the first time, each row goes into the report when the page asked for one.
#include <algorithm>

#include "host/flight/replay.h"
#include "live_engine.h"

namespace {

constexpr size_t kCheckpointRows = 64;

class FlownScenario final : public PlayedFlight {
public:
    FlownScenario(ScenarioFlight flown, const Scenario& scenario)
        : flown_(std::move(flown)), source_(scenarioSource(scenario)) {}
    size_t rows() const override { return flown_.flight.rows.size(); }
    const FlightRow& row(size_t n) override { return flown_.flight.rows[n]; }
    AircraftState state(size_t n) const override { return flown_.states[n]; }
    double magHeadingDeg(size_t n) const override {
        return wrapHeading(flown_.states[n].headingDeg - flown_.variationDeg + 720.0);
    }
    bool syncPressed(size_t n) const override { return flown_.syncPressed[n]; }
    double variationDeg() const override { return flown_.variationDeg; }
    ReportSource source() const override { return source_; }

private:
    ScenarioFlight flown_;
    ReportSource source_;
};

// A recording still being read is played and sought through as far as it is read.
PlayedFlight& played(Live& l, const char* doing) {
    if (!l.played) throw std::runtime_error(std::string("the flight is no longer played: there is nothing to ") + doing);
    if (l.played->rows() == 0) throw std::runtime_error("the recording has no rows read yet");
    return *l.played;
}

// The panel as it was after `update` rows (1 to all of them): from where it is when
// that is on the way, else from the nearest state kept before.
void playTo(Live& l, size_t update) {
    if (!l.checkpoints.empty()) {
        const size_t kept = std::min((update - 1) / kCheckpointRows, l.checkpoints.size() - 1);
        if (l.nextRow > update || l.nextRow < kept * kCheckpointRows) {
            restoreCompassState(l.checkpoints[kept]);
            l.nextRow = kept * kCheckpointRows;
        }
    }
    while (l.nextRow < update) playRow(l);
}

}  // namespace

std::unique_ptr<PlayedFlight> flownScenario(ScenarioFlight flown, const Scenario& scenario) {
    return std::make_unique<FlownScenario>(std::move(flown), scenario);
}

// The module's state kept first when the row starts a stretch not kept yet.
void playRow(Live& l) {
    if (l.nextRow % kCheckpointRows == 0 && l.nextRow / kCheckpointRows == l.checkpoints.size()) {
        l.checkpoints.push_back(saveCompassState());
    }
    PlayedFlight& flight = *l.played;
    const size_t n = l.nextRow;
    const FlightRow& row = flight.row(n);
    l.served = flight.state(n);
    ++l.nextRow;
    serveRow(*l.panel, row);
    l.attached |= std::any_of(row.events.begin(), row.events.end(),
                              [](const FlightEvent& e) { return e.kind == FlightEvent::Kind::Attach; });
    l.panel->update();
    l.updates = static_cast<long>(l.nextRow);
    if (l.report && n == l.reportedRows) {
        l.report->add(l.recorder->record(row, *l.panel, l.served, flight.magHeadingDeg(n), flight.syncPressed(n)));
        ++l.reportedRows;
    }
}

// One gauge update: the flight's next row, or the aircraft flown by hand one step.
LIVE_EXPORT(live_update) int liveUpdate() {
    return guarded([] {
        Live& l = live();
        if (l.played && !l.played->complete() && l.nextRow >= l.played->rows()) {
            throw std::runtime_error("the recording is not read that far yet");
        }
        if (l.played && l.nextRow >= l.played->rows()) takeOver(l);
        if (l.played) {
            playRow(l);
        } else {
            stepByHand(l);
        }
    });
}

// Whether the page is still playing the flight.
LIVE_EXPORT(live_playing) int livePlaying() { return gLive && gLive->played ? 1 : 0; }

// The flight's rows, all its updates; -1 once it is no longer played.
LIVE_EXPORT(live_rows) int liveRows() {
    return gLive && gLive->played ? static_cast<int>(gLive->played->rows()) : -1;
}

// The panel after `update` rows of the flight played, 1 to all of them.
LIVE_EXPORT(live_seek) int liveSeek(uint32_t update) {
    return guarded([&] {
        Live& l = live();
        const size_t rows = played(l, "seek in").rows();
        if (update < 1 || update > rows) {
            throw std::runtime_error("no update " + std::to_string(update) + " in the flight's " + std::to_string(rows));
        }
        playTo(l, update);
    });
}

// The first update whose time is `timeSec` or later (the last when none is).
LIVE_EXPORT(live_update_at) int liveUpdateAt(double timeSec) {
    if (!gLive || !gLive->played || gLive->played->rows() == 0) return -1;
    const PlayedFlight& flight = *gLive->played;
    size_t lo = 0, hi = flight.rows();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (flight.state(mid).timeSec < timeSec) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return static_cast<int>(std::min(lo, flight.rows() - 1)) + 1;
}

// Keeps the module's state through at most `rows` more rows beyond the last kept, and
// leaves the panel as it was; 1 once every stretch of the flight is kept (and its
// report gathered, when asked for), and a recording is read whole.
LIVE_EXPORT(live_prepare) int livePrepare(uint32_t rows) {
    int done = 0;
    const int failed = guarded([&] {
        Live& l = live();
        const size_t total = played(l, "prepare").rows();
        if (l.nextRow == 0) throw std::runtime_error("the flight is not played yet (live_update)");
        const size_t needed = (total - 1) / kCheckpointRows + 1;
        // The last stretch reported to its end too.
        const auto whole = [&] { return l.checkpoints.size() >= needed && (!l.report || l.reportedRows == total); };
        if (!whole()) {
            const size_t shown = l.nextRow;
            const size_t lastKept = (l.checkpoints.size() - 1) * kCheckpointRows;
            const size_t from = l.report ? std::max(lastKept, l.reportedRows) : lastKept;
            playTo(l, std::min(total, from + std::max<size_t>(rows, 1) + 1));
            playTo(l, shown);
        }
        done = whole() && l.played->complete() ? 1 : 0;
    });
    return failed != 0 ? -1 : done;
}

// The report of the flight to be gathered as its rows are first played: asked for
// before the first update, with the rows it will have (a recording still being read
// is counted by its lines; it is gathered again should that miss).
LIVE_EXPORT(live_report_start) int liveReportStart(double rows) {
    return guarded([&] {
        Live& l = live();
        if (!l.played) throw std::runtime_error("no flight is played: there is nothing to report");
        if (l.nextRow != 0) throw std::runtime_error("a report is asked for before the first update");
        if (!(rows >= 1 && rows <= 1e9)) throw std::runtime_error("a report's rows are 1 to 1e9");
        l.recorder = std::make_unique<UpdateRecorder>(*l.panel);
        l.report = std::make_unique<ReportData>(l.played->complete() ? l.played->rows() : static_cast<size_t>(rows));
    });
}

// The report's plots as far as the rows are played: {"updates", "series"}.
LIVE_EXPORT(live_report_so_far) int liveReportSoFar() {
    return answered([] {
        Live& l = live();
        if (!l.report) throw std::runtime_error("no report was asked for (live_report_start), or it was given");
        return l.report->seriesJson();
    });
}

// The report's data (window.REPORT of the report's page) once every row is reported;
// its length. Given once.
LIVE_EXPORT(live_report) int liveReport() {
    return answered([] {
        Live& l = live();
        if (!l.report) throw std::runtime_error("no report was asked for (live_report_start), or it was given");
        const PlayedFlight& flight = played(l, "report");
        if (!flight.complete() || l.reportedRows != flight.rows()) {
            throw std::runtime_error("the report is not gathered yet (live_prepare)");
        }
        if (!l.report->spacedFor(flight.rows())) {
            // Counted otherwise than read: its plots' points spaced for the rows read.
            const size_t shown = l.nextRow;
            l.recorder = std::make_unique<UpdateRecorder>(*l.panel);
            l.report = std::make_unique<ReportData>(flight.rows());
            l.reportedRows = 0;
            restoreCompassState(l.checkpoints.front());
            l.nextRow = 0;
            while (l.nextRow < flight.rows()) playRow(l);  // every row again, not from the last kept
            playTo(l, shown);
        }
        std::string data = l.report->json(l.played->source(), {}, reportPanel(l.layout(), l.module));
        l.report.reset();
        l.recorder.reset();
        return data;
    });
}
