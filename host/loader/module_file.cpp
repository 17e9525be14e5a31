#include "module_file.h"

#include <fstream>
#include <string>

#include "host/errors.h"

namespace {

// The largest module file the host loads: the compass's is under 1 MB, and a module
// is read whole to be checked before the platform's loader maps it.
constexpr uintmax_t kMaxModuleFileBytes = uintmax_t{256} << 20;

// "PATH: not a gauge module: larger than 256 MiB" when the file is larger.
void checkModuleFileSize(const std::filesystem::path& path, uintmax_t bytes) {
    if (bytes > kMaxModuleFileBytes) {
        throw ModuleError(path.string() + ": not a gauge module: larger than " +
                          std::to_string(kMaxModuleFileBytes >> 20) + " MiB");
    }
}

}  // namespace

std::vector<uint8_t> readModuleFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        throw ModuleError("cannot load gauge module " + path.string() +
                          ": it is a folder, not a module's file");
    }
    if (!std::filesystem::exists(path, ec) && !ec) {
        throw ModuleError("cannot load gauge module " + path.string() + ": no such file");
    }
    const uintmax_t fileBytes = std::filesystem::file_size(path, ec);
    if (!ec) checkModuleFileSize(path, fileBytes);
    // In large reads: byte by byte, a stream of the Windows runtime takes a second.
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes;
    std::vector<char> chunk(size_t{1} << 16);
    while (file.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || file.gcount() > 0) {
        checkModuleFileSize(path, bytes.size() + static_cast<size_t>(file.gcount()));
        bytes.insert(bytes.end(), chunk.data(), chunk.data() + file.gcount());
    }
    return bytes;
}
