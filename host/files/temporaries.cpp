// The temporaries a run makes beside what it writes: their names, the ones still
// live, and their removal however the run ends.
#include "temporaries.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "host/errors.h"
#include "system.h"
#include "whole_files.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxNameBytes = 255;
constexpr std::string_view kPartial = ".partial-";
// partialPrefix reserves these digits although partialName appends them, so the finished name
// still fits. Ten hold a 32-bit number, up to 4294967295.
constexpr size_t kPidDigits = 10;

std::vector<fs::path>& liveTemporaries() {
    static std::vector<fs::path> paths;
    return paths;
}

}  // namespace

std::string temporaryStem(const std::string& name, size_t reserved) {
    if (1 + name.size() + reserved <= kMaxNameBytes) return "." + name;
    uint32_t hash = 2166136261u;  // FNV-1a
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    char hex[10];
    std::snprintf(hex, sizeof hex, "~%08x", static_cast<unsigned>(hash));
    // With 19 bytes reserved, keep starts at 255 - 1 - 19 - 9 = 226; the 9 are "~" and eight hex
    // digits. RESERVED must not pass 245, or this wraps. The loop then steps back off UTF-8
    // continuation bytes, so no character is split.
    size_t keep = kMaxNameBytes - 1 - reserved - 9;
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    return "." + name.substr(0, keep) + hex;
}

std::string partialPrefix(const fs::path& path) {
    return temporaryStem(path.filename().string(), kPartial.size() + kPidDigits) + std::string(kPartial);
}

fs::path partialName(const fs::path& path) {
    return path.parent_path() / (partialPrefix(path) + std::to_string(processId()));
}

void markTemporary(const fs::path& path) { liveTemporaries().push_back(path); }

void unmarkTemporary(const fs::path& path) {
    auto& all = liveTemporaries();
    if (const auto it = std::find(all.rbegin(), all.rend(), path); it != all.rend()) {
        // A reverse iterator's base() lies one past its element, hence the next(). The newest
        // equal mark goes: a, b, a becomes a, b.
        all.erase(std::next(it).base());
    }
}

void removeTree(const fs::path& root) {
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(root, ec))) {
        allowRemoving(root);
        std::vector<fs::path> entries;
        fs::directory_iterator it(root, ec);
        // Listed in full before anything is removed, so the folder does not change under its
        // iterator.
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) entries.push_back(it->path());
        for (const fs::path& entry : entries) removeTree(entry);  // a link itself, not what it names
    }
    fs::remove(root, ec);
}

std::vector<fs::directory_entry> folderEntries(const fs::path& dir) {
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) entries.push_back(*it);
    // Catches both a folder that would not open and a listing that broke off midway.
    if (ec) throw InputError(dir.string() + ": cannot read the folder (" + ec.message() + ")");
    return entries;
}

void removeTemporaries() {
    auto& all = liveTemporaries();
    // Newest first, so what was made inside a marked folder goes before the folder.
    for (auto it = all.rbegin(); it != all.rend(); ++it) removeTree(*it);
    all.clear();
}
