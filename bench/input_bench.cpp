// Costs that must grow with what is drawn and flown, not with the size of an input:
// a panel over a large background bitmap, its first frame (the bitmap prepared)
// against the frames after it; and a scenario flown with many actions spread over
// the flight, against the same flight with none.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "host/compass/default_layout.h"
#include "host/render/panel_picture.h"
#include "host/scenario/pilot.h"

namespace {

// The compass's default panel over a background of 4000 x 3000 pixels (a 36 MB
// bitmap file at 24 bits).
struct BackgroundPanel {
    GaugeModule module{GAUGE_MODULE_PATH};
    Panel panel{module};
    PanelLayout layout = defaultLayout(panel);

    BackgroundPanel() {
        Bitmap background{4000, 3000, std::vector<uint32_t>(size_t{4000} * 3000), {}};
        for (size_t i = 0; i < background.pixels.size(); ++i) {
            background.pixels[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
        }
        layout.background = std::make_shared<const Bitmap>(std::move(background));
    }
};

BackgroundPanel& backgroundPanel() {
    static BackgroundPanel p;
    return p;
}

// A painter's first frame: the background is prepared for its light.
void BM_LargeBackgroundFirstFrame(benchmark::State& state) {
    BackgroundPanel& p = backgroundPanel();
    for (auto _ : state) {
        ElementPainter painter(p.panel);
        benchmark::DoNotOptimize(drawPanel(painter, p.layout));
    }
}

// The frames after it, as fly and render draw them.
void BM_LargeBackgroundNextFrame(benchmark::State& state) {
    BackgroundPanel& p = backgroundPanel();
    ElementPainter painter(p.panel);
    drawPanel(painter, p.layout);
    for (auto _ : state) benchmark::DoNotOptimize(drawPanel(painter, p.layout));
}

// An hour's straight flight at 18 updates a second (64 801 updates) with that many
// single clicks spread evenly over it.
Scenario hourWithClicks(int clicks) {
    Scenario s;
    s.source = "bench.toml";
    s.start = {60, 0, 90, 400};
    ScenarioLeg leg;
    leg.seconds = 3600;
    s.legs.push_back(leg);
    for (int i = 0; i < clicks; ++i) {
        ScenarioAction a;
        a.kind = ScenarioAction::Kind::Click;
        a.at = 3600.0 * i / clicks;
        a.gauge = "DMK";
        a.knob = i % 2 == 0 ? "up" : "down";
        s.actions.push_back(a);
    }
    return s;
}

void BM_ScenarioFlight(benchmark::State& state) {
    static GaugeModule module{GAUGE_MODULE_PATH};
    const Scenario scenario = hourWithClicks(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(flyScenario(scenario, module));
    state.counters["actions"] = static_cast<double>(state.range(0));
}

}  // namespace

BENCHMARK(BM_LargeBackgroundFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LargeBackgroundNextFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScenarioFlight)->Arg(0)->Arg(50'000)->Unit(benchmark::kMillisecond);
