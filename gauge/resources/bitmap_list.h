// bitmaps.list as the build's tools and tests read it: the bitmaps the module
// carries, by resource id ("0x1000" or decimal), with the file each was made from
// and its size and depth. One line each: ID FILE WIDTH HEIGHT BITS; '#' starts a
// comment. (The build itself reads the ids and files in cmake/bitmap_list.cmake.)
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

struct ListedBitmap {
    uint32_t id = 0;
    std::string file;
    int32_t width = 0, height = 0, bits = 0;
    int line = 0;
};

// Throws std::runtime_error naming the file and line of a malformed entry.
inline std::vector<ListedBitmap> readBitmapList(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::vector<ListedBitmap> entries;
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        if (auto hash = text.find('#'); hash != std::string::npos) text.erase(hash);
        std::istringstream fields(text);
        std::string id;
        if (!(fields >> id)) continue;
        const std::string where = path.string() + ":" + std::to_string(line) + ": ";
        ListedBitmap e;
        e.line = line;
        std::string extra;
        if (!(fields >> e.file >> e.width >> e.height >> e.bits) || (fields >> extra))
            throw std::runtime_error(where + "expected 'ID FILE WIDTH HEIGHT BITS'");
        const bool hex = id.size() > 2 && id[0] == '0' && (id[1] == 'x' || id[1] == 'X');
        size_t used = 0;
        unsigned long value = 0;
        try {
            value = std::stoul(id, &used, hex ? 16 : 10);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used != id.size() || value > UINT32_MAX) throw std::runtime_error(where + "bad id " + id);
        e.id = static_cast<uint32_t>(value);
        entries.push_back(e);
    }
    return entries;
}
