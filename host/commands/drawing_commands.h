// The host's drawing commands:
//   render FLIGHT --out DIR: replays a flight and writes a picture of the panel every
//     N updates, with the trace, into DIR;
//   snapshot --out PNG: the panel at load and after a short level flight;
//   panel FILE: the sections of a panel file and what each holds.
#pragma once

#include <CLI/CLI.hpp>

#include <filesystem>
#include <string>

#include "lighting.h"
#include "panel_layout.h"

class RenderCommands {
public:
    explicit RenderCommands(CLI::App& app);

    // True when the command line chose one of these commands.
    bool parsed() const;
    // Runs it; throws InputError or ModuleError.
    int run() const;

private:
    int runRender() const;
    int runSnapshot() const;
    int runPanel() const;

    CLI::App* render_ = nullptr;
    CLI::App* snapshot_ = nullptr;
    CLI::App* panel_ = nullptr;
    std::filesystem::path flightPath_;
    std::filesystem::path out_;
    PanelChoice panelChoice_;
    std::filesystem::path modulePath_;
    int every_ = 1;
    long maxPictures_ = kDefaultMaxPictures;
    // Some 130 KB each at the default layout: 10000 of them about 1.3 GB.
    static constexpr long kDefaultMaxPictures = 10'000;
    Lighting lighting_ = Lighting::Day;
};

// The --lighting option of a command that draws the panel: day (the default) or
// night, in any case.
void addLightingOption(CLI::App* command, Lighting& lighting);

// The --panel FILE and --window NAME options of a command that draws the panel.
void addPanelOptions(CLI::App* command, PanelChoice& choice);

// Picture files of the render command, by update number: "panel_000042.png".
std::string pictureName(int update);
// True for a name pictureName gives.
bool isPictureName(const std::string& name);
