// A gauge module as a value: its two exports, the import table and the linkage, the
// gauges the linkage lists, its bitmaps and its file name. It comes from the
// platform's loader, gauge_module_posix.cpp (dlopen) or gauge_module_win32.cpp
// (LoadLibrary), or from a module linked into the program itself. Whichever way,
// every record the host will follow is checked against the module's image first
// (module_records.h): a module that fails is never driven.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/errors.h"
#include "host/loader/module_image.h"
#include "panels/gauge_records.h"

class GaugeModule {
public:
    // Loads the library at `path`. Throws ModuleError when it cannot be opened, lacks
    // an export, or its records fail the checks.
    explicit GaugeModule(const std::filesystem::path& path);

    // A module linked into the program: its import table, its linkage and its bitmaps
    // as a resources table (resource_directory.h), under `name` for messages. Its image
    // is the loaded object that holds the linkage, the program itself or a library
    // of it; where the platform can tell none, the caller gives it (in WebAssembly the
    // linear memory, readable, writable and runnable alike: a function pointer there
    // is an index the machine checks at each call). Checked as a loaded module is.
    static GaugeModule linkedIn(const std::string& name, ImportEntry* importTable,
                                ModuleHead* linkage, std::span<const uint8_t> bitmaps);
    static GaugeModule linkedIn(const std::string& name, ImportEntry* importTable,
                                ModuleHead* linkage, std::span<const uint8_t> bitmaps,
                                ModuleImage image);

    const std::filesystem::path& path() const { return path_; }
    // The module as panel lines and flight events name it: its file without extension.
    std::string fileName() const { return path_.stem().string(); }
    ImportEntry* importTable() const { return importTable_; }
    ModuleHead* linkage() const { return linkage_; }
    const ModuleImage& image() const { return image_; }

    // The gauge headers of the linkage, in order, up to its null entry.
    int gaugeCount() const { return static_cast<int>(gauges_.size()); }
    GaugeHeader* gauge(int index) const { return gauges_.at(static_cast<size_t>(index)); }
    // Its name as checked at load, which lookups and messages take: the gauge may
    // rewrite its own as it runs.
    const std::string& gaugeName(int index) const { return names_.at(static_cast<size_t>(index)); }
    // The first gauge of that name, or null.
    GaugeHeader* findGauge(const std::string& name) const;
    // The gauges' names in order, spaced, for messages.
    std::string gaugeNames() const;

    // A bitmap resource of the module by id, as a bitmap file; empty when the module
    // has none such.
    std::span<const uint8_t> resource(uint32_t id) const;

private:
    // What a loader found, before the checks.
    struct Parts {
        std::filesystem::path path;
        std::shared_ptr<void> library;  // keeps the library loaded; null when linked in
        ImportEntry* importTable = nullptr;
        ModuleHead* linkage = nullptr;
        std::map<uint32_t, std::vector<uint8_t>> resources;  // bitmap files by id
        ModuleImage image;
    };
    static Parts load(const std::filesystem::path& path);  // the platform's loader
    explicit GaugeModule(Parts parts);

    std::filesystem::path path_;
    std::shared_ptr<void> library_;
    ImportEntry* importTable_ = nullptr;
    ModuleHead* linkage_ = nullptr;
    std::vector<GaugeHeader*> gauges_;
    std::vector<std::string> names_;
    std::map<uint32_t, std::vector<uint8_t>> resources_;
    ModuleImage image_;
};

// The module built beside the running executable.
std::filesystem::path defaultModulePath();
