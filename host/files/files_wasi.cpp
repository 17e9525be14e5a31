// The host's files under WASI (the WebAssembly build): the same reading and whole-or-not
// writing as files.cpp, without what WASI lacks. It has no signals, so nothing
// interrupts a command, and no other processes, so a temporary's name needs no
// process id; no folders of output are written there.
#include "files.h"
#include "system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/errors.h"

namespace fs = std::filesystem;

namespace {

std::string reason(int error) { return std::strerror(error); }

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
            const auto n = ::write(fd_, p, static_cast<size_t>(pptr() - p));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                error_ = n < 0 ? errno : EIO;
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
    throw InputError(path.string() + ": cannot write " + what + " (" + reason(error) + ")");
}

}  // namespace

int openForReading(const fs::path& path) { return ::open(path.c_str(), O_RDONLY); }

void awaitReady(int, bool) {}

namespace {
// The one temporary being written, if any: a single-threaded program writes one at a
// time. Removed by an ending that cannot unwind.
std::string gPartial;
}  // namespace

void writeFileAtomically(const fs::path& path, const char* what,
                         const std::function<void(std::ostream&)>& write) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (fs::is_directory(status)) {
        throw InputError(path.string() + ": a folder, not a file: cannot write " + what + " there");
    }
    if (status.type() != fs::file_type::not_found && !fs::is_regular_file(status)) {
        // A device or the like: written through.
        const int fd = ::open(path.c_str(), O_WRONLY);
        if (fd < 0) cannotWrite(path, what, errno);
        if (const int error = writeAll(fd, write); error != 0) cannotWrite(path, what, error);
        return;
    }
    const fs::path partial = path.parent_path() / ("." + path.filename().string() + ".partial");
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) cannotWrite(path, what, errno);
    gPartial = partial.string();
    try {
        if (const int error = writeAll(fd, write); error != 0) cannotWrite(path, what, error);
        fs::rename(partial, path, ec);
        if (ec) throw InputError(path.string() + ": cannot write " + what + " (" + ec.message() + ")");
    } catch (...) {
        fs::remove(partial, ec);
        gPartial.clear();
        throw;
    }
    gPartial.clear();
}

void removeTemporaries() {
    if (!gPartial.empty()) ::unlink(gPartial.c_str());
}

Interrupted::Interrupted(int s) : std::runtime_error("interrupted"), signal(s) {}

void catchInterrupts() {}

void throwIfInterrupted() {}

void endByInterrupt(const Interrupted&) { std::abort(); }

void refuseInputAsOutput(const fs::path& output, const std::vector<RunInput>& inputs) {
    struct stat out{};
    if (::stat(output.c_str(), &out) != 0) return;  // not there yet: no input of the run
    for (const RunInput& input : inputs) {
        struct stat in{};
        if (!input.path.empty() && ::stat(input.path.c_str(), &in) == 0 && in.st_dev == out.st_dev &&
            in.st_ino == out.st_ino) {
            throw InputError(output.string() + ": the output would replace the " + input.what +
                             " it is made from (" + input.path.string() + "); write it elsewhere");
        }
    }
}
