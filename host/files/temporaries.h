// The temporaries a run makes beside what it writes, and the writing that whole files
// and the output folder share. Private to host/files.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

// A temporary's name: a dot, the destination's name, the kind and the process. A name
// that would pass the longest a file system takes (255 bytes) is cut, at a whole
// character, and a hash of the whole name added, so that it stays its own; RESERVED
// bytes are kept for what follows the stem.
std::string temporaryStem(const std::string& name, size_t reserved);
// ".NAME.partial-", and the whole name of this process's temporary for PATH.
std::string partialPrefix(const std::filesystem::path& path);
std::filesystem::path partialName(const std::filesystem::path& path);

// The temporaries this process has made and not yet moved into place or removed:
// what an ending that cannot unwind removes.
void markTemporary(const std::filesystem::path& path);
void unmarkTemporary(const std::filesystem::path& path);

// A temporary known while it lives.
class TemporaryMark {
public:
    explicit TemporaryMark(std::filesystem::path path) : path_(std::move(path)) { markTemporary(path_); }
    ~TemporaryMark() { unmarkTemporary(path_); }
    TemporaryMark(const TemporaryMark&) = delete;
    TemporaryMark& operator=(const TemporaryMark&) = delete;

private:
    std::filesystem::path path_;
};

// A folder of ours and everything in it, read-only folders in it too (or a file).
void removeTree(const std::filesystem::path& root);

// The entries of a folder; one that cannot be read is an InputError naming it.
std::vector<std::filesystem::directory_entry> folderEntries(const std::filesystem::path& dir);

// Writes everything into the open descriptor and closes it, calling `written` before
// it closes when all went well; returns the reason it failed, 0 when it did not.
int writeAll(int fd, const std::function<void(std::ostream&)>& write,
             const std::function<void()>& written = {});

// Copies FROM into a new file TO; returns the reason it failed, 0 when it did not.
int copyFile(const std::filesystem::path& from, const std::filesystem::path& to);
