/*
 * Loads a gauge module's shared object and reads its gauges through two exported tables. The
 * constructor opens the library and resolves both symbols, the lookups then walk the gauge list in
 * the linkage table, and the destructor closes the handle. Pointers taken from those tables must
 * not be used once the object is gone.
 */
#include "gauge_module.h"

#include <dlfcn.h>

#include <cstring>

namespace {

constexpr const char* kModuleFileName = "remote_compass.so";

void* requireSymbol(void* handle, const char* name, const std::filesystem::path& path) {
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr) {
        throw ModuleError(path.string() + ": not a gauge module: it exports no " + name);
    }
    return symbol;
}

}  // namespace

GaugeModule::GaugeModule(const std::filesystem::path& path) : path_(path) {
    // A path without a slash would be searched for on the library path instead.
    const std::string file = path.has_parent_path() ? path.string() : "./" + path.string();
    handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* why = dlerror();
        throw ModuleError("cannot load gauge module " + path.string() + ": " +
                          (why != nullptr ? why : "unknown error"));
    }
    try {
        importTable_ = static_cast<ImportEntry*>(requireSymbol(handle_, "ImportTable", path));
        linkage_ = static_cast<ModuleLinkage*>(requireSymbol(handle_, "Linkage", path));
    } catch (...) {
        // No destructor runs for an object whose constructor throws, so the handle has to be
        // closed here.
        dlclose(handle_);
        throw;
    }
}

GaugeModule::~GaugeModule() { dlclose(handle_); }

// Counts up to the list's null end mark, afresh at each call.
int GaugeModule::gaugeCount() const {
    int n = 0;
    while (linkage_->gauges[n] != nullptr) ++n;
    return n;
}

// Compares names exactly, case included; null when none matches.
GaugeHeader* GaugeModule::findGauge(const std::string& name) const {
    for (int i = 0; i < gaugeCount(); ++i) {
        if (name == gauge(i)->name) return gauge(i);
    }
    return nullptr;
}

std::filesystem::path defaultModulePath() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path(kModuleFileName) : exe.parent_path() / kModuleFileName;
}
