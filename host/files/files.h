// Reading the host's input files and writing its output files.
//
// What a command writes appears whole or not at all: a file is written beside its
// destination and moved into place when complete, a folder of output is made beside
// its destination and moved in at the end. Nothing the command did not write is
// removed or replaced: a device, a FIFO or a symbolic link is written through in
// place, never replaced by a file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <set>
#include <stdexcept>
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

// Writes the file through `write`. A regular file (or a new one, or one a symbolic
// link names) is written beside the destination and moved into place only when
// complete, so a failed run leaves the destination as it was; anything else (a
// device, a FIFO) is written in place. Throws InputError naming the file and the
// reason ("cannot write the trace (No space left on device)", "a folder, not a
// file"), Interrupted when a signal asked the host to stop, and rethrows whatever
// `write` throws.
void writeFileAtomically(const std::filesystem::path& path, const char* what,
                         const std::function<void(std::ostream&)>& write);

// A folder of output made beside its destination and moved into it whole by
// `commit`; dropped, with everything in it, when destroyed uncommitted. When the
// destination already exists, its files of the same names are replaced, and files
// of earlier runs that `earlierOutput` recognises (by path relative to the folder,
// in the folders this run writes) and this run did not write are removed; anything
// else in it stays. Into an existing folder the move is whole too: the new folder
// holds hard links to what stays and takes the old one's place in one exchange;
// where that cannot be (no hard links or no exchange on that file system, a folder
// of ours that is a symbolic link or another file system's, Windows) the files move
// one by one, this run's first.
class OutputFolder {
public:
    OutputFolder(std::filesystem::path destination,
                 std::function<bool(const std::filesystem::path&)> earlierOutput);
    ~OutputFolder();
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    // Where to write, until `commit`.
    const std::filesystem::path& path() const { return staging_; }
    const std::filesystem::path& destination() const { return destination_; }
    // Throws InputError when something of the user's stands where output goes.
    void commit();

private:
    struct Written {  // relative to the folder
        std::set<std::filesystem::path> files;
        std::set<std::filesystem::path> folders;  // "" for the folder itself
    };
    Written listWritten() const;
    bool isEarlierOutput(const Written& written, const std::filesystem::path& relative,
                         const std::filesystem::file_status& status) const;
    bool exchangeWhole(const Written& written);
    void removeExchanged(const Written& written);
    void publishOneByOne(const Written& written);

    std::filesystem::path destination_;
    std::filesystem::path place_;  // the folder itself: where a link to it points
    std::filesystem::path staging_;
    std::function<bool(const std::filesystem::path&)> earlierOutput_;
    bool committed_ = false;
};

// SIGINT or SIGTERM (Ctrl-C on Windows) received: the command stops, drops what it
// had not finished writing and ends as the signal would have ended it.
struct Interrupted : std::runtime_error {
    explicit Interrupted(int signal);
    int signal;
};

// Catches SIGINT and SIGTERM so that a command can stop cleanly.
void catchInterrupts();
// Throws Interrupted once a caught signal arrived.
void throwIfInterrupted();
// Ends the process as the signal of `e` would have.
[[noreturn]] void endByInterrupt(const Interrupted& e);
