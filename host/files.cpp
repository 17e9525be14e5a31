/*
 * Reads a whole file into a string, and writes one through a temporary beside its destination,
 * reporting failures as InputError.
 */
#include "files.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "flight.h"

namespace fs = std::filesystem;

std::string readTextFile(const fs::path& path, const char* what) {
    // A directory opens as a stream that reads nothing.
    std::error_code ec;
    if (fs::is_directory(path, ec)) throw InputError(path.string() + ": a directory, not a " + what);
    std::ifstream file(path, std::ios::binary);
    if (!file) throw InputError(path.string() + ": cannot open the " + what);
    std::ostringstream text;
    // An empty file sets failbit on text, not on file, so it returns an empty string.
    text << file.rdbuf();
    if (file.bad()) throw InputError(path.string() + ": cannot read the " + what);
    return text.str();
}

void writeFileAtomically(const fs::path& path, const char* what,
                         const std::function<void(std::ostream&)>& write) {
    const fs::path partial = path.string() + ".partial-" + std::to_string(getpid());
    try {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        if (!file) throw InputError(path.string() + ": cannot write " + what);
        write(file);
        // Closed before the check, so a failed final flush is caught before the rename.
        file.close();
        if (!file) throw InputError(path.string() + ": cannot write " + what);
        fs::rename(partial, path);
    } catch (...) {
        // With an error code the cleanup cannot throw over the original exception.
        std::error_code ignored;
        fs::remove(partial, ignored);
        throw;
    }
}
