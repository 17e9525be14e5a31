#include "data_folder.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <vector>
#endif

namespace fs = std::filesystem;

namespace {

// The folder of the running executable; empty when the system does not tell.
fs::path executableFolder() {
#if defined(_WIN32)
    std::vector<wchar_t> exe(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
        if (n == 0) return {};
        if (n < exe.size()) return fs::path(exe.data()).parent_path();
        exe.resize(exe.size() * 2);
    }
#else
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
#endif
}

}  // namespace

fs::path dataFolder() {
    const fs::path folder = executableFolder();
    if (folder.empty()) return {};  // then relative to the working folder
    // PANELHOST_DATA_FROM_EXECUTABLE: the build's and the install's one layout.
    return (folder / PANELHOST_DATA_FROM_EXECUTABLE).lexically_normal();
}
