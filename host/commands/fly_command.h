// The fly command: flies a scenario through the panel and writes the flight record,
// the panel's frames and the report.
#pragma once

#include <filesystem>

#include "host/render/lighting.h"
#include "host/render/panel_layout.h"
#include "host/scenario/pilot.h"

struct FlyOptions {
    std::filesystem::path scenario;
    std::filesystem::path out;     // empty: out/SCENARIO
    std::filesystem::path module;
    double frameSeconds = 1.0;     // a frame of the panel this often
    Lighting lighting = Lighting::Day;
    PanelChoice panel;             // the panel the frames show
    long maxUpdates = UpdateLimit::kDefaultMaxUpdates;
    long maxFrames = kDefaultMaxFrames;
    // A frame is some 130 KB of PNG: 2000 of them about 260 MB.
    static constexpr long kDefaultMaxFrames = 2000;
    // Frames no further apart than a day.
    static constexpr double kMaxFrameSeconds = 86400;
};

// Returns the report's path. Throws InputError or ModuleError.
std::filesystem::path flyAndReport(const FlyOptions& options);
