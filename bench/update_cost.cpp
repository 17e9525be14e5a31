// One service-6 update of each dial, timed the same way natively and in WebAssembly, so
// that bench/web_update_bench.mjs can set the two side by side in one run. The panel
// serves each row of the flight (its nine values), then one dial's gauge callback runs;
// serving alone is timed too. Each figure is the least, over passes through the whole
// flight made for about SECONDS, of a pass's time per row, in nanoseconds.
// Usage: update_cost FLIGHT SECONDS [MODULE]   (MODULE: natively; linked in in WebAssembly)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "host/flight/flight.h"
#include "host/panel/panel.h"
#if defined(PANELHOST_LINKED_COMPASS)
#include "host/compass/linked_compass.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;

void serveRow(Panel& panel, const FlightRow& row) {
    for (size_t i = 0; i < kFlightVariables.size(); ++i) {
        panel.setVariable(kFlightVariables[i].token, row.values[i]);
    }
}

// The least time per row of one pass through the flight.
struct Least {
    double ns = 0;
    void take(Clock::duration pass, size_t rows) {
        const double perRow =
            std::chrono::duration<double, std::nano>(pass).count() / static_cast<double>(rows);
        if (ns == 0 || perRow < ns) ns = perRow;
    }
};

int run(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: update_cost FLIGHT SECONDS [MODULE]\n");
        return 2;
    }
    const Flight flight = readFlight(argv[1]);
    const double seconds = std::strtod(argv[2], nullptr);
    if (flight.rows.empty() || !(seconds > 0 && seconds <= 600)) {
        std::fprintf(stderr, "update_cost: a flight with rows, and 0 to 600 seconds\n");
        return 2;
    }
#if defined(PANELHOST_LINKED_COMPASS)
    GaugeModule module = linkedCompass();
#else
    if (argc != 4) {
        std::fprintf(stderr, "update_cost: the module to load\n");
        return 2;
    }
    GaugeModule module(argv[3]);
#endif
    Panel panel(module);
    GaugeHeader* dmk = module.findGauge("DMK");
    GaugeHeader* dgmk = module.findGauge("DGMK");
    const ServedGauge* dmkServed = panel.servedGauge(dmk);
    const ServedGauge* dgmkServed = panel.servedGauge(dgmk);
    // The gyro seeded at the first row and both dials flown once through the flight:
    // the state the measured updates keep the module in.
    serveRow(panel, flight.rows[0]);
    panel.attach(dgmk);
    for (const FlightRow& row : flight.rows) {
        serveRow(panel, row);
        panel.send(*dmkServed, kServicePreUpdate);
        panel.send(*dgmkServed, kServicePreUpdate);
    }

    Least serve, dmkUpdate, dgmkUpdate;
    const auto pass = [&](Least& least, const ServedGauge* dial) {
        const auto start = Clock::now();
        for (const FlightRow& row : flight.rows) {
            serveRow(panel, row);
            if (dial != nullptr) panel.send(*dial, kServicePreUpdate);
        }
        least.take(Clock::now() - start, flight.rows.size());
    };
    // Passes of the three interleaved, until the time is spent (at least one of each).
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(seconds));
    do {
        pass(serve, nullptr);
        pass(dmkUpdate, dmkServed);
        pass(dgmkUpdate, dgmkServed);
    } while (Clock::now() < end);
    std::printf("serve_row_ns %.2f\ndmk_update_ns %.2f\ndgmk_update_ns %.2f\n", serve.ns,
                dmkUpdate.ns, dgmkUpdate.ns);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "update_cost: %s\n", e.what());
        return 1;
    }
}
