// A gauge module loaded the way the simulator loads one: the library is opened and
// its two exports, the import table and the linkage, are found by name. The loader
// is the platform's: gauge_module_posix.cpp (dlopen) or gauge_module_win32.cpp
// (LoadLibrary).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "panels/gauge_records.h"
#include "host/errors.h"

// The largest module file the host loads: the compass's is under 1 MB, and a module
// is read whole to be checked before the platform's loader maps it.
inline constexpr std::uintmax_t kMaxModuleFileBytes = std::uintmax_t{256} << 20;

// "PATH: not a gauge module: larger than 256 MiB" when the file is larger.
void checkModuleFileSize(const std::filesystem::path& path, std::uintmax_t bytes);

class GaugeModule {
public:
    // Throws ModuleError when the library cannot be opened or lacks an export.
    explicit GaugeModule(const std::filesystem::path& path);
    ~GaugeModule();
    GaugeModule(const GaugeModule&) = delete;
    GaugeModule& operator=(const GaugeModule&) = delete;

    const std::filesystem::path& path() const { return path_; }
    ImportEntry* importTable() const { return importTable_; }
    ModuleHead* linkage() const { return linkage_; }

    // The gauge headers of the linkage, in order, up to its null entry.
    int gaugeCount() const;
    GaugeHeader* gauge(int index) const { return linkageGauges(linkage_)[index]; }
    // The first gauge of that name, or null.
    GaugeHeader* findGauge(const std::string& name) const;
    // The gauges' names in order, spaced, for messages.
    std::string gaugeNames() const;

    // A bitmap resource of the module by id, as a bitmap file; empty when the module
    // has none such.
    std::span<const uint8_t> resource(uint32_t id) const;

private:
    std::filesystem::path path_;
    void* handle_ = nullptr;  // the platform's handle of the loaded library
    ImportEntry* importTable_ = nullptr;
    ModuleHead* linkage_ = nullptr;
    std::map<uint32_t, std::vector<uint8_t>> resources_;  // bitmap files by id
};

// The module built beside the running executable.
std::filesystem::path defaultModulePath();
