// panelhost: loads a gauge module as the simulator would and drives its gauges.
#include <CLI/CLI.hpp>

#include <iostream>
#include <vector>

#include "command_line.h"
#include "host/files/files.h"
#include "subcommands.h"

int main(int argc, char** argv) {
    CLI::App app{"Panel host for the remote compass gauge module", "panelhost"};
    app.set_version_flag("--version", "panelhost " PANELHOST_VERSION);
    app.require_subcommand(1);
    app.allow_windows_style_options(false);  // "/path" is a path, on Windows too

    std::vector<Subcommand> commands = {addReplayCommand(app)};
#ifdef PANELHOST_RENDER
    commands.push_back(addFlyCommand(app));
    commands.push_back(addRenderCommand(app));
    commands.push_back(addSnapshotCommand(app));
    commands.push_back(addPanelCommand(app));
#ifdef PANELHOST_LIVE
    commands.push_back(addLiveCommand(app));
#endif
#elif defined(PANELHOST_FLY_TRACE)
    commands.push_back(addFlyTraceCommand(app));
#endif

    if (const int status = parseCommandLine(app, argc, argv); status >= 0) return status;

    catchInterrupts();
    try {
        for (const Subcommand& c : commands) {
            if (c.command->parsed()) return c.run();
        }
    } catch (const Interrupted& e) {
        std::cerr << "panelhost: stopped by a signal; unfinished output removed\n";
        endByInterrupt(e);
    } catch (const std::exception& e) {
        // A write that failed because a signal came (a reader gone: SIGPIPE) ends by it.
        try {
            throwIfInterrupted();
        } catch (const Interrupted& stopped) {
            endByInterrupt(stopped);
        }
        std::cerr << "panelhost: error: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
