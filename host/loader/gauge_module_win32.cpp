// Gauge modules on Windows: a DLL loaded with LoadLibrary, as the simulator loads a
// ".gau", whose bitmaps are its bitmap resources and whose image is its sections.
#include "gauge_module.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "bitmap.h"

namespace {

constexpr const wchar_t* kModuleFileName = L"remote_compass.gau";
// RT_BITMAP, in its wide form whatever UNICODE says.
const LPCWSTR kBitmapType = MAKEINTRESOURCEW(2);

// The system's text for the last error, about `file` where it names one ("%1").
std::string lastErrorText(const std::string& file) {
    const DWORD code = GetLastError();
    char text[512] = {};
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, text, sizeof text, nullptr);
    std::string why(text, n);
    if (const auto at = why.find("%1"); at != std::string::npos) why.replace(at, 2, file);
    while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == ' ')) {
        why.pop_back();
    }
    return why.empty() ? "error " + std::to_string(code) : why;
}

void* requireSymbol(HMODULE module, const char* name, const std::filesystem::path& path) {
    const FARPROC symbol = GetProcAddress(module, name);
    if (symbol == nullptr) {
        throw ModuleError(path.string() + ": not a gauge module: it exports no " + name);
    }
    return reinterpret_cast<void*>(symbol);
}

BOOL CALLBACK collectBitmapId(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR ids) {
    if (IS_INTRESOURCE(name)) {
        reinterpret_cast<std::vector<uint32_t>*>(ids)->push_back(
            static_cast<uint32_t>(reinterpret_cast<ULONG_PTR>(name)));
    }
    return TRUE;
}

// The module's bitmap resources by id, as the loader hands them out: packed DIBs.
std::vector<std::pair<uint32_t, std::span<const uint8_t>>> bitmapResources(HMODULE module) {
    std::vector<uint32_t> ids;
    EnumResourceNamesW(module, kBitmapType, collectBitmapId,
                       reinterpret_cast<LONG_PTR>(&ids));
    std::vector<std::pair<uint32_t, std::span<const uint8_t>>> out;
    for (const uint32_t id : ids) {
        const HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(id), kBitmapType);
        const HGLOBAL data = info != nullptr ? LoadResource(module, info) : nullptr;
        const void* bytes = data != nullptr ? LockResource(data) : nullptr;
        if (bytes == nullptr) continue;
        out.emplace_back(id, std::span(static_cast<const uint8_t*>(bytes),
                                       SizeofResource(module, info)));
    }
    return out;
}

// The image of a loaded PE file: its headers and each section, rounded up to the
// section alignment as the loader maps it, with the access its characteristics
// give, all inside SizeOfImage from the base. The headers are the ones the system's
// loader has just accepted.
ModuleImage peImage(HMODULE module) {
    const auto base = reinterpret_cast<uintptr_t>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) return {};
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + uintptr_t(dos->e_lfanew));
    if (nt->Signature != IMAGE_NT_SIGNATURE) return {};
    const IMAGE_OPTIONAL_HEADER& optional = nt->OptionalHeader;
    const uintptr_t imageBytes = optional.SizeOfImage;
    const uintptr_t alignment = optional.SectionAlignment != 0 ? optional.SectionAlignment : 1;
    auto clipped = [&](uintptr_t offset, uintptr_t bytes, unsigned access) {
        offset = std::min(offset, imageBytes);
        bytes = std::min(bytes, imageBytes - offset);
        return ImageRange{base + offset, base + offset + bytes, access};
    };
    std::vector<ImageRange> ranges = {clipped(0, optional.SizeOfHeaders, kImageRead)};
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
        const uintptr_t size = section->Misc.VirtualSize != 0 ? section->Misc.VirtualSize
                                                              : section->SizeOfRawData;
        const uintptr_t mapped = size / alignment * alignment + (size % alignment ? alignment : 0);
        const DWORD c = section->Characteristics;
        const unsigned access = ((c & IMAGE_SCN_MEM_READ) ? kImageRead : 0u) |
                                ((c & IMAGE_SCN_MEM_WRITE) ? kImageWrite : 0u) |
                                ((c & IMAGE_SCN_MEM_EXECUTE) ? kImageExecute : 0u);
        ranges.push_back(clipped(section->VirtualAddress, mapped, access));
    }
    return ModuleImage(std::move(ranges));
}

}  // namespace

ModuleImage loadedImageHolding(const void* address) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(address), &module)) {
        return {};
    }
    return peImage(module);
}

GaugeModule::Parts GaugeModule::load(const std::filesystem::path& path) {
    // An absolute path, so the library is not searched for along the DLL search path.
    const std::filesystem::path file = std::filesystem::absolute(path);
    std::error_code ec;
    if (const std::uintmax_t size = std::filesystem::file_size(file, ec); !ec) {
        checkModuleFileSize(path, size);
    }
    const HMODULE module = LoadLibraryExW(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr) {
        throw ModuleError("cannot load gauge module " + path.string() + ": " +
                          lastErrorText(path.string()));
    }
    Parts parts;
    parts.path = path;
    parts.library = std::shared_ptr<void>(module, [](void* m) { FreeLibrary(static_cast<HMODULE>(m)); });
    parts.importTable = static_cast<ImportEntry*>(requireSymbol(module, "ImportTable", path));
    parts.linkage = static_cast<ModuleHead*>(requireSymbol(module, "Linkage", path));
    for (const auto& [id, dib] : bitmapResources(module)) parts.resources[id] = bitmapFileFromDib(dib);
    parts.image = peImage(module);
    return parts;
}

std::filesystem::path defaultModulePath() {
    std::vector<wchar_t> exe(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
        if (n == 0) return kModuleFileName;
        if (n < exe.size()) return std::filesystem::path(exe.data()).parent_path() / kModuleFileName;
        exe.resize(exe.size() * 2);
    }
}
