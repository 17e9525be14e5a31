// The folder of output: made beside its destination, locked for the run, and moved in
// whole, or file by file where the system cannot exchange two folders.
#include "output_folder.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host/errors.h"
#include "interrupts.h"
#include "output_places.h"
#include "system.h"
#include "temporaries.h"

namespace fs = std::filesystem;

namespace {

// What a run killed outright (SIGKILL, a power cut) left in FOLDER for the destination:
// the temporaries of processes no longer running.
void removeStalePartials(const fs::path& folder, const fs::path& destination) {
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
        if (!processEnded(pid)) continue;
        removeTree(it->path());
    }
}

// A folder at the root of a file system's mount (a volume, a disk, a bind mount):
// nothing can be renamed onto it or exchanged with it.
bool isMountRoot(const fs::path& dir) {
    const unsigned long long here = mountOf(dir);
    return here != 0 && here != mountOf(dir / "..");
}

}  // namespace

// A lock on a destination: a file of ours beside it, locked for the run's whole time
// and removed at its end. A run that finds it locked waits; one that locked a file the
// holder removed meanwhile locks the one there now.
class OutputFolder::Lock {
public:
    Lock(fs::path path, const fs::path& destination) : path_(std::move(path)) {
        bool told = false;
        for (;;) {
            if (tryLockFile(path_, destination, file_)) break;
            if (!told) {
                std::fprintf(stderr, "panelhost: %s: another run is writing it; waiting for it to end\n",
                             destination.string().c_str());
                told = true;
            }
            pauseOrStop();
        }
        markTemporary(path_);
    }
    ~Lock() {
        unmarkTemporary(path_);
        releaseLockFile(path_, file_);
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    fs::path path_;
    HeldLock file_;
};

OutputFolder::OutputFolder(fs::path destination,
                           std::function<bool(const fs::path&)> earlierOutput)
    : earlierOutput_(std::move(earlierOutput)) {
    destination = fs::absolute(destination).lexically_normal();
    if (destination.filename().empty()) destination = destination.parent_path();
    destination_ = destination;
    place_ = destination;
    std::error_code ec;
    const fs::file_status status = checkFolderPlace(destination_);
    // A symbolic link to a folder keeps pointing there: the folder it names is the one
    // written, and made anew beside itself.
    if (fs::is_symlink(fs::symlink_status(destination_, ec)) && fs::is_directory(status)) {
        place_ = fs::canonical(destination_, ec);
        if (ec) throw InputError(destination_.string() + ": cannot follow the link (" + ec.message() + ")");
    }
    fs::create_directories(place_.parent_path(), ec);
    if (ec) throw folderNotMade(place_.parent_path(), ec);
    // A mount point (a volume, another disk) is a file system of its own: the new
    // folder is made inside it, so that nothing moves from one file system to another.
    inside_ = fs::is_directory(status) && isMountRoot(place_);
    const fs::path home = inside_ ? place_ : place_.parent_path();
    const std::string name = place_.filename().string();
    lock_ = std::make_unique<Lock>(home / (temporaryStem(name, 5) + ".lock"), destination_);
    removeStalePartials(home, place_);
    staging_ = home / (partialPrefix(place_) + std::to_string(processId()));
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
        if (ec) throw folderNotMade(destination_, ec);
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

// The new folder made whole beside the old one, holding hard links to everything of
// the old one that stays, then the two exchanged in one rename and the old one
// removed. False, with nothing moved, where the exchange cannot be whole: a folder of
// ours that is a symbolic link or another file system's, a file that cannot be
// linked (a file system without hard links, a file of another user's), a file
// system that refuses the exchange, Windows (no exchange of two folders in one move);
// and where it should not be: the working folder inside (it would be left in a removed
// one), or more of the user's entries than kMaxLinkedEntries (a folder of theirs given
// as the output, not one of reports).
bool OutputFolder::exchangeWhole(const Written& written) {
    constexpr size_t kMaxLinkedEntries = 100'000;
    Identity root{};
    if (!identify(place_, root) || !root.folder) return false;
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
    std::vector<std::pair<fs::path, unsigned>> modes{{fs::path(), root.mode}};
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
            if (id.folder) {
                fs::create_directory(staging_ / relative, ec);
                if (ec) return false;
                modes.emplace_back(relative, id.mode);
                pending.push_back(relative);
                continue;
            }
            if (written.folders.contains(relative)) return false;  // a link to a folder of ours
            if (written.files.contains(relative)) continue;        // replaced by ours
            if (isEarlierOutput(written, relative, entry.symlink_status(ec))) continue;
            if (!hardLink(entry.path(), staging_ / relative)) return false;
        }
    }
    for (auto it = modes.rbegin(); it != modes.rend(); ++it) {
        setMode(staging_ / it->first, it->second);
    }
    if (!exchangeFolders(staging_, place_)) return false;
    // The folder exchanged must be the one linked from: one put there meanwhile goes back.
    Identity old{};
    if (!identify(staging_, old) || !sameFile(old, root)) {
        // Neither is removed should the exchange back fail.
        committed_ = !exchangeFolders(staging_, place_);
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
        setMode(staging_ / folder, 0700);  // its entries removed, a read-only one too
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
            if (was.folder && there && is.folder) {
                pending.push_back(relative);
                continue;
            }
            std::error_code ec;
            const bool goes = !was.folder &&
                              ((there && sameFile(was, is)) || written.files.contains(relative) ||
                               isEarlierOutput(written, relative, entry.symlink_status(ec)));
            if (goes) continue;
            if (there || !renameNoReplace(entry.path(), place_ / relative)) {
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
                                                 std::to_string(processId())), ec);
}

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
                throw folderNotMade(destination_ / folder, ec);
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
                throw InputError((destination_ / file).string() + ": cannot write it (" + std::strerror(error) + ")");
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
