// Reading the host's input files: whole under a limit, or as a stream that a signal
// asking the host to stop breaks off.
#pragma once

#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <string>

#include "host/errors.h"

// The most bytes an input file may hold, and how a message tells to raise that
// ("--max-x raises the limit"; empty where it cannot be raised).
struct InputLimit {
    std::uintmax_t bytes = 0;
    std::string raisedBy;
};

// "PATH: the WHAT is larger than 4 MiB (--max-x raises the limit)"
InputError inputTooLarge(const std::filesystem::path& path, const char* what,
                         const InputLimit& limit);

// The whole file, at most `limit` bytes of it: a larger regular file is refused
// before it is read, a device or FIFO once it has given more. Throws InputError
// naming the file ("cannot open the WHAT", "a directory, not a WHAT", too large).
std::string readTextFile(const std::filesystem::path& path, const char* what,
                         const InputLimit& limit);

// A file open for reading as a stream. A read that waits on a pipe or a terminal ends
// when SIGINT or SIGTERM arrives (the stream throws Interrupted).
class InputFile {
public:
    // Throws InputError naming the file ("cannot open the WHAT", "a directory, not a
    // WHAT").
    InputFile(const std::filesystem::path& path, const char* what);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    std::istream& stream();
    // Bytes read from the file and taken from the stream so far.
    long long position() const;

private:
    class Buffer;
    std::unique_ptr<Buffer> buffer_;
    std::unique_ptr<std::istream> stream_;
};
