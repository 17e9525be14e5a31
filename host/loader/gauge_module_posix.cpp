// Gauge modules on POSIX systems: an ELF shared object opened with dlopen, whose
// bitmaps are in a section of its own.
#include "gauge_module.h"

#include "elf_image.h"

#include <dlfcn.h>

#include <fstream>

namespace {

constexpr const char* kModuleFileName = "remote_compass.so";

void* requireSymbol(void* handle, const char* name, const std::filesystem::path& path) {
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr) {
        throw ModuleError(path.string() + ": not a gauge module: it exports no " + name);
    }
    return symbol;
}

// The whole file, refused unread when larger than a module may be (a device read up
// to that); empty when it cannot be read (the loader then says why).
std::vector<uint8_t> readFile(const std::filesystem::path& path) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (!ec) checkModuleFileSize(path, size);
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes;
    std::vector<char> chunk(1 << 16);
    while (file.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || file.gcount() > 0) {
        bytes.insert(bytes.end(), chunk.data(), chunk.data() + file.gcount());
        checkModuleFileSize(path, bytes.size());
    }
    return bytes;
}

}  // namespace

GaugeModule::GaugeModule(const std::filesystem::path& path) : path_(path) {
    // The loader maps the file's segments as they claim to be: in a file cut short,
    // reading past its end would kill the host inside dlopen.
    const std::vector<uint8_t> image = readFile(path);
    if (!image.empty()) {
        if (const std::string why = elfUnloadableReason(image); !why.empty()) {
            throw ModuleError(path.string() + ": not a gauge module: " + why);
        }
    }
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
        linkage_ = static_cast<ModuleHead*>(requireSymbol(handle_, "Linkage", path));
    } catch (...) {
        dlclose(handle_);
        throw;
    }

    resources_ = resourceDirectory(elfResourceSection(image));
}

GaugeModule::~GaugeModule() { dlclose(handle_); }

std::filesystem::path defaultModulePath() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path(kModuleFileName) : exe.parent_path() / kModuleFileName;
}
