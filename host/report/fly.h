// The fly command: flies a scenario through the panel and writes the flight record,
// the panel's frames and the report.
#pragma once

#include <filesystem>

#include "host/render/lighting.h"
#include "host/render/panel_layout.h"

struct FlyOptions {
    std::filesystem::path scenario;
    std::filesystem::path out;     // empty: out/SCENARIO
    std::filesystem::path module;
    double frameSeconds = 1.0;     // a frame of the panel this often
    Lighting lighting = Lighting::Day;
    PanelChoice panel;             // the panel the frames show
};

// Returns the report's path. Throws InputError or ModuleError.
std::filesystem::path flyAndReport(const FlyOptions& options);
