// The gauge modules a panel file's lines name, found and loaded as the simulator
// finds them in its Gauges folder.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/layout/panel_layout.h"
#include "host/loader/gauge_module.h"
#include "host/panel/panel.h"

// The gauge file a panel line's FILE names in the gauges folder, as the simulator
// looks in its Gauges folder: FILE with the platform's extension for gauge modules
// (or FILE as given when it has one), in any case; nullopt when there is none.
std::optional<std::filesystem::path> findGaugeFile(const std::filesystem::path& gaugesDir,
                                                   const std::string& file);

// The outlines of a file that is a cabinet of XML gauges in the gauges folder (most real
// panels keep their gauges so, beside .gau files): named by it, and noted once a file.
void nameXmlGauges(const PanelFile& file, const PanelSection& section,
                   const std::filesystem::path& gaugesDir, PanelLayout& layout);

// A module a panel's lines name that is not served, and why: its file missing, no
// gauge module, or refused.
struct UnservedModule {
    std::string file;  // as the panel's lines name it, in lower case and without extension
    std::string why;
    bool missing = false;  // not found: no file of that name
};

// The modules the sections' gauge lines name, besides `loaded`, found in the gauges
// folder and loaded, each once; `unserved` gets each one not found there (its gauges
// are outlines) or refused as it loads. Without a folder none is looked for. Throws
// InputError when the folder is not there.
std::vector<std::unique_ptr<GaugeModule>> loadNamedModules(
    const std::vector<const PanelSection*>& sections, const GaugeModule& loaded,
    const std::filesystem::path& gaugesDir, std::vector<UnservedModule>& unserved);

// The name by which UnservedModule knows a panel line's file.
std::string moduleKey(const std::string& file);

// One panel serving `loaded` and `modules`: a module refused as the panel installs
// it leaves `modules` for `unserved`, and the panel is made again without it. The
// loaded module's refusal is thrown.
std::unique_ptr<Panel> servePanel(GaugeModule& loaded, std::vector<std::unique_ptr<GaugeModule>>& modules,
                                  std::vector<UnservedModule>& unserved);
