// The window set up: a scenario, and a panel file's window (or the default panel),
// its background bitmap handed over by the page.
#include <cmath>
#include <limits>
#include <optional>
#include <span>

#include "host/compass/default_layout.h"
#include "host/report/report.h"
#include "host/text.h"
#include "live_engine.h"

// The flight recorder, from the same package, linked in beside the compass under names
// of its own (recorder/CMakeLists.txt).
extern "C" ImportEntry FlightRecorderImportTable[2];
extern "C" ModuleLinkage<1> FlightRecorderLinkage;
extern const unsigned char flight_recorder_bitmaps[];
extern const std::size_t flight_recorder_bitmaps_size;

namespace {
// What a scenario is flown within (live_limits), before the panel is made.
UpdateLimit gLimit;

// The modules a page's panel serves beside the compass: the recorder, which the page
// draws and whose clicks it keeps (it records in the simulator; the page writes no file).
std::unique_ptr<GaugeModule> linkedModule(const std::string& file) {
    if (file != "flight_recorder") return nullptr;
    return std::make_unique<GaugeModule>(
        GaugeModule::linkedIn("flight_recorder", FlightRecorderImportTable, &FlightRecorderLinkage.head,
                              {flight_recorder_bitmaps, flight_recorder_bitmaps_size}));
}
}  // namespace

std::string gSourceName = "scenario";

// The input holds the name the next scenario, or the recording read, goes by in
// messages: its file's.
LIVE_EXPORT(live_source_name) int liveSourceName() {
    return guarded([] {
        if (gInput.empty() || gInput.size() > 4096) throw std::runtime_error("a file name is 1 to 4096 bytes");
        gSourceName = gInput;
    });
}

// The limits of updates and presses a scenario is then flown within, as the command
// that wrote the page flew it: whole numbers, 1 or more, the updates at most
// kMaxReplayedUpdates.
LIVE_EXPORT(live_limits) int liveLimits(double updates, double presses) {
    return guarded([&] {
        const auto whole = [](double v) { return v >= 1 && v == std::floor(v); };
        if (!whole(updates) || !whole(presses) || updates > double(kMaxReplayedUpdates)) {
            throw std::runtime_error("limits are whole numbers, 1 or more, and at most " +
                                     std::to_string(kMaxReplayedUpdates) + " updates");
        }
        gLimit.updates = static_cast<long>(updates);
        gLimit.text = counted(gLimit.updates, "update");
        // More presses than the page can count is no limit.
        constexpr long kMost = std::numeric_limits<long>::max();
        gLimit.presses = presses >= double(kMost) ? kMost : static_cast<long>(presses);
        gLimit.pressesText = std::to_string(gLimit.presses) + " presses";
    });
}

// The input holds a scenario's text, a panel file's and a window's name, one after
// the other, of these lengths. The scenario is flown when `play` is 1; else the
// aircraft starts where it starts, flown by hand. Without a panel file, the default
// panel. The layout's notes are the result.
// After them, the name of the window's background bitmap and the bitmap file's bytes,
// when the page carries one.
LIVE_EXPORT(live_create)
int liveCreate(uint32_t scenarioBytes, uint32_t panelBytes, uint32_t windowBytes,
               uint32_t backgroundNameBytes, uint32_t backgroundBytes, int play) {
    return guarded([&] {
        if (size_t{scenarioBytes} + panelBytes + windowBytes + backgroundNameBytes + backgroundBytes >
            gInput.size()) {
            throw std::runtime_error("the texts are longer than the input given");
        }
        // The module's state is its globals, zero at load only: one panel an instance.
        if (gLive) throw std::runtime_error("the live panel is made once an instance");
        auto l = std::make_unique<Live>();
        l->scenario = parseScenario(gInput.substr(0, scenarioBytes), gSourceName);
        std::optional<GivenPanel> given;
        if (panelBytes > 0) {
            given.emplace();
            given->text = gInput.substr(scenarioBytes, panelBytes);
            given->window = gInput.substr(scenarioBytes + panelBytes, windowBytes);
            given->linked = linkedModule;
            if (backgroundBytes > 0) {
                const size_t name = size_t{scenarioBytes} + panelBytes + windowBytes;
                given->backgroundName = gInput.substr(name, backgroundNameBytes);
                const std::span bytes(reinterpret_cast<const uint8_t*>(gInput.data()) + name +
                                          backgroundNameBytes,
                                      backgroundBytes);
                given->background = std::make_shared<const Bitmap>(
                    decodeBackground(bytes, given->backgroundName));
            }
        }
        l->shown = std::make_unique<ShownPanel>(l->module, given ? &*given : nullptr, defaultLayout);
        l->panel = &l->shown->panel();
        l->layers = drawingLayers(l->layout());
        l->reader = std::make_unique<PanelReader>(l->module);
        l->variationDeg = l->scenario.variationDeg;
        if (play != 0) {
            l->played = flownScenario(flyScenario(l->scenario, *l->panel, gLimit, windowPoints(l->layout(), *l->panel)),
                                      l->scenario);
        } else {
            takeOver(*l);
        }
        l->served = l->played && l->played->rows() > 0 ? l->played->state(0) : l->model->state();
        gLive = std::move(l);
        gResult.clear();
        for (const std::string& note : gLive->layout().notes) gResult += note + "\n";
    });
}
