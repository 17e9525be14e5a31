// Gauge modules on POSIX systems: an ELF shared object opened with dlopen, whose
// bitmaps are in a section of its own.
#include "gauge_module.h"

#include <dlfcn.h>
#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr const char* kModuleFileName = "remote_compass.so";

// Both callers cast the result and keep it, so a missing symbol ends the load here with the
// module's path in the message.
void* requireSymbol(void* handle, const char* name, const std::filesystem::path& path) {
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr) {
        throw ModuleError(path.string() + ": not a gauge module: it exports no " + name);
    }
    return symbol;
}

// Copies the four bytes because `at` need not be aligned for a uint32_t. The caller must have
// checked that they lie within `b`.
uint32_t read32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, sizeof v);
    return v;
}

// The bytes of the module's resource section, read from its file as the loader
// would; empty when it has none.
std::vector<uint8_t> readResourceSection(const std::filesystem::path& path) {
    // A file that cannot be opened yields no bytes and so ends at the size test below.
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> image{std::istreambuf_iterator<char>(file), {}};
    Elf64_Ehdr eh;
    if (image.size() < sizeof eh) return {};
    std::memcpy(&eh, image.data(), sizeof eh);
    // A file with no section headers also ends here, since no name table index is below a count of
    // 0.
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
        eh.e_shentsize != sizeof(Elf64_Shdr) ||
        eh.e_shoff + size_t(eh.e_shnum) * sizeof(Elf64_Shdr) > image.size() ||
        eh.e_shstrndx >= eh.e_shnum) {
        return {};
    }
    auto section = [&](size_t i) {
        Elf64_Shdr sh;
        std::memcpy(&sh, image.data() + eh.e_shoff + i * sizeof sh, sizeof sh);
        return sh;
    };
    const Elf64_Shdr names = section(eh.e_shstrndx);
    constexpr char kName[] = ".gauge_resources";
    for (size_t i = 0; i < eh.e_shnum; ++i) {
        const Elf64_Shdr sh = section(i);
        // `sizeof kName` includes the closing zero, so a section whose longer name merely begins
        // with these characters does not match.
        if (names.sh_offset + sh.sh_name + sizeof kName > image.size() ||
            std::memcmp(image.data() + names.sh_offset + sh.sh_name, kName, sizeof kName) != 0) {
            continue;
        }
        if (sh.sh_type != SHT_PROGBITS || sh.sh_offset + sh.sh_size > image.size()) return {};
        return {image.begin() + long(sh.sh_offset), image.begin() + long(sh.sh_offset + sh.sh_size)};
    }
    return {};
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
        dlclose(handle_);
        throw;
    }

    // The directory: "GRSC", a count, then id, offset and size of each bitmap.
    const std::vector<uint8_t> s = readResourceSection(path);
    // A module without such a section still loads; it just has no resources.
    if (s.size() < 8 || std::memcmp(s.data(), "GRSC", 4) != 0) return;
    const uint32_t count = read32(s, 4);
    // Dividing the room left avoids multiplying an unchecked count. A section of 32 bytes has room
    // for (32 - 8) / 12 = 2 entries, so a count of 3 is refused.
    if (count > (s.size() - 8) / 12) return;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = 8 + size_t(i) * 12;
        const uint32_t id = read32(s, entry), offset = read32(s, entry + 4),
                       size = read32(s, entry + 8);
        // Offsets count from the start of the section. An entry reaching past its end is skipped
        // and the others are kept; a repeated id replaces the earlier bytes.
        if (size_t(offset) + size <= s.size()) {
            resources_[id].assign(s.begin() + offset, s.begin() + offset + size);
        }
    }
}

GaugeModule::~GaugeModule() { dlclose(handle_); }

std::filesystem::path defaultModulePath() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // If the link cannot be read, the bare name is returned, which the constructor opens from the
    // current folder.
    return ec ? std::filesystem::path(kModuleFileName) : exe.parent_path() / kModuleFileName;
}
