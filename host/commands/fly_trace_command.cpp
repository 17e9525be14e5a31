// fly SCENARIO --trace OUT, where nothing is drawn (WebAssembly): the scenario flown
// through the panel as `fly` flies it, and the trace of what the gauges showed, the
// bytes `fly` writes to its folder's trace.csv.
#include <iostream>
#include <memory>
#include <string>

#include "command_line.h"
#include "drawing_options.h"
#include "host/compass/compass_trace.h"
#include "host/compass/default_layout.h"
#include "host/files/files.h"
#include "host/scenario/pilot.h"
#include "host/shown/shown_panel.h"
#include "host/text.h"
#include "subcommands.h"

namespace fs = std::filesystem;

namespace {

struct FlyTraceOptions {
    fs::path scenario;
    std::string trace;
    fs::path module;
    PanelChoice panel;  // the window whose gauges the scenario flies
    long maxUpdates = UpdateLimit::kDefaultMaxUpdates;
};

// Flies the scenario once to get its flight, then replays that flight on the same panel to write
// the trace. The input and output checks come first, so a bad output path stops the run before the
// module is loaded or anything is flown.
int runFlyTrace(const FlyTraceOptions& o) {
    refuseInputAsOutput(o.trace, {{o.scenario, "scenario"}, {o.module, "module"}});
    checkFileCanBeWritten(o.trace, "the trace");
    const Scenario scenario = readScenario(o.scenario);
    GaugeModule module = commandModule(o.module);
    // Holds the panel used by both passes below, so it has to outlive the flight and the replay.
    ShownPanel window(module, o.panel, defaultLayout, std::cerr);
    Panel& panel = window.panel();
    // Only the update limit and its message are set; this command has no option for presses, so
    // their limit keeps its default.
    const UpdateLimit limit{o.maxUpdates,
                            counted(o.maxUpdates, "update") + " (--max-updates raises the limit)"};
    const ScenarioFlight flown = flyScenario(scenario, panel, limit, windowPoints(window.layout(), panel));
    const TraceColumns columns = moduleTrace(module);
    int updates = 0;
    // The callback sets the count by reference while it writes, so the message below must come
    // after this call.
    writeFileAtomically(o.trace, "the trace", [&](std::ostream& out) {
        updates = replayFlight(flown.flight, panel, out, columns);
    });
    std::cerr << scenario.name << ": trace of " << counted(updates, "update") << " written to "
              << o.trace << "\n";
    return 0;
}

}  // namespace

Subcommand addFlyTraceCommand(CLI::App& app) {
    // Parsing fills these options after this function has returned; the shared pointer copied into
    // the run callback keeps them alive until then.
    auto o = std::make_shared<FlyTraceOptions>();
    CLI::App* fly = app.add_subcommand(
        "fly", "Fly a scenario through the gauges and trace what they show");
    fly->add_option("SCENARIO", o->scenario, "scenario (TOML)")->required();
    fly->add_option("--trace", o->trace, "write the trace here")->required();
    fly->add_option("--max-updates", o->maxUpdates,
                    "the most updates a flight may take (a limit on its time and memory)")
        ->capture_default_str()
        ->check(wholeNumberOf("updates"));
    addModuleOption(fly, o->module);
    addPanelOptions(fly, o->panel);
    return {fly, [o] { return runFlyTrace(*o); }};
}
