// The scenario played, update by update, and sought through as the flight report's
// player does: the module's state kept before every kCheckpointRows rows as they are
// first played, so that any update is reached from the nearest kept before it.
#include <algorithm>

#include "host/flight/replay.h"
#include "live_engine.h"

namespace {

constexpr size_t kCheckpointRows = 64;

// The panel as it was after `update` rows of the scenario (1 to all of them): from
// where it is when that is on the way, else from the nearest state kept before.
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

// The module's state kept first when the row starts a stretch not kept yet.
void playRow(Live& l) {
    if (l.nextRow % kCheckpointRows == 0 && l.nextRow / kCheckpointRows == l.checkpoints.size()) {
        l.checkpoints.push_back(saveCompassState());
    }
    const FlightRow& row = l.flown->flight.rows[l.nextRow];
    l.served = l.flown->states[l.nextRow];
    ++l.nextRow;
    serveRow(*l.panel, row);
    l.attached |= std::any_of(row.events.begin(), row.events.end(),
                              [](const FlightEvent& e) { return e.kind == FlightEvent::Kind::Attach; });
    l.panel->update();
    l.updates = static_cast<long>(l.nextRow);
}

// One gauge update: the scenario's next row, or the aircraft flown by hand one step.
LIVE_EXPORT(live_update) int liveUpdate() {
    return guarded([] {
        Live& l = live();
        if (l.flown && l.nextRow >= l.flown->flight.rows.size()) takeOver(l);
        if (l.flown) {
            playRow(l);
        } else {
            stepByHand(l);
        }
    });
}

// Whether the page is still playing the scenario.
LIVE_EXPORT(live_playing) int livePlaying() { return gLive && gLive->flown ? 1 : 0; }

// The scenario's rows, all its updates; -1 once it is no longer played.
LIVE_EXPORT(live_rows) int liveRows() {
    return gLive && gLive->flown ? static_cast<int>(gLive->flown->flight.rows.size()) : -1;
}

// The panel after `update` rows of the scenario played, 1 to all of them.
LIVE_EXPORT(live_seek) int liveSeek(uint32_t update) {
    return guarded([&] {
        Live& l = live();
        if (!l.flown) throw std::runtime_error("the scenario is no longer played: there is nothing to seek in");
        if (update < 1 || update > l.flown->flight.rows.size()) {
            throw std::runtime_error("no update " + std::to_string(update) + " in the scenario's " +
                                     std::to_string(l.flown->flight.rows.size()));
        }
        playTo(l, update);
    });
}

// The first update whose time is `timeSec` or later (the last when none is).
LIVE_EXPORT(live_update_at) int liveUpdateAt(double timeSec) {
    if (!gLive || !gLive->flown || gLive->flown->states.empty()) return -1;
    const std::vector<AircraftState>& states = gLive->flown->states;
    const auto at = std::partition_point(states.begin(), states.end(),
                                         [&](const AircraftState& s) { return s.timeSec < timeSec; });
    return static_cast<int>(std::min<ptrdiff_t>(at - states.begin(), std::ssize(states) - 1)) + 1;
}

// Keeps the module's state through at most `rows` more rows beyond the last kept, and
// leaves the panel as it was; 1 once every stretch of the scenario is kept.
LIVE_EXPORT(live_prepare) int livePrepare(uint32_t rows) {
    int done = 0;
    const int failed = guarded([&] {
        Live& l = live();
        if (!l.flown) throw std::runtime_error("the scenario is no longer played: there is nothing to prepare");
        if (l.nextRow == 0) throw std::runtime_error("the scenario is not played yet (live_update)");
        const size_t total = l.flown->flight.rows.size();
        const size_t needed = (total - 1) / kCheckpointRows + 1;
        if (l.checkpoints.size() < needed) {
            const size_t shown = l.nextRow;
            const size_t lastKept = (l.checkpoints.size() - 1) * kCheckpointRows;
            playTo(l, std::min(total, lastKept + std::max<size_t>(rows, 1) + 1));
            playTo(l, shown);
        }
        done = l.checkpoints.size() >= needed ? 1 : 0;
    });
    return failed != 0 ? -1 : done;
}
