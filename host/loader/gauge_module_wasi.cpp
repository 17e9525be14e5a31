// WebAssembly has no loader: a module is linked into the program (GaugeModule::linkedIn)
// and its image is the linear memory, readable, writable and runnable alike (a function
// pointer there is an index into the table that the machine checks at each call).
#include "gauge_module.h"

GaugeModule::Parts GaugeModule::load(const std::filesystem::path& path) {
    throw ModuleError("cannot load gauge module " + path.string() +
                      ": the WebAssembly host serves only the modules linked into it");
}

ModuleImage loadedImageHolding(const void*) {
    constexpr uintptr_t kPageBytes = 65536;
    // Address 0 is null, never a record's.
    return ModuleImage({{1, __builtin_wasm_memory_size(0) * kPageBytes,
                         kImageRead | kImageWrite | kImageExecute}});
}

std::filesystem::path defaultModulePath() { return {}; }
