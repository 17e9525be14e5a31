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

// The gauge file a panel line's FILE names in the gauges folder, as the simulator
// looks in its Gauges folder: FILE with the platform's extension for gauge modules
// (or FILE as given when it has one), in any case; nullopt when there is none.
std::optional<std::filesystem::path> findGaugeFile(const std::filesystem::path& gaugesDir,
                                                   const std::string& file);

// The modules the sections' gauge lines name, besides `loaded`, found in the gauges
// folder and loaded, each once. A file not found there is no module: its gauges are
// outlines. Throws ModuleError when a file found is no gauge module, InputError when
// the folder is not there.
std::vector<std::unique_ptr<GaugeModule>> loadNamedModules(
    const std::vector<const PanelSection*>& sections, const GaugeModule& loaded,
    const std::filesystem::path& gaugesDir);
