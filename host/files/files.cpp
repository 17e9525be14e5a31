#include "files.h"

#include <fcntl.h>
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
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "host/errors.h"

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

// What a run killed outright (SIGKILL, a power cut) left beside the destination: the
// temporaries of processes no longer running.
void removeStalePartials(const fs::path& destination) {
#if !defined(_WIN32)
    const std::string prefix = "." + destination.filename().string() + ".partial-";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(destination.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix) || name.size() == prefix.size()) continue;
        long long pid = 0;
        const char* digits = name.data() + prefix.size();
        const auto [end, error] = std::from_chars(digits, name.data() + name.size(), pid);
        if (error != std::errc() || end != name.data() + name.size() || pid <= 0) continue;
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code ignored;
        fs::remove_all(entry.path(), ignored);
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
    if (fs::is_directory(path, ec)) throw InputError(path.string() + ": a directory, not a " + what);
    int fd = -1;
    do {
        fd = ::open(path.string().c_str(), O_RDONLY | kBinary);
    } while (fd < 0 && errno == EINTR && receivedSignal == 0);
    throwIfInterrupted();
    if (fd < 0) throw InputError(path.string() + ": cannot open the " + what + " (" + reason(errno) + ")");
    buffer_ = std::make_unique<Buffer>(fd, path.string());
    stream_ = std::make_unique<std::istream>(buffer_.get());
    // An interruption inside a read comes out of the stream as itself.
    stream_->exceptions(std::ios::badbit);
}

InputFile::~InputFile() = default;

std::istream& InputFile::stream() { return *stream_; }

long long InputFile::position() const { return buffer_->position(); }

std::string readTextFile(const fs::path& path, const char* what) {
    // A directory opens as a stream that reads nothing.
    std::error_code ec;
    if (fs::is_directory(path, ec)) throw InputError(path.string() + ": a directory, not a " + what);
    std::ifstream file(path, std::ios::binary);
    if (!file) throw InputError(path.string() + ": cannot open the " + what);
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) throw InputError(path.string() + ": cannot read the " + what);
    return text.str();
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
    std::error_code ec;
    const fs::file_status status = fs::status(destination_, ec);
    if (fs::exists(status) && !fs::is_directory(status)) {
        throw InputError(destination_.string() + ": not a folder");
    }
    fs::create_directories(destination_.parent_path(), ec);
    if (ec) {
        throw InputError(destination_.parent_path().string() + ": cannot make the folder (" +
                         ec.message() + ")");
    }
    removeStalePartials(destination_);
    staging_ = partialName(destination_);
    if (!fs::create_directory(staging_, ec)) {
        throw InputError(destination_.string() + ": cannot make the folder beside it (" +
                         ec.message() + ")");
    }
}

OutputFolder::~OutputFolder() {
    if (committed_) return;
    std::error_code ignored;
    fs::remove_all(staging_, ignored);
}

void OutputFolder::commit() {
    throwIfInterrupted();
    std::error_code ec;
    if (!fs::exists(destination_)) {
        fs::rename(staging_, destination_, ec);
        if (ec) throw InputError(destination_.string() + ": cannot make the folder (" + ec.message() + ")");
        committed_ = true;
        return;
    }
    // Into an existing folder: first make sure nothing of the user's is in the way.
    std::vector<fs::path> files;  // relative
    std::vector<fs::path> folders{fs::path()};
    for (auto it = fs::recursive_directory_iterator(staging_); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path relative = it->path().lexically_relative(staging_);
        const fs::path there = destination_ / relative;
        const fs::file_status existing = fs::status(there, ec);
        if (it->is_directory()) {
            if (fs::exists(existing) && !fs::is_directory(existing)) {
                throw InputError(there.string() + ": a file stands where the folder goes; "
                                 "move it away and run again");
            }
            folders.push_back(relative);
        } else {
            if (fs::is_directory(existing)) {
                throw InputError(there.string() + ": a folder stands where the file goes; "
                                 "move it away and run again");
            }
            files.push_back(relative);
        }
    }
    // Then drop what earlier runs wrote that this one did not.
    for (const fs::path& folder : folders) {
        const fs::path there = destination_ / folder;
        if (!fs::is_directory(there, ec)) continue;
        for (const auto& entry : fs::directory_iterator(there, ec)) {
            const fs::path relative = folder / entry.path().filename();
            if (!entry.is_regular_file(ec) || entry.is_symlink(ec)) continue;
            if (!earlierOutput_(relative) || fs::exists(staging_ / relative)) continue;
            fs::remove(entry.path(), ec);
        }
    }
    for (const fs::path& folder : folders) fs::create_directories(destination_ / folder, ec);
    for (const fs::path& file : files) {
        fs::rename(staging_ / file, destination_ / file, ec);
        if (ec) {
            throw InputError((destination_ / file).string() + ": cannot write it (" + ec.message() + ")");
        }
    }
    fs::remove_all(staging_, ec);
    committed_ = true;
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
