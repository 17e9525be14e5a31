// Options and output names of the commands that draw the panel.
#pragma once

#include <CLI/CLI.hpp>

#include "host/shown/shown_panel.h"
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

// The panel file and its window's background bitmap as a page's own panel reader
// (live.wasm) takes them: the file's bytes as read, the window's name, the bitmap's
// name as the section gives it and its file's bytes. All empty without a panel file.
struct PagePanel {
    std::string panel;
    std::string window;
    std::string backgroundName;
    std::string background;
};
PagePanel pagePanel(const PanelChoice& choice, const ShownPanel& shown);

// Why a report's page cannot replay a flight on its panel (live.wasm in `webDir`
// replays it on the compass built beside panelhost), or empty when it can. Native only.
std::string reportPlayerMissing(const std::filesystem::path& module, const std::filesystem::path& webDir);
