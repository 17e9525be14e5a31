// panel FILE: a panel file's sections and what each holds, ours and others'.
#include <iostream>
#include <memory>
#include <string>

#include "command_line.h"
#include "host/layout/panel_layout.h"
#include "subcommands.h"

namespace fs = std::filesystem;

namespace {

int runPanel(const fs::path& panelPath, const fs::path& modulePath) {
    GaugeModule module(modulePath);
    Panel panel(module);
    const PanelFile file = readPanelFile(panelPath);
    describePanel(file, panel, std::cout);
    if (const std::string note = passedOverNote(file); !note.empty()) std::cerr << note << "\n";
    return 0;
}

}  // namespace

Subcommand addPanelCommand(CLI::App& app) {
    struct Options {
        fs::path file;
        fs::path module;
    };
    auto o = std::make_shared<Options>();
    CLI::App* panel = app.add_subcommand(
        "panel", "List a panel file's sections and the gauges each holds, ours and others'");
    panel->add_option("FILE", o->file, "the panel.cfg")->required();
    addModuleOption(panel, o->module);
    return {panel, [o] { return runPanel(o->file, o->module); }};
}
