// Options of the commands that draw the panel.
#pragma once

#include <CLI/CLI.hpp>

#include "host/render/lighting.h"
#include "host/render/panel_layout.h"

// --lighting: day (the default) or night, in any case.
void addLightingOption(CLI::App* command, Lighting& lighting);

// --panel FILE and --window NAME.
void addPanelOptions(CLI::App* command, PanelChoice& choice);
