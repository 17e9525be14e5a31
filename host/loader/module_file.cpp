#include "module_file.h"

#include <fstream>
#include <iterator>
#include <string>

#include "host/errors.h"

std::vector<uint8_t> readModuleFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        throw ModuleError("cannot load gauge module " + path.string() +
                          ": it is a folder, not a module's file");
    }
    if (!std::filesystem::exists(path, ec) && !ec) {
        throw ModuleError("cannot load gauge module " + path.string() + ": no such file");
    }
    const uintmax_t bytes = std::filesystem::file_size(path, ec);
    if (!ec && bytes > kMaxModuleFileBytes) {
        throw ModuleError(path.string() + ": not a gauge module: " + std::to_string(bytes) +
                          " bytes, more than the " + std::to_string(kMaxModuleFileBytes >> 20) +
                          " MiB a module may have");
    }
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}
