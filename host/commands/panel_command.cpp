// panel FILE: a panel file's sections and what each holds, ours and others'.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "command_line.h"
#include "host/layout/panel_layout.h"
#include "host/shown/gauge_files.h"
#include "subcommands.h"

namespace fs = std::filesystem;

namespace {

int runPanel(const fs::path& panelPath, const fs::path& modulePath, const fs::path& gaugesDir) {
    GaugeModule module(modulePath);
    const PanelFile file = readPanelFile(panelPath);
    // Every section's gauge files, as they are found in the gauges folder.
    std::vector<const PanelSection*> sections;
    for (const PanelSection& s : file.sections) sections.push_back(&s);
    std::vector<UnservedModule> unserved;
    std::vector<std::unique_ptr<GaugeModule>> others =
        loadNamedModules(sections, module, gaugesDir, unserved);
    const std::unique_ptr<Panel> panel = servePanel(module, others, unserved);
    describePanel(file, *panel, std::cout, std::cerr);
    for (const std::string& note : panelFileNotes(file)) std::cerr << note << "\n";
    // A file not found is listed as another file's; one found and refused is said.
    for (const UnservedModule& u : unserved) {
        if (u.missing) continue;
        std::cerr << file.source << ": " << u.file << " is not served (" << u.why
                  << "): its gauges are outlines\n";
    }
    return 0;
}

}  // namespace

Subcommand addPanelCommand(CLI::App& app) {
    struct Options {
        fs::path file;
        fs::path module;
        fs::path gauges;
    };
    // CLI11 stores parsed values through references to these fields after this function has
    // returned. The run closure shares ownership, which keeps them alive until then.
    auto o = std::make_shared<Options>();
    CLI::App* panel = app.add_subcommand(
        "panel", "List a panel file's sections and the gauges each holds, ours and others'");
    panel->add_option("FILE", o->file, "the panel.cfg")->required();
    addModuleOption(panel, o->module);
    addGaugesOption(panel, o->gauges);
    return {panel, [o] { return runPanel(o->file, o->module, o->gauges); }};
}
