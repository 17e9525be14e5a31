#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <poll.h>
#include <sys/file.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "host/errors.h"
#include "host/text.h"

namespace fs = std::filesystem;

namespace {

#if defined(_WIN32)
constexpr int kBinary = O_BINARY;
#else
constexpr int kBinary = 0;
#endif

volatile std::sig_atomic_t receivedSignal = 0;

extern "C" void onInterrupt(int signal) { receivedSignal = signal; }

std::string reason(int error) { return std::strerror(error); }

// Waits until the descriptor is ready to read or write, or a caught signal arrives
// (Interrupted): a signal that comes just before a read on a silent pipe would
// otherwise wait with it. Regular files are ready at once.
void awaitReady(int fd, bool toWrite) {
#if defined(_WIN32)
    (void)fd;
    (void)toWrite;
    throwIfInterrupted();
#else
    for (;;) {
        throwIfInterrupted();
        pollfd p{fd, static_cast<short>(toWrite ? POLLOUT : POLLIN), 0};
        constexpr int kCheckEveryMs = 100;
        const int ready = poll(&p, 1, kCheckEveryMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready != 0) return;  // ready, or an error the call will tell
    }
#endif
}

// An output stream's buffer over a file descriptor, keeping the reason a write failed.
class DescriptorBuffer : public std::streambuf {
public:
    explicit DescriptorBuffer(int fd) : fd_(fd) { setp(buffer_.data(), buffer_.data() + buffer_.size()); }
    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override {
        if (!drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return drain() ? 0 : -1; }

private:
    bool drain() {
        if (error_ != 0) return false;
        const char* p = pbase();
        while (p < pptr()) {
            try {
                awaitReady(fd_, true);
            } catch (const Interrupted&) {
                error_ = EINTR;
                return false;
            }
            const auto n = ::write(fd_, p, static_cast<unsigned>(pptr() - p));
            if (n < 0) {
                // A signal that asks the host to stop ends a write blocked on a FIFO.
                if (errno == EINTR && receivedSignal == 0) continue;
                error_ = errno;
                return false;
            }
            if (n == 0) {
                error_ = EIO;
                return false;
            }
            p += n;
        }
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        return true;
    }

    int fd_;
    int error_ = 0;
    std::array<char, 1 << 16> buffer_;
};

int openForWriting(const fs::path& path, int flags) {
    for (;;) {
        const int fd = ::open(path.string().c_str(), flags | kBinary, 0666);
        if (fd >= 0 || errno != EINTR || receivedSignal != 0) return fd;
    }
}

// Writes everything into the open descriptor and closes it, calling `written` before
// it closes when all went well; returns the reason it failed, 0 when it did not.
int writeAll(int fd, const std::function<void(std::ostream&)>& write,
             const std::function<void()>& written = {}) {
    DescriptorBuffer buffer(fd);
    std::ostream out(&buffer);
    out.exceptions(std::ios::badbit);
    int error = 0;
    try {
        write(out);
        out.flush();
    } catch (const std::ios_base::failure&) {
        error = buffer.error() != 0 ? buffer.error() : EIO;
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (error == 0 && receivedSignal == 0 && written) written();
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
}

// Copies FROM into a new file TO; returns the reason it failed, 0 when it did not.
int copyFile(const fs::path& from, const fs::path& to) {
    const int in = ::open(from.string().c_str(), O_RDONLY | kBinary);
    if (in < 0) return errno;
    const int out = openForWriting(to, O_WRONLY | O_CREAT | O_TRUNC);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return error;
    }
    int readError = 0;
    const int error = writeAll(out, [&](std::ostream& copy) {
        std::array<char, 1 << 16> buffer;
        for (;;) {
            const auto n = ::read(in, buffer.data(), static_cast<unsigned>(buffer.size()));
            if (n < 0 && errno == EINTR && receivedSignal == 0) continue;
            if (n < 0) readError = errno;
            if (n <= 0) return;
            copy.write(buffer.data(), n);
        }
    });
    ::close(in);
    return readError != 0 ? readError : error;
}

#if defined(_WIN32)
// A temporary file marked to be deleted when its last handle closes, which the system
// does however the process ends: TerminateProcess, the console closed, and under Wine
// a SIGTERM or SIGKILL that no handler of a Windows program sees. The mark is taken
// off once the file is complete, just before it is closed and moved into place.
int openTemporary(const fs::path& path, HANDLE& handle) {
    handle = CreateFileW(path.wstring().c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                         nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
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
    return fd;
}

void keepTemporary(HANDLE handle) {
    FILE_DISPOSITION_INFO kept{FALSE};
    SetFileInformationByHandle(handle, FileDispositionInfo, &kept, sizeof kept);
}
#endif

[[noreturn]] void cannotWrite(const fs::path& path, const char* what, int error) {
    throwIfInterrupted();
    throw InputError(path.string() + ": cannot write " + what + " (" + reason(error) + ")");
}

// The entries of a folder; one that cannot be read is an InputError naming it.
std::vector<fs::directory_entry> folderEntries(const fs::path& dir) {
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) entries.push_back(*it);
    if (ec) throw InputError(dir.string() + ": cannot read the folder (" + ec.message() + ")");
    return entries;
}

// A folder of ours and everything in it, read-only folders in it too.
void removeTree(const fs::path& root) {
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(root, ec))) {
        fs::remove(root, ec);
        return;
    }
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::directory_iterator it(root, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec)) removeTree(it->path());
    }
    fs::remove_all(root, ec);
}

// A temporary's name: a dot, the destination's name, the kind and the process. A name
// that would pass the longest a file system takes (255 bytes) is cut, at a whole
// character, and a hash of the whole name added, so that it stays its own.
constexpr size_t kMaxNameBytes = 255;
constexpr std::string_view kPartial = ".partial-";
constexpr size_t kPidDigits = 10;

std::string temporaryStem(const std::string& name, size_t reserved) {
    if (1 + name.size() + reserved <= kMaxNameBytes) return "." + name;
    uint32_t hash = 2166136261u;  // FNV-1a
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    char hex[10];
    std::snprintf(hex, sizeof hex, "~%08x", static_cast<unsigned>(hash));
    size_t keep = kMaxNameBytes - 1 - reserved - 9;
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    return "." + name.substr(0, keep) + hex;
}

std::string partialPrefix(const fs::path& path) {
    return temporaryStem(path.filename().string(), kPartial.size() + kPidDigits) + std::string(kPartial);
}

// What a run killed outright (SIGKILL, a power cut) left in FOLDER for the destination:
// the temporaries of processes no longer running.
void removeStalePartials(const fs::path& folder, const fs::path& destination) {
#if !defined(_WIN32)
    const std::string prefix = partialPrefix(destination);
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix) || name.size() == prefix.size()) continue;
        long long pid = 0;
        const char* digits = name.data() + prefix.size();
        const auto [end, error] = std::from_chars(digits, name.data() + name.size(), pid);
        if (error != std::errc() || end != name.data() + name.size() || pid <= 0) continue;
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        removeTree(it->path());
    }
#else
    (void)folder;
    (void)destination;
#endif
}

fs::path partialName(const fs::path& path) {
    return path.parent_path() / (partialPrefix(path) + std::to_string(getpid()));
}

// The temporaries this process has made and not yet moved into place or removed:
// what an ending that cannot unwind removes.
std::vector<fs::path>& liveTemporaries() {
    static std::vector<fs::path> paths;
    return paths;
}

void markTemporary(const fs::path& path) { liveTemporaries().push_back(path); }

void unmarkTemporary(const fs::path& path) {
    auto& all = liveTemporaries();
    if (const auto it = std::find(all.rbegin(), all.rend(), path); it != all.rend()) {
        all.erase(std::next(it).base());
    }
}

// A temporary known while it lives.
class TemporaryMark {
public:
    explicit TemporaryMark(fs::path path) : path_(std::move(path)) { markTemporary(path_); }
    ~TemporaryMark() { unmarkTemporary(path_); }
    TemporaryMark(const TemporaryMark&) = delete;
    TemporaryMark& operator=(const TemporaryMark&) = delete;

private:
    fs::path path_;
};

// A file as the system knows it, whatever name or link reaches it: device and inode,
// on Windows the volume and file index.
struct FileKey {
    unsigned long long volume = 0, index = 0;
    bool operator==(const FileKey&) const = default;
};

bool fileKey(const fs::path& path, FileKey& key) {
#if defined(_WIN32)
    const HANDLE h = CreateFileW(path.wstring().c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    key = {info.dwVolumeSerialNumber,
           (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    return known;
#else
    struct stat s {};
    if (::stat(path.c_str(), &s) != 0) return false;
    key = {static_cast<unsigned long long>(s.st_dev), static_cast<unsigned long long>(s.st_ino)};
    return true;
#endif
}

// The file system a folder is on; 0 when it cannot be told.
unsigned long long deviceOf(const fs::path& path) {
    struct stat s {};
    if (::stat(path.string().c_str(), &s) != 0) return 0;
    return static_cast<unsigned long long>(s.st_dev);
}

// The mount a folder is on, as far as a rename can go: two mounts of one file system
// (a bind mount) have one device but no rename between them.
unsigned long long mountOf(const fs::path& path) {
#if defined(__linux__)
    struct statx s {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_MNT_ID, &s) == 0 && (s.stx_mask & STATX_MNT_ID) != 0) {
        return s.stx_mnt_id;
    }
#endif
    return deviceOf(path);
}

// A folder at the root of a file system's mount (a volume, a disk, a bind mount):
// nothing can be renamed onto it or exchanged with it.
bool isMountRoot(const fs::path& dir) {
    const unsigned long long here = mountOf(dir);
    return here != 0 && here != mountOf(dir / "..");
}

}  // namespace

class InputFile::Buffer : public std::streambuf {
public:
    Buffer(int fd, std::string name) : fd_(fd), name_(std::move(name)) { setg(buffer_.data(), buffer_.data(), buffer_.data()); }
    ~Buffer() override { ::close(fd_); }
    long long position() const { return read_ - (egptr() - gptr()); }

protected:
    int_type underflow() override {
        for (;;) {
            awaitReady(fd_, false);
            const auto n = ::read(fd_, buffer_.data(), static_cast<unsigned>(buffer_.size()));
            if (n < 0 && errno == EINTR) {
                throwIfInterrupted();
                continue;
            }
            if (n < 0) throw InputError(name_ + ": cannot read it (" + reason(errno) + ")");
            if (n == 0) return traits_type::eof();
            read_ += n;
            setg(buffer_.data(), buffer_.data(), buffer_.data() + n);
            return traits_type::to_int_type(*gptr());
        }
    }

private:
    int fd_;
    std::string name_;
    long long read_ = 0;
    std::array<char, 1 << 16> buffer_;
};

InputFile::InputFile(const fs::path& path, const char* what) {
    std::error_code ec;
    // A name in bytes that are not UTF-8 is shown escaped.
    const std::string shown = shownName(path.string());
    if (fs::is_directory(path, ec)) throw InputError(shown + ": a directory, not a " + what);
    int fd = -1;
    do {
        fd = ::open(path.string().c_str(), O_RDONLY | kBinary);
    } while (fd < 0 && errno == EINTR && receivedSignal == 0);
    throwIfInterrupted();
    if (fd < 0) throw InputError(shown + ": cannot open the " + what + " (" + reason(errno) + ")");
    buffer_ = std::make_unique<Buffer>(fd, shown);
    stream_ = std::make_unique<std::istream>(buffer_.get());
    // An interruption inside a read comes out of the stream as itself.
    stream_->exceptions(std::ios::badbit);
}

InputFile::~InputFile() = default;

std::istream& InputFile::stream() { return *stream_; }

long long InputFile::position() const { return buffer_->position(); }

void writeFileAtomically(const fs::path& path, const char* what,
                         const std::function<void(std::ostream&)>& write) {
    std::error_code ec;
    const fs::file_status named = fs::symlink_status(path, ec);
    // Where a symbolic link points, the file it names is the one replaced.
    const fs::file_status status = fs::status(path, ec);
    if (fs::is_directory(status)) {
        throw InputError(path.string() + ": a folder, not a file: cannot write " + what + " there");
    }
    const bool replaceable = status.type() == fs::file_type::not_found ||
                             fs::is_regular_file(status);
    if (!replaceable || (fs::is_symlink(named) && !fs::exists(status))) {
        // A device, a FIFO, a socket or a link to nothing yet: written through.
        const int fd = openForWriting(path, O_WRONLY | O_CREAT);
        if (fd < 0) cannotWrite(path, what, errno);
        if (const int error = writeAll(fd, write); error != 0) cannotWrite(path, what, error);
        return;
    }
    const fs::path target = fs::is_symlink(named) ? fs::canonical(path) : path;
    const fs::path partial = partialName(target);
    const TemporaryMark mark(partial);
#if defined(_WIN32)
    HANDLE handle = INVALID_HANDLE_VALUE;
    const int fd = openTemporary(partial, handle);
    const auto written = [handle] { keepTemporary(handle); };
#else
    const int fd = openForWriting(partial, O_WRONLY | O_CREAT | O_TRUNC);
    const std::function<void()> written;
#endif
    if (fd < 0) cannotWrite(path, what, errno);
    try {
        if (const int error = writeAll(fd, write, written); error != 0) cannotWrite(path, what, error);
        throwIfInterrupted();
        fs::rename(partial, target, ec);
        if (ec) {
            throw InputError(path.string() + ": cannot write " + what + " (" + ec.message() + ")");
        }
    } catch (...) {
        fs::remove(partial, ec);
        throw;
    }
}

// A lock on a destination: a file of ours beside it, locked for the run's whole time
// and removed at its end. A run that finds it locked waits; one that locked a file the
// holder removed meanwhile locks the one there now.
class OutputFolder::Lock {
public:
    Lock(fs::path path, const fs::path& destination) : path_(std::move(path)) {
        bool told = false;
        for (;;) {
            if (tryLock(destination)) break;
            if (!told) {
                std::fprintf(stderr, "panelhost: %s: another run is writing it; waiting for it to end\n",
                             destination.string().c_str());
                told = true;
            }
            sleepOrStop();
        }
        markTemporary(path_);
    }
    ~Lock() {
        unmarkTemporary(path_);
        release();
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
#if defined(_WIN32)
    bool tryLock(const fs::path& destination) {
        // Deleted once the last handle closes: no lock file outlives its runs.
        handle_ = CreateFileW(path_.wstring().c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE) {
            throw InputError(destination.string() + ": cannot make its lock file " + path_.string());
        }
        OVERLAPPED whole{};
        if (LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) return true;
        release();
        return false;
    }
    void release() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }
    static void sleepOrStop() {
        Sleep(100);
        throwIfInterrupted();
    }
    HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
    bool tryLock(const fs::path& destination) {
        int fd = -1;
        do {
            fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        } while (fd < 0 && errno == EINTR && receivedSignal == 0);
        throwIfInterrupted();
        if (fd < 0) {
            throw InputError(destination.string() + ": cannot make its lock file " + path_.string() + " (" +
                             reason(errno) + ")");
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK || error == EINTR) return false;
            throw InputError(destination.string() + ": cannot lock it (" + reason(error) + ")");
        }
        struct stat held {}, named {};
        if (::fstat(fd, &held) != 0 || ::stat(path_.c_str(), &named) != 0 || held.st_dev != named.st_dev ||
            held.st_ino != named.st_ino) {
            ::close(fd);  // removed by the run that held it
            return false;
        }
        fd_ = fd;
        return true;
    }
    void release() {
        if (fd_ < 0) return;
        ::unlink(path_.c_str());  // while still held: a waiter then finds it gone
        ::close(fd_);
        fd_ = -1;
    }
    static void sleepOrStop() {
        throwIfInterrupted();
        ::poll(nullptr, 0, 100);
        throwIfInterrupted();
    }
    int fd_ = -1;
#endif
    fs::path path_;
};

OutputFolder::OutputFolder(fs::path destination,
                           std::function<bool(const fs::path&)> earlierOutput)
    : earlierOutput_(std::move(earlierOutput)) {
    destination = fs::absolute(destination).lexically_normal();
    if (destination.filename().empty()) destination = destination.parent_path();
    destination_ = destination;
    place_ = destination;
    std::error_code ec;
    const fs::file_status status = fs::status(destination_, ec);
    if (fs::exists(status) && !fs::is_directory(status)) {
        throw InputError(destination_.string() + ": not a folder");
    }
    // A symbolic link to a folder keeps pointing there: the folder it names is the one
    // written, and made anew beside itself.
    if (fs::is_symlink(fs::symlink_status(destination_, ec)) && fs::is_directory(status)) {
        place_ = fs::canonical(destination_, ec);
        if (ec) throw InputError(destination_.string() + ": cannot follow the link (" + ec.message() + ")");
    }
    fs::create_directories(place_.parent_path(), ec);
    if (ec) {
        throw InputError(place_.parent_path().string() + ": cannot make the folder (" +
                         ec.message() + ")");
    }
    // A mount point (a volume, another disk) is a file system of its own: the new
    // folder is made inside it, so that nothing moves from one file system to another.
    inside_ = fs::is_directory(status) && isMountRoot(place_);
    const fs::path home = inside_ ? place_ : place_.parent_path();
    const std::string name = place_.filename().string();
    lock_ = std::make_unique<Lock>(home / (temporaryStem(name, 5) + ".lock"), destination_);
    removeStalePartials(home, place_);
    staging_ = home / (partialPrefix(place_) + std::to_string(getpid()));
    if (!fs::create_directory(staging_, ec)) {
        throw InputError(destination_.string() + ": cannot make the folder beside it (" +
                         ec.message() + ")");
    }
    markTemporary(staging_);
}

OutputFolder::~OutputFolder() {
    unmarkTemporary(staging_);
    if (committed_) return;
    removeTree(staging_);
}

void OutputFolder::commit() {
    throwIfInterrupted();
    std::error_code ec;
    if (!inside_ && !fs::exists(fs::symlink_status(place_, ec))) {
        fs::rename(staging_, place_, ec);
        if (ec) throw InputError(destination_.string() + ": cannot make the folder (" + ec.message() + ")");
        committed_ = true;
        return;
    }
    const Written written = listWritten();
    if (inside_ || !exchangeWhole(written)) publishOneByOne(written);
    committed_ = true;
}

// What this run wrote, relative to the folder; throws when something of the user's
// stands where it goes (a file where a folder goes, or the other way round).
OutputFolder::Written OutputFolder::listWritten() const {
    Written written;
    written.folders.insert(fs::path());
    std::vector<fs::path> pending{fs::path()};
    while (!pending.empty()) {
        const fs::path folder = pending.back();
        pending.pop_back();
        for (const fs::directory_entry& entry : folderEntries(staging_ / folder)) {
            const fs::path relative = folder / entry.path().filename();
            std::error_code ec;
            const fs::file_status existing = fs::status(destination_ / relative, ec);
            if (fs::is_directory(entry.symlink_status(ec))) {
                if (fs::exists(existing) && !fs::is_directory(existing)) {
                    throw InputError((destination_ / relative).string() +
                                     ": a file stands where the folder goes; move it away and run again");
                }
                written.folders.insert(relative);
                pending.push_back(relative);
            } else {
                if (fs::is_directory(existing)) {
                    throw InputError((destination_ / relative).string() +
                                     ": a folder stands where the file goes; move it away and run again");
                }
                // Replaced, it would lose where it points; written through, the file it
                // names would change with the folder's files put in one by one.
                if (fs::is_symlink(fs::symlink_status(destination_ / relative, ec))) {
                    throw InputError((destination_ / relative).string() +
                                     ": a symbolic link stands where the file goes; move it away and run again");
                }
                written.files.insert(relative);
            }
        }
    }
    return written;
}

bool OutputFolder::isEarlierOutput(const Written& written, const fs::path& relative,
                                   const fs::file_status& status) const {
    return fs::is_regular_file(status) && written.folders.contains(relative.parent_path()) &&
           !written.files.contains(relative) && earlierOutput_(relative);
}

#if defined(_WIN32)

// Windows has no exchange of two folders in one move.
bool OutputFolder::exchangeWhole(const Written&) { return false; }

#else

namespace {

struct Identity {
    dev_t device;
    ino_t inode;
    mode_t mode;
};

bool identify(const fs::path& path, Identity& id) {
    struct stat s {};
    if (::lstat(path.c_str(), &s) != 0) return false;
    id = {s.st_dev, s.st_ino, s.st_mode};
    return true;
}

bool sameFile(const Identity& a, const Identity& b) { return a.device == b.device && a.inode == b.inode; }

}  // namespace

// The new folder made whole beside the old one, holding hard links to everything of
// the old one that stays, then the two exchanged in one rename and the old one
// removed. False, with nothing moved, where the exchange cannot be whole: a folder of
// ours that is a symbolic link or another file system's, a file that cannot be
// linked (a file system without hard links, a file of another user's), a file
// system that refuses the exchange; and where it should not be: the working folder
// inside (it would be left in a removed one), or more of the user's entries than
// kMaxLinkedEntries (a folder of theirs given as the output, not one of reports).
bool OutputFolder::exchangeWhole(const Written& written) {
    constexpr size_t kMaxLinkedEntries = 100'000;
    Identity root{};
    if (!identify(place_, root) || !S_ISDIR(root.mode)) return false;
    std::error_code ec;
    const fs::path working = fs::current_path(ec);
    if (ec) return false;
    for (fs::path p = working; !p.empty(); p = p.parent_path()) {
        Identity id{};
        if (identify(p, id) && sameFile(id, root)) return false;
        if (p == p.root_path()) break;
    }
    size_t linked = 0;
    // Folders' modes are set once they are filled: a read-only folder is filled too.
    std::vector<std::pair<fs::path, mode_t>> modes{{fs::path(), root.mode}};
    std::vector<fs::path> pending{fs::path()};
    while (!pending.empty()) {
        const fs::path folder = pending.back();
        pending.pop_back();
        std::vector<fs::directory_entry> entries;
        try {
            entries = folderEntries(place_ / folder);
        } catch (const InputError&) {
            return false;
        }
        for (const fs::directory_entry& entry : entries) {
            const fs::path relative = folder / entry.path().filename();
            Identity id{};
            if (!identify(entry.path(), id) || id.device != root.device) return false;
            if (++linked > kMaxLinkedEntries) return false;
            if (S_ISDIR(id.mode)) {
                fs::create_directory(staging_ / relative, ec);
                if (ec) return false;
                modes.emplace_back(relative, id.mode);
                pending.push_back(relative);
                continue;
            }
            if (written.folders.contains(relative)) return false;  // a link to a folder of ours
            if (written.files.contains(relative)) continue;        // replaced by ours
            if (isEarlierOutput(written, relative, entry.symlink_status(ec))) continue;
            if (::linkat(AT_FDCWD, entry.path().c_str(), AT_FDCWD, (staging_ / relative).c_str(), 0) != 0) {
                return false;
            }
        }
    }
    for (auto it = modes.rbegin(); it != modes.rend(); ++it) {
        ::chmod((staging_ / it->first).c_str(), it->second & 07777);
    }
    if (::renameat2(AT_FDCWD, staging_.c_str(), AT_FDCWD, place_.c_str(), RENAME_EXCHANGE) != 0) {
        return false;
    }
    // The folder exchanged must be the one linked from: one put there meanwhile goes back.
    Identity old{};
    if (!identify(staging_, old) || !sameFile(old, root)) {
        // Neither is removed should the exchange back fail.
        committed_ = ::renameat2(AT_FDCWD, staging_.c_str(), AT_FDCWD, place_.c_str(), RENAME_EXCHANGE) != 0;
        throw InputError(destination_.string() + ": the folder was replaced while it was written; run again");
    }
    removeExchanged(written);
    return true;
}

// The old folder, now at the staging path: what the new one links to, what ours
// replaced and earlier output go; anything that came into it after it was linked from
// moves into the new one. Should anything be left, the old folder stays beside the new
// one under a name that says so.
void OutputFolder::removeExchanged(const Written& written) {
    bool left = false;
    std::vector<fs::path> pending{fs::path()};
    while (!pending.empty()) {
        const fs::path folder = pending.back();
        pending.pop_back();
        ::chmod((staging_ / folder).c_str(), 0700);  // its entries removed, a read-only one too
        std::vector<fs::directory_entry> entries;
        try {
            entries = folderEntries(staging_ / folder);
        } catch (const InputError&) {
            left = true;
            continue;
        }
        for (const fs::directory_entry& entry : entries) {
            const fs::path relative = folder / entry.path().filename();
            Identity was{}, is{};
            const bool there = identify(place_ / relative, is);
            if (!identify(entry.path(), was)) continue;
            if (S_ISDIR(was.mode) && there && S_ISDIR(is.mode)) {
                pending.push_back(relative);
                continue;
            }
            std::error_code ec;
            const bool goes = !S_ISDIR(was.mode) &&
                              ((there && sameFile(was, is)) || written.files.contains(relative) ||
                               isEarlierOutput(written, relative, entry.symlink_status(ec)));
            if (goes) continue;
            if (there || ::renameat2(AT_FDCWD, entry.path().c_str(), AT_FDCWD, (place_ / relative).c_str(),
                                     RENAME_NOREPLACE) != 0) {
                left = true;
            }
        }
    }
    if (!left) {
        removeTree(staging_);
        return;
    }
    std::error_code ec;
    fs::rename(staging_, place_.parent_path() / (place_.filename().string() + ".earlier-" +
                                                 std::to_string(getpid())), ec);
}

#endif

// File by file where the folder cannot be exchanged whole: every file of this run made
// ready on its folder's own file system first (copied beside its place where that is
// another than the new folder's), then this run's files moved in, then the earlier
// output this run did not replace removed. A failure before the moves leaves the
// destination as it was; a stop between moves, this run's files beside earlier ones.
void OutputFolder::publishOneByOne(const Written& written) {
    std::error_code ec;
    std::vector<fs::path> made;  // folders of ours that were not there
    std::vector<std::pair<fs::path, fs::path>> moves;
    std::vector<fs::path> copies;
    const auto dropCopies = [&] {
        for (const fs::path& copy : copies) {
            fs::remove(copy, ec);
            unmarkTemporary(copy);
        }
        copies.clear();
    };
    try {
        for (const fs::path& folder : written.folders) {  // a parent before its children
            if (fs::exists(fs::symlink_status(place_ / folder, ec))) continue;
            if (!fs::create_directory(place_ / folder, ec)) {
                throw InputError((destination_ / folder).string() + ": cannot make the folder (" +
                                 ec.message() + ")");
            }
            made.push_back(folder);
        }
        const unsigned long long here = mountOf(staging_);
        for (const fs::path& file : written.files) {
            const fs::path to = place_ / file;
            if (mountOf(to.parent_path()) == here) {
                moves.emplace_back(staging_ / file, to);
                continue;
            }
            throwIfInterrupted();
            const fs::path copy = partialName(to);
            markTemporary(copy);
            copies.push_back(copy);
            if (const int error = copyFile(staging_ / file, copy); error != 0) {
                throwIfInterrupted();
                throw InputError((destination_ / file).string() + ": cannot write it (" + reason(error) + ")");
            }
            moves.emplace_back(copy, to);
        }
        throwIfInterrupted();
    } catch (...) {
        dropCopies();
        for (auto it = made.rbegin(); it != made.rend(); ++it) fs::remove(place_ / *it, ec);  // only if empty
        throw;
    }
    for (const auto& [from, to] : moves) {
        fs::rename(from, to, ec);
        if (ec) {
            const std::string message = ec.message();
            dropCopies();
            throw InputError((destination_ / to.lexically_relative(place_)).string() + ": cannot write it (" +
                             message + ")");
        }
    }
    for (const fs::path& copy : copies) unmarkTemporary(copy);
    for (const fs::path& folder : written.folders) {
        for (const fs::directory_entry& entry : folderEntries(place_ / folder)) {
            const fs::path relative = folder / entry.path().filename();
            if (isEarlierOutput(written, relative, entry.symlink_status(ec))) fs::remove(entry.path(), ec);
        }
    }
    removeTree(staging_);
}

void refuseInputAsOutput(const fs::path& output, const std::vector<RunInput>& inputs) {
    FileKey out{};
    if (!fileKey(output, out)) return;  // not there yet: no input of the run
    for (const RunInput& input : inputs) {
        FileKey in{};
        if (!input.path.empty() && fileKey(input.path, in) && in == out) {
            throw InputError(output.string() + ": the output would replace the " + input.what + " it is made from (" +
                             input.path.string() + "); write it elsewhere");
        }
    }
}

void refuseInputsInOutputFolder(const fs::path& folder, const std::vector<fs::path>& subfolders,
                                const std::function<bool(const fs::path&)>& ours,
                                const std::vector<RunInput>& inputs) {
    for (const fs::path& sub : subfolders) {
        std::error_code ec;
        fs::directory_iterator it(folder / sub, ec);
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
            const fs::path relative = sub / it->path().filename();
            if (!it->is_directory(ec) && ours(relative)) refuseInputAsOutput(it->path(), inputs);
        }
    }
}

void removeTemporaries() {
    auto& all = liveTemporaries();
    for (auto it = all.rbegin(); it != all.rend(); ++it) removeTree(*it);
    all.clear();
}

Interrupted::Interrupted(int s) : std::runtime_error("interrupted"), signal(s) {}

#if defined(_WIN32)
namespace {

// Runs on a thread of its own. Ctrl-C and Ctrl-Break ask the command to stop; the
// console closed (or the session ending) ends the process once this returns, so it
// waits for the command to drop its temporaries and end first.
BOOL WINAPI onConsoleEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        receivedSignal = SIGINT;
        return TRUE;
    default:
        receivedSignal = SIGTERM;
        Sleep(4000);  // within the five seconds the system grants
        return FALSE;
    }
}

}  // namespace
#endif

void catchInterrupts() {
#if defined(_WIN32)
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
#else
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a blocked write or open returns to be stopped
    // The terminal closed (SIGHUP) or a reader gone (SIGPIPE) end a run as Ctrl-C does.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) sigaction(signal, &action, nullptr);
#endif
}

void throwIfInterrupted() {
    if (receivedSignal != 0) throw Interrupted(receivedSignal);
}

void endByInterrupt(const Interrupted& e) {
    std::signal(e.signal, SIG_DFL);
    std::raise(e.signal);
    std::_Exit(128 + e.signal);
}
