#include "drawing_options.h"

#include "command_line.h"

void addLightingOption(CLI::App* command, Lighting& lighting) {
    static_assert(static_cast<int>(Lighting::Day) == 0 && static_cast<int>(Lighting::Night) == 1);
    command->add_option("--lighting", lighting, "day, or night under the panel's lighting")
        ->transform(oneOf({"day", "night"}))
        ->default_str("day");
}

void addPanelOptions(CLI::App* command, PanelChoice& choice) {
    command->add_option("--panel", choice.file,
                        "a panel.cfg: its window's gaugeNN=FILE!GAUGE, x, y[, w[, h]] lines place "
                        "the gauges (default: all four side by side)");
    command->add_option("--window", choice.window,
                        "the panel file's section by key (Window01, VCockpit00), title or ident "
                        "(default: the first holding a gauge of the module)");
}
