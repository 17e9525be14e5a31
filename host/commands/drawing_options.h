// Options and output names of the commands that draw the panel.
#pragma once

#include <CLI/CLI.hpp>

#include "host/layout/panel_layout.h"
#include "host/paint/lighting.h"

// --lighting: day (the default) or night, in any case.
void addLightingOption(CLI::App* command, Lighting& lighting);

// --panel FILE, --window NAME and --gauges DIR.
void addPanelOptions(CLI::App* command, PanelChoice& choice);

// The picture of update n among a command's pictures: "panel_000042.png" for the
// prefix "panel_"; and whether a file name is one such, so that a later run into
// the same folder replaces the earlier run's pictures and nothing else.
std::string numberedPicture(std::string_view prefix, long n);
bool isNumberedPicture(std::string_view prefix, std::string_view name);
