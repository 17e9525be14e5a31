// The host's files on POSIX systems (Linux): signals, descriptors, file identity,
// hard links and the exchange of two folders in one rename.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "host/errors.h"
#include "interrupts.h"
#include "system.h"

namespace fs = std::filesystem;

namespace {

extern "C" void onInterrupt(int signal) { noteInterrupt(signal); }

int openRetrying(const fs::path& path, int flags, mode_t mode = 0) {
    for (;;) {
        const int fd = ::open(path.c_str(), flags, mode);
        // With a signal noted, the broken-off call is returned as -1 with EINTR, for the caller to
        // stop on.
        if (fd >= 0 || errno != EINTR || caughtSignal() != 0) return fd;
    }
}

}  // namespace

void catchInterrupts() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a blocked write or open returns to be stopped
    // The terminal closed (SIGHUP) or a reader gone (SIGPIPE) end a run as Ctrl-C does.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) sigaction(signal, &action, nullptr);
}

void endByInterrupt(const Interrupted& e) {
    // The default action is restored first, so that the signal raised again ends the process and
    // its parent sees which one did. The exit code serves only if that does not end it: 130 for
    // SIGINT, which is 2.
    std::signal(e.signal, SIG_DFL);
    std::raise(e.signal);
    std::_Exit(128 + e.signal);
}

int openForReading(const fs::path& path) { return openRetrying(path, O_RDONLY); }

int openForWriting(const fs::path& path, int flags) { return openRetrying(path, flags, 0666); }

void awaitReady(int fd, bool toWrite) {
    for (;;) {
        throwIfInterrupted();
        pollfd p{fd, static_cast<short>(toWrite ? POLLOUT : POLLIN), 0};
        constexpr int kCheckEveryMs = 100;
        // The wait is cut into tenths of a second because a signal caught between the check above
        // and this call would not wake it; the next round sees it.
        const int ready = poll(&p, 1, kCheckEveryMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready != 0) return;  // ready, or an error the call will tell
    }
}

int openTemporary(const fs::path& path, std::function<void()>& complete) {
    // Left empty, as nothing is needed to keep a file that has its name from the start; calling an
    // empty function would throw.
    complete = {};
    return openForWriting(path, O_WRONLY | O_CREAT | O_TRUNC);
}

long long processId() { return getpid(); }

// Signal 0 is sent to nobody and only asks. A process of another user's fails with EPERM, not
// ESRCH, and so counts as running.
bool processEnded(long long pid) { return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

fs::path linkedFile(const fs::path& link) { return fs::canonical(link); }

bool fileKey(const fs::path& path, FileKey& key) {
    struct stat s {};
    if (::stat(path.c_str(), &s) != 0) return false;
    key = {static_cast<unsigned long long>(s.st_dev), static_cast<unsigned long long>(s.st_ino)};
    return true;
}

void allowRemoving(const fs::path& folder) {
    std::error_code ec;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
}

unsigned long long mountOf(const fs::path& path) {
#if defined(__linux__)
    struct statx x {};
    // The mask tells whether the kernel filled in the mount's number; where it did not, the device
    // number below stands in, which cannot tell a bind mount from its source.
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_MNT_ID, &x) == 0 && (x.stx_mask & STATX_MNT_ID) != 0) {
        return x.stx_mnt_id;
    }
#endif
    struct stat s {};
    if (::stat(path.c_str(), &s) != 0) return 0;
    return static_cast<unsigned long long>(s.st_dev);
}

bool identify(const fs::path& path, Identity& id) {
    struct stat s {};
    // lstat, unlike the stat in fileKey, describes a symbolic link itself, so a link to a folder
    // is not reported as a folder.
    if (::lstat(path.c_str(), &s) != 0) return false;
    id = {static_cast<unsigned long long>(s.st_dev), static_cast<unsigned long long>(s.st_ino),
          static_cast<unsigned>(s.st_mode & 07777), S_ISDIR(s.st_mode)};
    return true;
}

bool hardLink(const fs::path& from, const fs::path& to) {
    // Without AT_SYMLINK_FOLLOW a symbolic link is itself linked, not the file it names.
    return ::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) == 0;
}

bool exchangeFolders(const fs::path& a, const fs::path& b) {
    return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

bool renameNoReplace(const fs::path& from, const fs::path& to) {
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

void setMode(const fs::path& path, unsigned mode) { ::chmod(path.c_str(), mode & 07777); }

bool tryLockFile(const fs::path& path, const fs::path& destination, HeldLock& lock) {
    // O_CLOEXEC matters because a flock lasts while any copy of the descriptor is open: a program
    // started meanwhile would keep it held.
    const int fd = openRetrying(path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    throwIfInterrupted();
    if (fd < 0) {
        throw InputError(destination.string() + ": cannot make its lock file " + path.string() + " (" +
                         std::strerror(errno) + ")");
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved before the close, which may change errno.
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK || error == EINTR) return false;
        throw InputError(destination.string() + ": cannot lock it (" + std::strerror(error) + ")");
    }
    // A waiter may have opened the file just before its holder unlinked it. Its lock would then be
    // on a file no name reaches, while a third run makes and locks a new one; comparing device and
    // inode shows this, and the caller tries again.
    struct stat held {}, named {};
    if (::fstat(fd, &held) != 0 || ::stat(path.c_str(), &named) != 0 || held.st_dev != named.st_dev ||
        held.st_ino != named.st_ino) {
        ::close(fd);  // removed by the run that held it
        return false;
    }
    lock.handle = fd;
    return true;
}

void releaseLockFile(const fs::path& path, HeldLock& lock) {
    // A lock never taken must not unlink the file, which may be another run's.
    if (lock.handle < 0) return;
    ::unlink(path.c_str());  // while still held: a waiter then finds it gone
    ::close(static_cast<int>(lock.handle));
    lock.handle = -1;
}

void pauseOrStop() {
    // Checked on both sides of the pause: a signal caught earlier skips it, and one that cuts it
    // short throws at once.
    throwIfInterrupted();
    ::poll(nullptr, 0, 100);
    throwIfInterrupted();
}
