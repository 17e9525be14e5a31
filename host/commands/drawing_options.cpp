/*
 * Holds what the drawing commands share: their lighting and panel options, the naming of numbered
 * pictures, and the panel data a report page needs. numberedPicture and isNumberedPicture are a
 * pair and must agree on prefix, digits and suffix, since the second recognizes names the first
 * made. The report check is built only with PANELHOST_RENDER.
 */
#include "drawing_options.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>

#include "command_line.h"
#include "host/files/files.h"
#include "host/loader/gauge_module.h"
#include "host/report/page_scripts.h"

void addLightingOption(CLI::App* command, Lighting& lighting) {
    // oneOf turns the word into its index, which is then stored as a Lighting, so the enumerators
    // must keep the order of the words below.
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
    addGaugesOption(command, choice.gaugesDir);
}

std::string numberedPicture(std::string_view prefix, long n) {
    char digits[24];
    // Six digits are a minimum: 42 gives 000042, while 1234567 keeps all seven. The buffer has
    // room for the longest 64-bit long with its sign.
    std::snprintf(digits, sizeof digits, "%06ld", n);
    return std::string(prefix) + digits + ".png";
}

bool isNumberedPicture(std::string_view prefix, std::string_view name) {
    constexpr std::string_view kSuffix = ".png";
    constexpr size_t kDigits = 6;
    // The length test comes first because it keeps the digit range below from running backwards on
    // short names. "panel_1.png" is refused, having fewer than six digits.
    return name.size() >= prefix.size() + kDigits + kSuffix.size() && name.starts_with(prefix) &&
           name.ends_with(kSuffix) &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()),
                       name.end() - static_cast<std::ptrdiff_t>(kSuffix.size()),
                       [](char c) { return c >= '0' && c <= '9'; });
}

PagePanel pagePanel(const PanelChoice& choice, const ShownPanel& shown) {
    PagePanel page;
    if (choice.file.empty()) return page;
    page.panel = shown.panelFileText();
    page.window = choice.window;
    // A section without a background bitmap leaves both background fields empty.
    if (const std::filesystem::path& file = shown.layout().backgroundFile; !file.empty()) {
        page.backgroundName = shown.backgroundName();
        page.background = readTextFile(file, "background bitmap", {kMaxPagePartBytes, ""});
    }
    return page;
}

#ifdef PANELHOST_RENDER  // the commands that write reports
std::string reportPlayerMissing(const std::filesystem::path& module, const std::filesystem::path& webDir) {
    std::error_code ec;
    // Canonical paths let different spellings or links to one file compare equal, and the weak
    // form accepts a path that does not exist.
    if (std::filesystem::weakly_canonical(module, ec) != std::filesystem::weakly_canonical(defaultModulePath(), ec)) {
        return "the report's page replays the flight on the compass built beside panelhost, not on " +
               module.string() + ": it has the flight's plots alone";
    }
    // With an error code passed in, a missing file gives false instead of an exception.
    if (!std::filesystem::is_regular_file(webDir / "live.wasm", ec)) {
        return (webDir / "live.wasm").string() +
               ": missing, so the report's page has no panel to replay the flight on: this "
               "panelhost was built without the WebAssembly build";
    }
    return "";
}
#endif
