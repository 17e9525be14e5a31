// The built gauge module, loaded afresh: each test gets a private copy of the
// library, so its state is as at load whatever other tests did.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "host/loader/gauge_module.h"
#include "host/panel/panel.h"

// A private copy of the module built at `built`, loaded; `prepare` may change the
// copy before it is loaded.
template <typename Prepare>
std::unique_ptr<GaugeModule> loadCopyOf(const std::filesystem::path& built, Prepare prepare) {
    namespace fs = std::filesystem;
    static int serial = 0;
    const fs::path copy = fs::temp_directory_path() / (built.stem().string() + "-test-" + std::to_string(getpid()) +
                                                       "-" + std::to_string(++serial) + ".so");
    fs::copy_file(built, copy, fs::copy_options::overwrite_existing);
    prepare(copy);
    auto module = std::make_unique<GaugeModule>(copy);
    fs::remove(copy);  // the loaded image stays mapped
    return module;
}

// The compass, so copied.
template <typename Prepare>
std::unique_ptr<GaugeModule> loadModuleCopy(Prepare prepare) {
    return loadCopyOf(GAUGE_MODULE_PATH, prepare);
}

inline std::unique_ptr<GaugeModule> loadFreshModule() {
    return loadModuleCopy([](const std::filesystem::path&) {});
}

// A fresh module with a panel serving it.
struct PanelFixture {
    std::unique_ptr<GaugeModule> module = loadFreshModule();
    Panel panel{*module};

    GaugeHeader* gauge(const char* name) const { return module->findGauge(name); }
    GaugeHeader* dmk() const { return gauge("DMK"); }
    GaugeHeader* dgmk() const { return gauge("DGMK"); }
    GaugeHeader* syncKey() const { return gauge("DGMK_SoglKey"); }
    GaugeHeader* lamp() const { return gauge("VykKorrLamp"); }

    double value(const char* name, ElementKind kind) const {
        return panel.elementValue(findElement(gauge(name), kind));
    }
    double needle(const char* name) const { return value(name, ElementKind::Needle); }
    double card(const char* name) const { return value(name, ElementKind::Sprite); }
    double lampImage() const { return value("VykKorrLamp", ElementKind::Icon); }
    StringElement* readout(const char* name) const {
        return reinterpret_cast<StringElement*>(findElement(gauge(name), ElementKind::String));
    }
    bool readoutVisible(const char* name) const {
        return (readout(name)->header.imageFlags & kImageHidden) == 0;
    }
};
