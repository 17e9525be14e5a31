// A recorded flight opened in the page: read by the host's own reader in slices of
// whole lines the page hands over, its rows kept in a few numbers each (a day's
// recording in some 180 MB), then played and sought through as a scenario is.
#include <deque>
#include <map>
#include <sstream>

#include "host/files/input_files.h"
#include "host/flight/replay.h"
#include "host/text.h"
#include "live_engine.h"

namespace {

// A day's recording at the simulator's 18 updates a second is 1 555 200 rows.
constexpr size_t kMaxRecordedRows = 2'000'000;
// A file larger than this holds more than the page can: refused before it is read.
// The recorder writes some 100 to 200 bytes a row.
constexpr std::uintmax_t kMaxRecordingBytes = std::uintmax_t{512} << 20;

class RecordedFlight final : public PlayedFlight {
public:
    explicit RecordedFlight(std::string source) : source_(std::move(source)) {}
    const std::string& name() const { return source_; }

    // A slice of the file's text in whole lines (the last may end without one).
    void read(std::string text, bool last, const Panel& panel) {
        if (complete_) throw std::runtime_error("the recording is read whole already");
        // Its header is read from the first slice that holds a line.
        if (!reader_ && text.empty() && !last) return;
        text_.str(std::move(text));
        text_.clear();
        if (!reader_) reader_.emplace(text_, source_);
        while (reader_->readRow(scratch_)) {
            if (rows_.size() == kMaxRecordedRows) {
                throw InputError(source_ + ":" + std::to_string(scratch_.line) + ": this row would pass " +
                                 counted(static_cast<long>(kMaxRecordedRows), "row") +
                                 ", the most the page holds (a day's recording is some 1.56 million)");
            }
            checkRowEvents(source_, scratch_, panel);
            const AircraftState a = servedAircraft(scratch_, rows_.empty() ? nullptr : &previous_);
            rows_.push_back({scratch_.values, a.accelKmhPerSec, scratch_.line});
            for (const TokenValue& t : scratch_.otherTokens) others_.push_back(t.value);
            if (otherTokens_.empty()) {
                for (const TokenValue& t : scratch_.otherTokens) otherTokens_.push_back(t.token);
            }
            if (!scratch_.events.empty()) events_[rows_.size() - 1] = scratch_.events;
            previous_ = a;
        }
        complete_ = last;
    }
    // What replay says of the flight's tick, once read whole.
    std::string warnings() const {
        std::string said = missingTickWarning(*reader_);
        if (const std::string still = stillTickWarning(*reader_); !still.empty()) {
            said += (said.empty() ? "" : "\n") + still;
        }
        return said;
    }

    size_t rows() const override { return rows_.size(); }
    const FlightRow& row(size_t n) override {
        const Stored& s = rows_[n];
        row_.line = s.line;
        row_.values = s.values;
        row_.otherTokens.resize(otherTokens_.size());
        for (size_t i = 0; i < otherTokens_.size(); ++i) {
            row_.otherTokens[i] = {otherTokens_[i], others_[n * otherTokens_.size() + i]};
        }
        const auto events = events_.find(n);
        if (events != events_.end()) {
            row_.events = events->second;
        } else {
            row_.events.clear();
        }
        return row_;
    }
    AircraftState state(size_t n) const override {
        FlightRow values;
        values.values = rows_[n].values;
        AircraftState a = servedAircraft(values, nullptr);
        a.accelKmhPerSec = rows_[n].accelKmhPerSec;
        return a;
    }
    double magHeadingDeg(size_t n) const override {
        FlightRow values;
        values.values = rows_[n].values;
        return servedMagHeading(values);
    }
    void setSyncKey(const Panel& panel) { syncKey_ = panel.module().findGauge("DGMK_SoglKey"); panel_ = &panel; }
    bool syncPressed(size_t n) const override {
        const auto events = events_.find(n);
        if (events == events_.end()) return false;
        for (const FlightEvent& e : events->second) {
            if (e.kind == FlightEvent::Kind::Click && panel_->findGauge(e.gauge) == syncKey_) return true;
        }
        return false;
    }
    double variationDeg() const override { return 0; }
    bool complete() const override { return complete_; }
    ReportSource source() const override { return replaySource(source_); }

private:
    struct Stored {
        std::array<double, kFlightVariables.size()> values;
        double accelKmhPerSec;
        int line;
    };
    std::string source_;
    std::istringstream text_;
    std::optional<FlightReader> reader_;
    // In blocks that never move: no doubling of a day's rows as they come.
    std::deque<Stored> rows_;
    std::vector<uint32_t> otherTokens_;
    std::deque<double> others_;  // each row's values of them
    std::map<size_t, std::vector<FlightEvent>> events_;  // by row: few rows have any
    AircraftState previous_;
    FlightRow scratch_, row_;
    const GaugeHeader* syncKey_ = nullptr;
    const Panel* panel_ = nullptr;
    bool complete_ = false;
};

// The recording live_recording_begin made, while it is the one played.
RecordedFlight* gReading = nullptr;

RecordedFlight& reading(Live& l) {
    if (gReading == nullptr || l.played.get() != gReading) {
        throw std::runtime_error("no recording is being read (live_recording_begin)");
    }
    return *gReading;
}

}  // namespace

// Whether a recording of `bytes` bytes fits in the page, before it is read; the input
// holds its name. 1, with why as the result, when it does not.
LIVE_EXPORT(live_recording_fits) int liveRecordingFits(double bytes) {
    return guarded([&] {
        if (!(bytes <= static_cast<double>(kMaxRecordingBytes))) {
            InputError e = inputTooLarge(gInput, "recording", {kMaxRecordingBytes, ""});
            throw InputError(std::string(e.what()) + ": more than the page can hold (a day's recording takes " +
                             "some 150 to 300 MiB); panelhost replay and render read a recording of any length");
        }
    });
}

// The panel made (live_create, not played) goes on to play the recording the input
// names, read next with live_recording_read.
LIVE_EXPORT(live_recording_begin) int liveRecordingBegin() {
    return guarded([] {
        Live& l = live();
        if (l.updates != 0 || l.played) throw std::runtime_error("a recording is played from a panel's start");
        auto recording = std::make_unique<RecordedFlight>(gInput);
        recording->setSyncKey(*l.panel);
        gReading = recording.get();
        l.model.reset();
        l.played = std::move(recording);
    });
}

// The input holds the recording's next slice, in whole lines unless `last`. The rows
// read so far; -1 with the reader's message (FILE:LINE:COLUMN) as the result. Once
// the last is read, the result holds what replay warns of the flight, if anything.
LIVE_EXPORT(live_recording_read) int liveRecordingRead(int last) {
    int rows = -1;
    const int failed = guarded([&] {
        Live& l = live();
        RecordedFlight& recording = reading(l);
        recording.read(std::move(gInput), last != 0, *l.panel);
        gInput.clear();
        gResult = last != 0 ? recording.warnings() : "";
        if (last != 0 && recording.rows() == 0) {
            throw InputError(recording.name() + ": no rows after the header: nothing to replay");
        }
        rows = static_cast<int>(recording.rows());
    });
    return failed != 0 ? -1 : rows;
}
