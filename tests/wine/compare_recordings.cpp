// Checks the recordings a flight recorder made while a flight was replayed: one for
// each press that began one, each row's values those of the flight's row, bit for
// bit (NaN for NaN), `attach` where the flight connected the window or, for a
// recording begun after that, on its first row.
// Usage: compare_recordings FLIGHT.csv RECORDINGS_DIR LABEL
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cmath>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "host/flight/flight.h"

namespace fs = std::filesystem;

namespace {

// A null gauge matches an event of that kind from whichever gauge. Otherwise the name is matched
// as a substring, so a longer name that contains it also counts.
bool has(const FlightRow& row, FlightEvent::Kind kind, const char* gauge) {
    return std::any_of(row.events.begin(), row.events.end(), [&](const FlightEvent& e) {
        return e.kind == kind && (gauge == nullptr || e.gauge.find(gauge) != std::string::npos);
    });
}

// Compares bit patterns, so 0.0 and -0.0 differ although == calls them equal. NaNs are settled
// first because two of them may carry different bits.
bool same(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Returns the exit status for a failed comparison, so that main can report and leave in one
// statement; wrong usage exits with 2 instead.
int fail(const std::string& label, const std::string& why) {
    std::fprintf(stderr, "compare_recordings: %s: %s\n", label.c_str(), why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: compare_recordings FLIGHT.csv RECORDINGS_DIR LABEL\n");
        return 2;
    }
    const std::string label = argv[3];
    try {
        const Flight flight = readFlight(argv[1]);
        // Row indexes of the recorder's presses, in flight order: even entries begin a recording,
        // odd ones end it.
        std::vector<size_t> presses;
        bool connected = false;
        // Runs parallel to presses: whether the window was already connected when the row of that
        // press came.
        std::vector<bool> connectedBefore;
        for (size_t r = 0; r < flight.rows.size(); ++r) {
            const bool pressed = has(flight.rows[r], FlightEvent::Kind::Click, "FlightRecorder");
            if (pressed) {
                presses.push_back(r);
                connectedBefore.push_back(connected);
            }
            // Set only after the press has been noted, so an attach on the press's own row does
            // not count as earlier; the row's own events cover that case below.
            if (has(flight.rows[r], FlightEvent::Kind::Attach, nullptr)) connected = true;
        }
        // A recording still open at the end runs to the last row.
        if (presses.size() % 2 == 1) presses.push_back(flight.rows.size());
        std::vector<fs::path> made;
        for (const fs::directory_entry& e : fs::directory_iterator(argv[2])) {
            if (e.path().extension() == ".csv") made.push_back(e.path());
        }
        // A directory is listed in no promised order. Sorting pairs file k with presses 2k and 2k
        // + 1, which needs names that sort in the order the recordings were begun.
        std::sort(made.begin(), made.end());
        if (made.size() != presses.size() / 2) {
            return fail(label, std::to_string(made.size()) + " recordings for " +
                                   std::to_string(presses.size() / 2) + " begun");
        }
        size_t rows = 0;
        for (size_t k = 0; k < made.size(); ++k) {
            const Flight recording = readFlight(made[k]);
            // The range is half open: presses at rows 3 and 7 give rows 3 to 6, four in all, and
            // the row of the closing press is not recorded.
            const size_t first = presses[2 * k], end = presses[2 * k + 1];
            const std::string where = made[k].filename().string();
            if (recording.rows.size() != end - first) {
                return fail(label, where + ": " + std::to_string(recording.rows.size()) + " rows, " +
                                       std::to_string(end - first) + " recorded");
            }
            for (size_t r = 0; r < recording.rows.size(); ++r) {
                const FlightRow& got = recording.rows[r];
                const FlightRow& want = flight.rows[first + r];
                for (size_t c = 0; c < kFlightVariables.size(); ++c) {
                    if (!same(got.values[c], want.values[c])) {
                        return fail(label, where + ":" + std::to_string(got.line) + ": " +
                                               kFlightVariables[c].column + " differs from line " +
                                               std::to_string(want.line) + " of the flight");
                    }
                }
                // Connected on this row, or before the recording began.
                const bool attach = has(want, FlightEvent::Kind::Attach, nullptr) ||
                                    (r == 0 && connectedBefore[2 * k] &&
                                     !has(want, FlightEvent::Kind::Attach, nullptr));
                // The attach must be there exactly when expected, and a second event on the row
                // fails too.
                if (has(got, FlightEvent::Kind::Attach, nullptr) != attach || got.events.size() > 1) {
                    return fail(label, where + ":" + std::to_string(got.line) + ": events differ");
                }
            }
            rows += recording.rows.size();
        }
        std::printf("%s: %zu recordings, %zu rows, equal to the flight's\n", label.c_str(), made.size(), rows);
        return 0;
    } catch (const std::exception& e) {
        // An unreadable flight, recording or directory ends here, and so counts as a failed
        // comparison.
        return fail(label, e.what());
    }
}
