// What a loaded gauge module offers, whatever the platform's loader.
#include "gauge_module.h"

void checkModuleFileSize(const std::filesystem::path& path, std::uintmax_t bytes) {
    if (bytes > kMaxModuleFileBytes) {
        throw ModuleError(path.string() + ": not a gauge module: larger than " +
                          std::to_string(kMaxModuleFileBytes >> 20) + " MiB");
    }
}

std::span<const uint8_t> GaugeModule::resource(uint32_t id) const {
    const auto it = resources_.find(id);
    return it == resources_.end() ? std::span<const uint8_t>{} : std::span(it->second);
}

int GaugeModule::gaugeCount() const {
    int n = 0;
    while (linkageGauges(linkage_)[n] != nullptr) ++n;
    return n;
}

GaugeHeader* GaugeModule::findGauge(const std::string& name) const {
    for (int i = 0; i < gaugeCount(); ++i) {
        if (name == gauge(i)->name) return gauge(i);
    }
    return nullptr;
}

std::string GaugeModule::gaugeNames() const {
    std::string names;
    for (int i = 0; i < gaugeCount(); ++i) names += std::string(i ? " " : "") + gauge(i)->name;
    return names;
}
