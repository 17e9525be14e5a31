// The host's files on Windows: the console's events for signals, temporaries the
// system deletes however the process ends, file identity by volume and file index.
// No folder is exchanged whole here.
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "host/errors.h"
#include "interrupts.h"
#include "system.h"

namespace fs = std::filesystem;

namespace {

extern "C" void onInterrupt(int signal) { noteInterrupt(signal); }

// Runs on a thread of its own. Ctrl-C and Ctrl-Break ask the command to stop; the
// console closed (or the session ending) ends the process once this returns, so it
// waits for the command to drop its temporaries and end first.
BOOL WINAPI onConsoleEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        noteInterrupt(SIGINT);
        return TRUE;
    default:
        noteInterrupt(SIGTERM);
        Sleep(4000);  // within the five seconds the system grants
        return FALSE;
    }
}

int openRetrying(const fs::path& path, int flags) {
    for (;;) {
        const int fd = ::open(path.string().c_str(), flags | O_BINARY, 0666);
        if (fd >= 0 || errno != EINTR || caughtSignal() != 0) return fd;
    }
}

}  // namespace

void catchInterrupts() {
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

void endByInterrupt(const Interrupted& e) {
    std::signal(e.signal, SIG_DFL);
    std::raise(e.signal);
    std::_Exit(128 + e.signal);
}

int openForReading(const fs::path& path) { return openRetrying(path, O_RDONLY); }

int openForWriting(const fs::path& path, int flags) { return openRetrying(path, flags); }

void awaitReady(int, bool) { throwIfInterrupted(); }

// A temporary file marked to be deleted when its last handle closes, which the system
// does however the process ends: TerminateProcess, the console closed, and under Wine
// a SIGTERM or SIGKILL that no handler of a Windows program sees. The mark is taken
// off once the file is complete, just before it is closed and moved into place.
int openTemporary(const fs::path& path, std::function<void()>& complete) {
    const HANDLE handle = CreateFileW(path.wstring().c_str(), GENERIC_WRITE | DELETE,
                                      FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        switch (GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: errno = ENOENT; break;
        case ERROR_ACCESS_DENIED: errno = EACCES; break;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: errno = ENOSPC; break;
        case ERROR_FILENAME_EXCED_RANGE: errno = ENAMETOOLONG; break;
        default: errno = EIO;
        }
        return -1;
    }
    FILE_DISPOSITION_INFO gone{TRUE};
    SetFileInformationByHandle(handle, FileDispositionInfo, &gone, sizeof gone);
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd < 0) CloseHandle(handle);
    complete = [handle] {
        FILE_DISPOSITION_INFO kept{FALSE};
        SetFileInformationByHandle(handle, FileDispositionInfo, &kept, sizeof kept);
    };
    return fd;
}

long long processId() { return _getpid(); }

// A temporary of a run killed outright is deleted by the system (openTemporary).
bool processEnded(long long) { return false; }

fs::path linkedFile(const fs::path& link) { return fs::canonical(link); }

bool fileKey(const fs::path& path, FileKey& key) {
    const HANDLE h = CreateFileW(path.wstring().c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    key = {info.dwVolumeSerialNumber,
           (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    return known;
}

void allowRemoving(const fs::path& folder) {
    std::error_code ec;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
}

unsigned long long mountOf(const fs::path& path) {
    struct stat s {};
    if (::stat(path.string().c_str(), &s) != 0) return 0;
    return static_cast<unsigned long long>(s.st_dev);
}

bool identify(const fs::path&, Identity&) { return false; }
bool hardLink(const fs::path&, const fs::path&) { return false; }
bool exchangeFolders(const fs::path&, const fs::path&) { return false; }
bool renameNoReplace(const fs::path&, const fs::path&) { return false; }
void setMode(const fs::path&, unsigned) {}

bool tryLockFile(const fs::path& path, const fs::path& destination, HeldLock& lock) {
    // Deleted once the last handle closes: no lock file outlives its runs.
    const HANDLE handle = CreateFileW(path.wstring().c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        throw InputError(destination.string() + ": cannot make its lock file " + path.string());
    }
    OVERLAPPED whole{};
    if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
        CloseHandle(handle);
        return false;
    }
    lock.handle = reinterpret_cast<std::intptr_t>(handle);
    return true;
}

void releaseLockFile(const fs::path&, HeldLock& lock) {
    if (lock.handle == -1) return;
    CloseHandle(reinterpret_cast<HANDLE>(lock.handle));
    lock.handle = -1;
}

void pauseOrStop() {
    Sleep(100);
    throwIfInterrupted();
}
