// The folder of output a command writes whole, its lock, and what of it is the user's.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <set>

// A folder of output made beside its destination and moved into it whole by
// `commit`; dropped, with everything in it, when destroyed uncommitted. When the
// destination already exists, its files of the same names are replaced, and files
// of earlier runs that `earlierOutput` recognises (by path relative to the folder,
// in the folders this run writes) and this run did not write are removed; anything
// else in it stays. Into an existing folder the move is whole too: the new folder
// holds hard links to what stays and takes the old one's place in one exchange;
// where that cannot be (no hard links or no exchange on that file system, a folder
// of ours that is a symbolic link or another file system's, Windows) the files move
// one by one, this run's first. A destination that is a file system's own (a mount
// point) gets the new folder made inside it, and the files move in one by one. A run
// holds a lock on its destination (a file `.NAME.lock` beside it, or inside a mount
// point) from construction to destruction: a second run into it waits.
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
    bool inside_ = false;  // the new folder made inside the destination, a mount point
    class Lock;
    std::unique_ptr<Lock> lock_;  // released last, after the new folder is in or gone
};
