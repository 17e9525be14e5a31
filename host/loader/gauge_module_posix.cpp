// Gauge modules on POSIX systems: an ELF shared object opened with dlopen, whose
// bitmaps are in a section of its own and whose image is its PT_LOAD segments.
#include "gauge_module.h"

#include "elf_image.h"
#include "resource_directory.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstring>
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

unsigned segmentAccess(ElfW(Word) flags) {
    return ((flags & PF_R) ? kImageRead : 0u) | ((flags & PF_W) ? kImageWrite : 0u) |
           ((flags & PF_X) ? kImageExecute : 0u);
}

// The segments of one loaded object as the loader mapped them. What PT_GNU_RELRO
// covers the loader made read-only once it had relocated it.
std::vector<ImageRange> segments(const dl_phdr_info& object) {
    std::vector<ImageRange> loads;
    std::vector<ImageRange> readOnly;
    for (ElfW(Half) i = 0; i < object.dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = object.dlpi_phdr[i];
        if (ph.p_type != PT_LOAD && ph.p_type != PT_GNU_RELRO) continue;
        const uintptr_t begin = object.dlpi_addr + ph.p_vaddr;
        if (ph.p_memsz > UINTPTR_MAX - begin) continue;
        const ImageRange range{begin, begin + ph.p_memsz, segmentAccess(ph.p_flags)};
        (ph.p_type == PT_LOAD ? loads : readOnly).push_back(range);
    }
    // Each load segment cut where a read-only stretch begins and ends inside it.
    std::vector<ImageRange> out;
    for (const ImageRange& load : loads) {
        std::vector<ImageRange> pieces = {load};
        for (const ImageRange& relro : readOnly) {
            std::vector<ImageRange> next;
            for (const ImageRange& p : pieces) {
                if (relro.end <= p.begin || relro.begin >= p.end) {
                    next.push_back(p);
                    continue;
                }
                const uintptr_t b = std::max(p.begin, relro.begin), e = std::min(p.end, relro.end);
                next.push_back({p.begin, b, p.access});
                next.push_back({b, e, p.access & ~kImageWrite});
                next.push_back({e, p.end, p.access});
            }
            pieces = std::move(next);
        }
        out.insert(out.end(), pieces.begin(), pieces.end());
    }
    return out;
}

// The image of the first loaded object, as dl_iterate_phdr reports them, that `match` accepts.
template <typename Match>
ModuleImage loadedImage(Match match) {
    struct Search {
        Match match;
        std::vector<ImageRange> ranges;
        bool found = false;
    } search{match, {}, false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            if (!s->match(*info)) return 0;
            s->ranges = segments(*info);
            s->found = true;
            return 1;
        },
        &search);
    return ModuleImage(std::move(search.ranges));
}

// The image of the library behind a dlopen handle: the object whose load address and
// name are those of the handle's link map.
ModuleImage libraryImage(void* handle) {
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return {};
    return loadedImage([map](const dl_phdr_info& info) {
        return info.dlpi_addr == map->l_addr && info.dlpi_name != nullptr &&
               map->l_name != nullptr && std::strcmp(info.dlpi_name, map->l_name) == 0;
    });
}

}  // namespace

ModuleImage loadedImageHolding(const void* address) {
    const auto at = reinterpret_cast<uintptr_t>(address);
    return loadedImage([at](const dl_phdr_info& info) {
        for (const ImageRange& r : segments(info)) {
            if (r.begin <= at && at < r.end) return true;
        }
        return false;
    });
}

GaugeModule::Parts GaugeModule::load(const std::filesystem::path& path) {
    // The loader maps the file's segments as they claim to be: in a file cut short,
    // reading past its end would kill the host inside dlopen.
    const std::vector<uint8_t> file = readFile(path);
    if (!file.empty()) {
        if (const std::string why = elfUnloadableReason(file); !why.empty()) {
            throw ModuleError(path.string() + ": not a gauge module: " + why);
        }
    }
    // A path without a slash would be searched for on the library path instead.
    const std::string name = path.has_parent_path() ? path.string() : "./" + path.string();
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        throw ModuleError("cannot load gauge module " + path.string() + ": " +
                          (why != nullptr ? why : "unknown error"));
    }
    Parts parts;
    parts.path = path;
    parts.library = std::shared_ptr<void>(handle, [](void* h) { dlclose(h); });
    parts.importTable = static_cast<ImportEntry*>(requireSymbol(handle, "ImportTable", path));
    parts.linkage = static_cast<ModuleHead*>(requireSymbol(handle, "Linkage", path));
    parts.resources = resourceDirectory(elfResourceSection(file));
    parts.image = libraryImage(handle);
    return parts;
}

std::filesystem::path defaultModulePath() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path(kModuleFileName) : exe.parent_path() / kModuleFileName;
}
