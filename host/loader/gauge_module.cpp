// What a gauge module offers, whatever the platform's loader: its records checked
// once, before anything drives it.
#include "gauge_module.h"

#include "module_records.h"
#include "resource_directory.h"

// Both ways in, a module read from a path and one linked into the program, gather their Parts
// first and end in the constructor below, so the same checks run on either.
GaugeModule::GaugeModule(const std::filesystem::path& path) : GaugeModule(load(path)) {}

GaugeModule::GaugeModule(Parts parts)
    : path_(std::move(parts.path)),
      library_(std::move(parts.library)),
      importTable_(parts.importTable),
      linkage_(parts.linkage),
      resources_(std::move(parts.resources)),
      image_(std::move(parts.image)) {
    // The checks read the members, not `parts`, whose image has been moved from by now.
    try {
        gauges_ = checkedGauges(image_, importTable_, linkage_);
        // Keeps names_ in step with gauges_, index for index; findGauge relies on it.
        for (const GaugeHeader* gauge : gauges_) names_.emplace_back(gauge->name);
    } catch (const ModuleError& e) {
        // Puts the module's path, or the name given to linkedIn, before the reason; other
        // exception types pass through unchanged.
        throw ModuleError(path_.string() + ": " + e.what());
    }
}

GaugeModule GaugeModule::linkedIn(const std::string& name, ImportEntry* importTable,
                                  ModuleHead* linkage, std::span<const uint8_t> bitmaps) {
    // The address of `linkage` picks out the loaded image.
    return linkedIn(name, importTable, linkage, bitmaps, loadedImageHolding(linkage));
}

GaugeModule GaugeModule::linkedIn(const std::string& name, ImportEntry* importTable,
                                  ModuleHead* linkage, std::span<const uint8_t> bitmaps,
                                  ModuleImage image) {
    return GaugeModule(Parts{.path = name,
                             .library = nullptr,
                             .importTable = importTable,
                             .linkage = linkage,
                             .resources = resourceDirectory(bitmaps),
                             .image = std::move(image)});
}

std::span<const uint8_t> GaugeModule::resource(uint32_t id) const {
    const auto it = resources_.find(id);
    // An unknown id gives an empty span, not an error.
    return it == resources_.end() ? std::span<const uint8_t>{} : std::span(it->second);
}

GaugeHeader* GaugeModule::findGauge(const std::string& name) const {
    for (size_t i = 0; i < gauges_.size(); ++i) {
        // Case matters here; of gauges with equal names the first is returned.
        if (name == names_[i]) return gauges_[i];
    }
    return nullptr;
}

std::string GaugeModule::gaugeNames() const {
    std::string names;
    // Names A and B give "A B"; no gauges give an empty string.
    for (size_t i = 0; i < names_.size(); ++i) names += std::string(i ? " " : "") + names_[i];
    return names;
}
