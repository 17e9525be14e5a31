// panelhost's subcommands, one file each. Each adds its part of the command line to
// the application and says how to run it once the command line has chosen it.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>

struct Subcommand {
    CLI::App* command = nullptr;
    // Runs the command; returns its exit status. Throws InputError or ModuleError.
    std::function<int()> run;
};

Subcommand addReplayCommand(CLI::App& app);
// The drawing commands: the native host's (through Cairo) and the Windows host's
// (through GDI+); live the native host's alone.
Subcommand addFlyCommand(CLI::App& app);
Subcommand addRenderCommand(CLI::App& app);
Subcommand addSnapshotCommand(CLI::App& app);
Subcommand addPanelCommand(CLI::App& app);
Subcommand addLiveCommand(CLI::App& app);
// Where nothing is drawn (WebAssembly): fly SCENARIO --trace OUT, the
// scenario's trace only.
Subcommand addFlyTraceCommand(CLI::App& app);
