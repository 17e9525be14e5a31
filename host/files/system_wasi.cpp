// The host's files under WASI (the WebAssembly build). WASI has no signals, so nothing
// interrupts a command; no processes, so the process a temporary's name tells is
// Node's (panelhost.mjs passes it); no permissions, no hard links and no locks, so no
// folder of output is written here (output_folder.cpp is left out).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/errors.h"
#include "interrupts.h"
#include "system.h"

namespace fs = std::filesystem;

void catchInterrupts() {}

void endByInterrupt(const Interrupted& e) { std::_Exit(128 + e.signal); }

int openForReading(const fs::path& path) { return ::open(path.c_str(), O_RDONLY); }

int openForWriting(const fs::path& path, int flags) { return ::open(path.c_str(), flags, 0666); }

void awaitReady(int, bool) {}

int openTemporary(const fs::path& path, std::function<void()>& complete) {
    complete = {};
    return openForWriting(path, O_WRONLY | O_CREAT | O_TRUNC);
}

// PANELHOST_PID from panelhost.mjs; under another runner a number drawn once, so that
// two runs side by side still name their temporaries apart.
long long processId() {
    static const long long id = [] {
        long long pid = 0;
        if (const char* given = std::getenv("PANELHOST_PID"); given != nullptr) {
            const char* end = given + std::strlen(given);
            if (const auto [at, error] = std::from_chars(given, end, pid); error == std::errc() && at == end && pid > 0) {
                return pid;
            }
        }
        unsigned drawn = 0;
        if (getentropy(&drawn, sizeof drawn) != 0) drawn = 1;
        return static_cast<long long>(drawn & 0x7fffffff) + 1;
    }();
    return id;
}

// WASI has no realpath: each link on the way is read in turn, as the system would
// follow it, up to the links it follows before it says they loop.
fs::path linkedFile(const fs::path& link) {
    constexpr int kMostLinks = 40;
    fs::path at = link;
    for (int followed = 0; followed < kMostLinks; ++followed) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(at, ec))) return at.lexically_normal();
        char target[4096];
        const auto n = ::readlink(at.c_str(), target, sizeof target);
        if (n < 0 || static_cast<size_t>(n) >= sizeof target) {
            throw InputError(link.string() + ": cannot follow the link (" + std::strerror(n < 0 ? errno : ENAMETOOLONG) + ")");
        }
        // Some WASI runners count the terminating NUL in the length; no link target
        // holds one.
        size_t length = static_cast<size_t>(n);
        while (length > 0 && target[length - 1] == '\0') --length;
        const fs::path next(std::string(target, length));
        // Its `..` resolved here: a runner may refuse a path that climbs through one.
        at = (next.is_absolute() ? next : at.parent_path() / next).lexically_normal();
    }
    throw InputError(link.string() + ": cannot follow the link (" + std::strerror(ELOOP) + ")");
}

bool fileKey(const fs::path& path, FileKey& key) {
    struct stat s {};
    if (::stat(path.c_str(), &s) != 0) return false;
    key = {static_cast<unsigned long long>(s.st_dev), static_cast<unsigned long long>(s.st_ino)};
    return true;
}

void allowRemoving(const fs::path&) {}
