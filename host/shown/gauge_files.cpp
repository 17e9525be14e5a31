/*
 * Turns the files that gauge lines name into loaded modules and one Panel serving them.
 * loadNamedModules gathers the modules through findGaugeFile, then servePanel builds the Panel
 * from them. A module that is missing, fails to load or is refused goes into the same `unserved`
 * list under its moduleKey, so the caller can report it and carry on. nameXmlGauges comes later,
 * since it labels the gauges of a layout already placed.
 */
#include "gauge_files.h"

#include <algorithm>

#include "host/errors.h"
#include "host/text.h"

namespace fs = std::filesystem;

std::optional<fs::path> findGaugeFile(const fs::path& gaugesDir, const std::string& file) {
    if (gaugesDir.empty()) return std::nullopt;
#if defined(_WIN32)
    constexpr const char* kGaugeFileExtension = ".gau";
#else
    constexpr const char* kGaugeFileExtension = ".so";
#endif
    // `Foo` is looked for with the platform's extension added, `Foo.gau` as it stands. Whatever
    // follows the last dot counts as an extension, so `Foo.v2` gets nothing added.
    const bool named = fs::path(file).has_extension();
    return findBeside(gaugesDir, named ? file : file + kGaugeFileExtension);
}

void nameXmlGauges(const PanelFile& file, const PanelSection& section, const fs::path& gaugesDir,
                   PanelLayout& layout) {
    if (gaugesDir.empty()) return;
    std::vector<std::string> noted;  // stems in lower case
    for (size_t i = 0; i < layout.gauges.size(); ++i) {
        PlacedGauge& g = layout.gauges[i];
        // A gauge file wins over a cabinet of the same name, so the cabinet is tried only once
        // findGaugeFile has come back empty.
        if (g.gauge != nullptr || fs::path(g.file).has_extension() || findGaugeFile(gaugesDir, g.file)) continue;
        const auto cabinet = findBeside(gaugesDir, g.file + ".cab");
        if (!cabinet) continue;
        // Set before the check for a repeat, so that every outline of the cabinet gets the label
        // while the note is made once. ShownPanel::setUp also reads it to tell that a missing
        // module needs no second note.
        g.fileShown = "XML gauges in " + cabinet->filename().string() + ", not run here";
        if (std::find(noted.begin(), noted.end(), lowerCase(g.file)) != noted.end()) continue;
        noted.push_back(lowerCase(g.file));
        // The line number comes from `section` by the layout's index, so the two gauge lists must
        // run in the same order.
        layout.notes.push_back(file.source + ":" + std::to_string(section.gauges[i].line) + ": " + g.file +
                               " is a cabinet of XML gauges, " + shownName(cabinet->string()) +
                               ", which the host does not run: its gauges are drawn as outlines");
    }
}

// `Foo.GAU` and `foo` both give `foo`, so lines that spell one file differently share a key.
std::string moduleKey(const std::string& file) { return lowerCase(fs::path(file).stem().string()); }

std::vector<std::unique_ptr<GaugeModule>> loadNamedModules(
    const std::vector<const PanelSection*>& sections, const GaugeModule& loaded,
    const fs::path& gaugesDir, std::vector<UnservedModule>& unserved) {
    // With an error code, a path that cannot be examined counts as no folder and gives the
    // InputError below, not a filesystem exception.
    std::error_code ec;
    if (!gaugesDir.empty() && !fs::is_directory(gaugesDir, ec)) {
        throw InputError(gaugesDir.string() + ": no such gauges folder");
    }
    std::vector<std::unique_ptr<GaugeModule>> modules;
    std::vector<std::string> looked;  // the files looked for, in lower case
    for (const PanelSection* section : sections) {
        for (const PanelGaugeLine& line : section->gauges) {
            if (isOurs(line, loaded)) continue;
            const std::string name = moduleKey(line.file);
            if (std::find(looked.begin(), looked.end(), name) != looked.end()) continue;
            // Recorded before the search, so a file that fails is also tried and reported just
            // once.
            looked.push_back(name);
            // Without a folder (a page's panel) no module is looked for: outlines all.
            if (gaugesDir.empty()) continue;
            const auto path = findGaugeFile(gaugesDir, line.file);
            if (!path) {
                unserved.push_back({name, "not in the gauges folder " + shownName(gaugesDir.string()), true});
                continue;
            }
            try {
                modules.push_back(std::make_unique<GaugeModule>(*path));
            } catch (const ModuleError& e) {
                unserved.push_back({name, e.what(), false});
            }
        }
    }
    return modules;
}

std::unique_ptr<Panel> servePanel(GaugeModule& loaded, std::vector<std::unique_ptr<GaugeModule>>& modules,
                                  std::vector<UnservedModule>& unserved) {
    // Each round serves one module fewer, or ends.
    for (;;) {
        // Built anew each round, because the last list was moved into the Panel and may hold a
        // module since erased.
        std::vector<GaugeModule*> served = {&loaded};
        for (const auto& m : modules) served.push_back(m.get());
        try {
            return std::make_unique<Panel>(std::move(served));
        } catch (const ModuleRefused& e) {
            // The refused module is matched by address. One not in `modules` is the loaded module,
            // without which there is nothing to show, so its refusal goes on to the caller.
            const auto refused = std::find_if(modules.begin(), modules.end(),
                                              [&](const auto& m) { return m.get() == e.module; });
            if (refused == modules.end()) throw;
            // The entry is made before the erase, which destroys the module whose file name it
            // takes. If B of A, B and C is refused, the next round serves the loaded module, A and
            // C.
            unserved.push_back({moduleKey((*refused)->fileName()), e.what(), false});
            modules.erase(refused);
        }
    }
}
