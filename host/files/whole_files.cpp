// Files written beside their destination and moved into place when complete.
#include "whole_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "host/errors.h"
#include "interrupts.h"
#include "system.h"
#include "temporaries.h"

namespace fs = std::filesystem;

namespace {

// A write that failed, with its reason. Thrown out of the stream, not left to the stream's
// own ios_base::failure: WebAssembly's libc++ is built without exceptions and aborts
// where it would throw one.
struct WriteFailed {
    int error;
};

// An output stream's buffer over a file descriptor, keeping the reason a write failed.
class DescriptorBuffer : public std::streambuf {
public:
    explicit DescriptorBuffer(int fd) : fd_(fd) { setp(buffer_.data(), buffer_.data() + buffer_.size()); }
    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override {
        if (!drain()) throw WriteFailed{error_};
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override {
        if (!drain()) throw WriteFailed{error_};
        return 0;
    }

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
                if (errno == EINTR && caughtSignal() == 0) continue;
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

[[noreturn]] void cannotWrite(const fs::path& path, const char* what, int error) {
    throwIfInterrupted();
    throw InputError(path.string() + ": cannot write " + what + " (" + std::strerror(error) + ")");
}

}  // namespace

int writeAll(int fd, const std::function<void(std::ostream&)>& write, const std::function<void()>& written) {
    DescriptorBuffer buffer(fd);
    std::ostream out(&buffer);
    out.exceptions(std::ios::badbit);
    int error = 0;
    try {
        write(out);
        out.flush();
    } catch (const WriteFailed& failed) {
        error = failed.error;
    } catch (const std::ios_base::failure&) {
        error = buffer.error() != 0 ? buffer.error() : EIO;
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (error == 0 && caughtSignal() == 0 && written) written();
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
}

int copyFile(const fs::path& from, const fs::path& to) {
    const int in = openForReading(from);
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
            if (n < 0 && errno == EINTR && caughtSignal() == 0) continue;
            if (n < 0) readError = errno;
            if (n <= 0) return;
            copy.write(buffer.data(), n);
        }
    });
    ::close(in);
    return readError != 0 ? readError : error;
}

namespace {

// Where a whole-file write goes: in place (a device, a FIFO, a socket, a link to nothing
// yet) or onto TARGET, the file itself or the one a symbolic link names.
struct Destination {
    bool inPlace = false;
    fs::path target;
};

Destination destinationOf(const fs::path& path, const char* what) {
    std::error_code ec;
    const fs::file_status named = fs::symlink_status(path, ec);
    // Where a symbolic link points, the file it names is the one replaced.
    const fs::file_status status = fs::status(path, ec);
    if (fs::is_directory(status)) {
        throw InputError(path.string() + ": a folder, not a file: cannot write " + what + " there");
    }
    const bool replaceable = status.type() == fs::file_type::not_found ||
                             fs::is_regular_file(status);
    if (!replaceable || (fs::is_symlink(named) && !fs::exists(status))) return {true, path};
    return {false, fs::is_symlink(named) ? linkedFile(path) : path};
}

}  // namespace

void checkFileCanBeWritten(const fs::path& path, const char* what) {
    const Destination to = destinationOf(path, what);
    if (to.inPlace) return;  // opened when written: a device has nothing to make beforehand
    const fs::path partial = partialName(to.target);
    const TemporaryMark mark(partial);
    std::function<void()> written;
    const int fd = openTemporary(partial, written);
    if (fd < 0) cannotWrite(path, what, errno);
    ::close(fd);
    std::error_code ec;
    fs::remove(partial, ec);
}

void writeFileAtomically(const fs::path& path, const char* what,
                         const std::function<void(std::ostream&)>& write) {
    const Destination to = destinationOf(path, what);
    if (to.inPlace) {
        const int fd = openForWriting(path, O_WRONLY | O_CREAT);
        if (fd < 0) cannotWrite(path, what, errno);
        if (const int error = writeAll(fd, write); error != 0) cannotWrite(path, what, error);
        return;
    }
    const fs::path& target = to.target;
    const fs::path partial = partialName(target);
    const TemporaryMark mark(partial);
    std::function<void()> written;
    const int fd = openTemporary(partial, written);
    if (fd < 0) cannotWrite(path, what, errno);
    std::error_code ec;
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
