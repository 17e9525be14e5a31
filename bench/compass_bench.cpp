// What the gauge module costs its host: one service-6 update of each dial against
// the math-library calls that update makes, the element callbacks of an update, and
// whole flights replayed without drawing. Ends with one line per goal.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "host/compass/compass_trace.h"
#include "host/files/files.h"
#include "host/flight/flight.h"
#include "host/loader/gauge_module.h"
#include "host/panel/panel.h"
#include "host/flight/replay.h"
#include "math_log.h"

namespace {

constexpr double kUpdateGoal = 1.3;  // an update within this many times its math calls
constexpr double kFrameGoal = 1.5;   // a panel frame within this many times the reference
constexpr double kReplayFileGoal = 2.0;  // file in, trace out: within this many times the updates
constexpr double kReportHourGoalMB = 5.0;  // an hour's report, CSV files apart, on disk

const Flight& sampleFlight() {
    static const Flight flight = readFlight(SAMPLE_FLIGHT_PATH);
    return flight;
}

// The row's nine values stored, its events left: what BM_ServeRow measures.
void storeRowValues(Panel& panel, const FlightRow& row) {
    for (size_t i = 0; i < kFlightVariables.size(); ++i) {
        panel.setVariable(kFlightVariables[i].token, row.values[i]);
    }
}

// A module with a panel serving it, its gyro seeded at the first row and both dials
// flown once through the sample flight: the state the measured updates keep it in.
struct FlownModule {
    GaugeModule module;
    Panel panel{module};
    GaugeHeader* dmk = module.findGauge("DMK");
    GaugeHeader* dgmk = module.findGauge("DGMK");
    // As the panel calls them: inside its guard, which names the panel their services act on.
    const ServedGauge* dmkServed = panel.servedGauge(dmk);
    const ServedGauge* dgmkServed = panel.servedGauge(dgmk);

    explicit FlownModule(const char* path) : module(path) {
        const auto& rows = sampleFlight().rows;
        storeRowValues(panel, rows[0]);
        panel.attach(dgmk);
        for (const FlightRow& row : rows) updateDials(row);
    }

    void updateDials(const FlightRow& row) {
        storeRowValues(panel, row);
        panel.send(*dmkServed, kServicePreUpdate);
        panel.send(*dgmkServed, kServicePreUpdate);
    }

    double needle(GaugeHeader* dial) const {
        ElementHeader* e = findElement(dial, ElementKind::Needle);
        return reinterpret_cast<NeedleElement*>(e)->callback(e);
    }
};

// Each row's math calls, flat, with where each row's calls begin.
struct RecordedCalls {
    std::vector<MathCall> calls;
    std::vector<size_t> begin;  // one more than there are rows

    void add(const MathLog& log) {
        if (log.overflowed) throw std::runtime_error("math log overflowed");
        calls.insert(calls.end(), log.calls, log.calls + log.count);
        begin.push_back(calls.size());
    }
};

RecordedCalls gDmkCalls;
RecordedCalls gDgmkCalls;
std::unique_ptr<FlownModule> gFlown;  // the module as built, for the measured updates

// Flies the recording build a second time through the flight, logging each dial's
// calls per update, and checks that the module as built shows the same needles.
void recordMathCalls() {
    std::vector<double> needles;
    {
        FlownModule recording(MATHLOG_MODULE_PATH);
        void* handle = dlopen(MATHLOG_MODULE_PATH, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
        auto accessor = reinterpret_cast<MathLogAccessor>(
            handle != nullptr ? dlsym(handle, "RemoteCompassMathLog") : nullptr);
        if (accessor == nullptr) throw std::runtime_error("the recording module has no log");
        MathLog& log = *accessor();
        gDmkCalls.begin = {0};
        gDgmkCalls.begin = {0};
        for (const FlightRow& row : sampleFlight().rows) {
            storeRowValues(recording.panel, row);
            log = {};
            recording.panel.send(*recording.dmkServed, kServicePreUpdate);
            gDmkCalls.add(log);
            log = {};
            recording.panel.send(*recording.dgmkServed, kServicePreUpdate);
            gDgmkCalls.add(log);
            needles.push_back(recording.needle(recording.dmk));
            needles.push_back(recording.needle(recording.dgmk));
        }
        dlclose(handle);
    }
    gFlown = std::make_unique<FlownModule>(GAUGE_MODULE_PATH);
    size_t k = 0;
    for (const FlightRow& row : sampleFlight().rows) {
        gFlown->updateDials(row);
        if (gFlown->needle(gFlown->dmk) != needles[k++] ||
            gFlown->needle(gFlown->dgmk) != needles[k++]) {
            throw std::runtime_error("the recording build and the module disagree at line " +
                                     std::to_string(row.line));
        }
    }
}

size_t rowCount() { return sampleFlight().rows.size(); }

// The floor: the same functions on the same arguments, and nothing else.
void callMath(const MathCall* c, const MathCall* end) {
    for (; c != end; ++c) {
        switch (c->fn) {
            case MathFn::Sin: benchmark::DoNotOptimize(std::sin(c->x)); break;
            case MathFn::Cos: benchmark::DoNotOptimize(std::cos(c->x)); break;
            case MathFn::SinCos: {
                double s;
                double co;
                ::sincos(c->x, &s, &co);
                benchmark::DoNotOptimize(s);
                benchmark::DoNotOptimize(co);
                break;
            }
            case MathFn::Atan: benchmark::DoNotOptimize(std::atan(c->x)); break;
            case MathFn::Asin: benchmark::DoNotOptimize(std::asin(c->x)); break;
            case MathFn::Pow: benchmark::DoNotOptimize(std::pow(c->x, c->y)); break;
        }
    }
}

// Each iteration makes one row's recorded calls, row after row, through `Call`.
template <void (*Call)(const MathCall*, const MathCall*)>
void callRowByRow(benchmark::State& state, const RecordedCalls& recorded) {
    const MathCall* calls = recorded.calls.data();
    const size_t* begin = recorded.begin.data();
    const size_t rows = rowCount();
    size_t i = 0;
    for (auto _ : state) {
        Call(calls + begin[i], calls + begin[i + 1]);
        if (++i == rows) i = 0;
    }
}

void BM_DmkMathFloor(benchmark::State& state) { callRowByRow<callMath>(state, gDmkCalls); }
void BM_DgmkMathFloor(benchmark::State& state) { callRowByRow<callMath>(state, gDgmkCalls); }

// x, made to wait for r: (r AND 0) OR x, two bit operations that leave x as it is.
inline double after(double x, double r) {
#if defined(__x86_64__)
    const double zero = 0.0;
    asm("andpd %1, %0" : "+x"(r) : "x"(zero));
    asm("orpd %1, %0" : "+x"(x) : "x"(r));
#else
    (void)r;  // elsewhere the calls are only ordered, not chained
#endif
    return x;
}

// The same calls each waiting for the result of the one before, as most of them do
// in the update, where each argument is made from earlier results.
void callMathChained(const MathCall* c, const MathCall* end) {
    double r = 0.0;
    for (; c != end; ++c) {
        const double x = after(c->x, r);
        switch (c->fn) {
            case MathFn::Sin: r = std::sin(x); break;
            case MathFn::Cos: r = std::cos(x); break;
            case MathFn::SinCos: {
                double co;
                ::sincos(x, &r, &co);
                benchmark::DoNotOptimize(co);
                break;
            }
            case MathFn::Atan: r = std::atan(x); break;
            case MathFn::Asin: r = std::asin(x); break;
            case MathFn::Pow: r = std::pow(x, c->y); break;
        }
    }
    benchmark::DoNotOptimize(r);
}

void BM_DmkMathChained(benchmark::State& state) { callRowByRow<callMathChained>(state, gDmkCalls); }
void BM_DgmkMathChained(benchmark::State& state) { callRowByRow<callMathChained>(state, gDgmkCalls); }


// What the host spends storing a row's values: subtracted from the updates below.
void BM_ServeRow(benchmark::State& state) {
    const auto& rows = sampleFlight().rows;
    size_t i = 0;
    for (auto _ : state) {
        storeRowValues(gFlown->panel, rows[i]);
        if (++i == rows.size()) i = 0;
    }
}

void dialUpdate(benchmark::State& state, const ServedGauge* dial) {
    const auto& rows = sampleFlight().rows;
    size_t i = 0;
    for (auto _ : state) {
        storeRowValues(gFlown->panel, rows[i]);
        gFlown->panel.send(*dial, kServicePreUpdate);
        if (++i == rows.size()) i = 0;
    }
}

void BM_DmkUpdate(benchmark::State& state) { dialUpdate(state, gFlown->dmkServed); }
void BM_DgmkUpdate(benchmark::State& state) { dialUpdate(state, gFlown->dgmkServed); }

// Card, needle and readout of both dials and the lamp: what the host asks of the
// module for one update's drawing.
void BM_ElementCallbacks(benchmark::State& state) {
    struct Call {
        ElementCallback callback;
        ElementHeader* element;
    };
    std::vector<Call> calls;
    for (const char* name : {"DMK", "DGMK"}) {
        GaugeHeader* dial = gFlown->module.findGauge(name);
        ElementHeader* card = findElement(dial, ElementKind::Sprite);
        ElementHeader* needle = findElement(dial, ElementKind::Needle);
        ElementHeader* readout = findElement(dial, ElementKind::String);
        calls.push_back({reinterpret_cast<SpriteElement*>(card)->rotationCallback, card});
        calls.push_back({reinterpret_cast<NeedleElement*>(needle)->callback, needle});
        calls.push_back({reinterpret_cast<StringElement*>(readout)->callback, readout});
    }
    ElementHeader* lamp = findElement(gFlown->module.findGauge("VykKorrLamp"), ElementKind::Icon);
    calls.push_back({reinterpret_cast<IconElement*>(lamp)->callback, lamp});
    for (auto _ : state) {
        for (const Call& c : calls) benchmark::DoNotOptimize(c.callback(c.element));
    }
}

// Whole flights through the panel: values stored, events applied, the four gauges
// updated and their elements called, the dials read back; no drawing.
void BM_FlightReplay(benchmark::State& state) {
    const Flight& flight = sampleFlight();
    Panel& panel = gFlown->panel;
    const PanelReader reader(gFlown->module);
    for (auto _ : state) {
        for (const FlightRow& row : flight.rows) {
            storeRowValues(panel, row);
            for (const FlightEvent& e : row.events) {
                if (e.kind == FlightEvent::Kind::Attach) {
                    panel.attach(gFlown->dgmk);
                } else {
                    panel.click(gFlown->module.findGauge(e.gauge), e.x, e.y);
                }
            }
            panel.update();
            benchmark::DoNotOptimize(reader.read(panel));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(flight.rows.size()));
}

// The same with the trace written, to a stream that keeps nothing.
class Discard : public std::streambuf {
protected:
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
    int overflow(int c) override { return c; }
};

void BM_FlightReplayTraced(benchmark::State& state) {
    const Flight& flight = sampleFlight();
    Discard discard;
    std::ostream trace(&discard);
    const TraceColumns columns = compassTrace(gFlown->module);
    for (auto _ : state) replayFlight(flight, gFlown->panel, trace, columns);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(flight.rows.size()));
}

// End to end, as `panelhost replay FLIGHT --trace OUT` does it: the flight file read
// and parsed row by row, every update, the trace formatted and written to a file.
// The flight is the sample's rows over and over, 100 times (162 000 rows, 13 MB).
constexpr int kFileRepeats = 100;

const std::filesystem::path& longFlightFile() {
    static const std::filesystem::path path = [] {
        const auto p = std::filesystem::temp_directory_path() /
                       ("remote_compass_bench-" + std::to_string(getpid()) + ".csv");
        const std::string sample = readTextFile(SAMPLE_FLIGHT_PATH, "flight file", {64 << 20, ""});
        const size_t header = sample.find('\n') + 1;
        std::ofstream out(p, std::ios::binary);
        out << sample.substr(0, header);
        for (int i = 0; i < kFileRepeats; ++i) out << sample.substr(header);
        return p;
    }();
    return path;
}

void BM_ReplayFileToTrace(benchmark::State& state) {
    const std::filesystem::path flightPath = longFlightFile();
    const std::filesystem::path tracePath = flightPath.string() + ".trace";
    const TraceColumns columns = compassTrace(gFlown->module);
    int rows = 0;
    for (auto _ : state) {
        FlightFile flight(flightPath);
        writeFileAtomically(tracePath, "the trace", [&](std::ostream& out) {
            rows = replayFlight(flight.reader(), gFlown->panel, out, columns);
        });
    }
    state.SetItemsProcessed(state.iterations() * rows);
    std::filesystem::remove(tracePath);
}

// The least time of the repetitions: what the code costs when nothing else on the
// machine gets in its way.
void keepMinimum(benchmark::internal::Benchmark* b) {
    b->ComputeStatistics("min", [](const std::vector<double>& v) {
        return *std::min_element(v.begin(), v.end());
    });
}

BENCHMARK(BM_DmkMathFloor)->Apply(keepMinimum);
BENCHMARK(BM_DmkMathChained)->Apply(keepMinimum);
BENCHMARK(BM_DmkUpdate)->Apply(keepMinimum);
BENCHMARK(BM_DgmkMathFloor)->Apply(keepMinimum);
BENCHMARK(BM_DgmkMathChained)->Apply(keepMinimum);
BENCHMARK(BM_DgmkUpdate)->Apply(keepMinimum);
BENCHMARK(BM_ServeRow)->Apply(keepMinimum);
BENCHMARK(BM_ElementCallbacks)->Apply(keepMinimum);
BENCHMARK(BM_FlightReplay)->Unit(benchmark::kMicrosecond)->Apply(keepMinimum);
BENCHMARK(BM_FlightReplayTraced)->Unit(benchmark::kMicrosecond)->Apply(keepMinimum);
BENCHMARK(BM_ReplayFileToTrace)->Unit(benchmark::kMillisecond)->Apply(keepMinimum);
// The panel renderer's benchmarks are in render_bench.cpp.

// The console report, keeping each benchmark's least (or only) time for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> nanoseconds;  // real time per iteration
    std::map<std::string, benchmark::UserCounters> counters;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const bool least = r.run_type == Run::RT_Aggregate && r.aggregate_name == "min";
            const bool only = r.run_type == Run::RT_Iteration && r.repetitions <= 1;
            if (r.error_occurred || !(least || only)) continue;
            nanoseconds[r.run_name.function_name] =
                r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e9;
            counters[r.run_name.function_name] = r.counters;
        }
    }

    double ns(const std::string& name) const {
        const auto it = nanoseconds.find(name);
        return it == nanoseconds.end() ? NAN : it->second;
    }
    double counter(const std::string& name, const std::string& counter) const {
        const auto it = counters.find(name);
        if (it == counters.end()) return NAN;
        const auto c = it->second.find(counter);
        return c == it->second.end() ? NAN : c->second.value;
    }
    // Updates a second of a benchmark that replays the whole sample flight.
    double flightRate(const std::string& name) const {
        return static_cast<double>(rowCount()) * 1e9 / ns(name);
    }
};

void printSummary(const SummaryReporter& r) {
    const double serve = r.ns("BM_ServeRow");
    std::printf("\nfigure serve_row: %.1f ns (the host storing one row's nine values)\n", serve);
    std::printf("figure element_callbacks: %.1f ns per update (card, needle and readout of "
                "both dials; lamp)\n",
                r.ns("BM_ElementCallbacks"));
    std::printf("figure flight_replay: %.3g updates per second (no trace, no drawing)\n",
                r.flightRate("BM_FlightReplay"));
    std::printf("figure flight_replay_traced: %.3g updates per second (trace formatted, "
                "no drawing)\n",
                r.flightRate("BM_FlightReplayTraced"));
    const double fileRate = static_cast<double>(rowCount()) * kFileRepeats * 1e9 /
                            r.ns("BM_ReplayFileToTrace");
    std::printf("figure replay_file: %.3g rows per second (flight file read, trace file "
                "written, as the replay command)\n",
                fileRate);
    const double frame = r.ns("BM_PanelFrame"), direct = r.ns("BM_PanelFrameCairoDirect");
    std::printf("figure panel_frame: %.1f us for the four gauges drawn from their element trees; "
                "%.1f us for the same layers painted straight onto the panel with Cairo\n",
                frame / 1e3, direct / 1e3);
    const double reportMB = r.counter("BM_ReportHour", "report_bytes") / 1e6;
    std::printf("figure report_hour: %.2f s for `panelhost fly` of an hour's flight, start to exit; "
                "the report %.2f MB in %.0f files, the flight's CSV files beside it %.1f MB\n",
                r.ns("BM_ReportHour") / 1e9, reportMB, r.counter("BM_ReportHour", "report_files"),
                r.counter("BM_ReportHour", "csv_bytes") / 1e6);
    struct Dial {
        const char* goal;
        const char* update;
        const char* floor;
        const char* chained;
    };
    const Dial dials[] = {
        {"dmk_update", "BM_DmkUpdate", "BM_DmkMathFloor", "BM_DmkMathChained"},
        {"dgmk_update", "BM_DgmkUpdate", "BM_DgmkMathFloor", "BM_DgmkMathChained"}};
    for (const Dial& d : dials) {
        const double net = r.ns(d.update) - serve;
        std::printf("figure %s: %.1f ns (%.1f ns less %.1f ns serving the row); its math calls "
                    "%.1f ns alone, %.1f ns each waiting for the one before (%.2f times the "
                    "floor); the update is %.2f times the chained calls\n",
                    d.goal, net, r.ns(d.update), serve, r.ns(d.floor), r.ns(d.chained),
                    r.ns(d.chained) / r.ns(d.floor), net / r.ns(d.chained));
    }
    for (const Dial& d : dials) {
        std::printf("goal %s: ratio %.2f (target %.1f)\n", d.goal,
                    (r.ns(d.update) - serve) / r.ns(d.floor), kUpdateGoal);
    }
    std::printf("goal panel_frame: ratio %.2f (target %.1f)\n", frame / direct, kFrameGoal);
    // Reading the rows and writing the trace should cost no more than the updates.
    std::printf("goal replay_file: ratio %.2f (target %.1f)\n",
                r.flightRate("BM_FlightReplay") / fileRate, kReplayFileGoal);
    // Its "ratio" is the report's size in megabytes (10^6 bytes).
    std::printf("goal report_hour_mb: ratio %.2f (target %.1f)\n", reportMB, kReportHourGoalMB);
}

bool hasFlag(int argc, char** argv, const char* flag) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Ten runs of each, interleaved at random so that whatever else the machine does
    // falls on all alike, unless the command line says otherwise.
    std::vector<char*> args(argv, argv + argc);
    std::string defaults[] = {"--benchmark_repetitions=10",
                              "--benchmark_enable_random_interleaving=true",
                              "--benchmark_report_aggregates_only=true"};
    for (std::string& flag : defaults) {
        if (!hasFlag(argc, argv, flag.substr(0, flag.find('=')).c_str())) {
            args.push_back(flag.data());
        }
    }
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    try {
        recordMathCalls();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "remote_compass_bench: %s\n", e.what());
        return 1;
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter);
    benchmark::Shutdown();
    gFlown.reset();
    std::filesystem::remove(longFlightFile());
    return 0;
}
