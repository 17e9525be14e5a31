// Input files, whatever kind of file they are: read as a stream, or whole under a limit.
#include "input_files.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "host/text.h"
#include "interrupts.h"
#include "system.h"

namespace fs = std::filesystem;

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
            if (n < 0) throw InputError(name_ + ": cannot read it (" + std::strerror(errno) + ")");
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
    const int fd = openForReading(path);
    const int error = errno;
    throwIfInterrupted();
    if (fd < 0) throw InputError(shown + ": cannot open the " + what + " (" + std::strerror(error) + ")");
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
