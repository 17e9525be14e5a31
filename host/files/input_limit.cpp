// Input files read under a limit, whatever kind of file they are: the same for every
// build, over each build's InputFile.
#include <algorithm>
#include <array>

#include "files.h"
#include "host/text.h"

namespace fs = std::filesystem;

InputError inputTooLarge(const fs::path& path, const char* what, const InputLimit& limit) {
    constexpr std::uintmax_t kMiB = std::uintmax_t{1} << 20;
    const std::string size = limit.bytes % kMiB == 0 ? std::to_string(limit.bytes / kMiB) + " MiB"
                                                     : counted(static_cast<long long>(limit.bytes), "byte");
    return InputError(shownName(path.string()) + ": the " + what + " is larger than " + size +
                      (limit.raisedBy.empty() ? "" : " (" + limit.raisedBy + ")"));
}

std::string readTextFile(const fs::path& path, const char* what, const InputLimit& limit) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (fs::is_regular_file(status) && fs::file_size(path, ec) > limit.bytes && !ec) {
        throw inputTooLarge(path, what, limit);
    }
    // A device or FIFO has no size to ask: it is read until it gives more than the limit.
    InputFile file(path, what);
    std::string text;
    std::array<char, 1 << 16> chunk;
    for (;;) {
        file.stream().read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const auto got = static_cast<std::uintmax_t>(file.stream().gcount());
        if (got > limit.bytes - std::min<std::uintmax_t>(limit.bytes, text.size())) {
            throw inputTooLarge(path, what, limit);
        }
        text.append(chunk.data(), static_cast<size_t>(got));
        if (!file.stream()) break;
    }
    return text;
}
