#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <poll.h>
#endif

#include <array>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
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

// Writes everything into the open descriptor and closes it; returns the reason it
// failed, 0 when it did not.
int writeAll(int fd, const std::function<void(std::ostream&)>& write) {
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
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
}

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

// What a run killed outright (SIGKILL, a power cut) left beside the destination: the
// temporaries of processes no longer running.
void removeStalePartials(const fs::path& destination) {
#if !defined(_WIN32)
    const std::string prefix = "." + destination.filename().string() + ".partial-";
    std::error_code ec;
    fs::directory_iterator it(destination.parent_path(), ec);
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
    (void)destination;
#endif
}

fs::path partialName(const fs::path& path) {
    return path.parent_path() / ("." + path.filename().string() + ".partial-" +
                                 std::to_string(getpid()));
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
    const int fd = openForWriting(partial, O_WRONLY | O_CREAT | O_TRUNC);
    if (fd < 0) cannotWrite(path, what, errno);
    try {
        if (const int error = writeAll(fd, write); error != 0) cannotWrite(path, what, error);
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
    removeStalePartials(place_);
    staging_ = partialName(place_);
    if (!fs::create_directory(staging_, ec)) {
        throw InputError(destination_.string() + ": cannot make the folder beside it (" +
                         ec.message() + ")");
    }
}

OutputFolder::~OutputFolder() {
    if (committed_) return;
    removeTree(staging_);
}

void OutputFolder::commit() {
    throwIfInterrupted();
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(place_, ec))) {
        fs::rename(staging_, place_, ec);
        if (ec) throw InputError(destination_.string() + ": cannot make the folder (" + ec.message() + ")");
        committed_ = true;
        return;
    }
    const Written written = listWritten();
    if (!exchangeWhole(written)) publishOneByOne(written);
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

// File by file where the folder cannot be exchanged whole: this run's files first,
// then the earlier output this run did not replace. A stop in between leaves this
// run's files complete beside some earlier pictures.
void OutputFolder::publishOneByOne(const Written& written) {
    std::error_code ec;
    for (const fs::path& folder : written.folders) {
        fs::create_directories(place_ / folder, ec);
        if (ec) {
            throw InputError((destination_ / folder).string() + ": cannot make the folder (" +
                             ec.message() + ")");
        }
    }
    for (const fs::path& file : written.files) {
        fs::rename(staging_ / file, place_ / file, ec);
        if (ec) {
            throw InputError((destination_ / file).string() + ": cannot write it (" + ec.message() + ")");
        }
    }
    for (const fs::path& folder : written.folders) {
        for (const fs::directory_entry& entry : folderEntries(place_ / folder)) {
            const fs::path relative = folder / entry.path().filename();
            if (isEarlierOutput(written, relative, entry.symlink_status(ec))) fs::remove(entry.path(), ec);
        }
    }
    removeTree(staging_);
}

Interrupted::Interrupted(int s) : std::runtime_error("interrupted"), signal(s) {}

void catchInterrupts() {
#if defined(_WIN32)
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
#else
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a blocked write or open returns to be stopped
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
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
