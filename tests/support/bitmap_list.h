// gauge/resources/bitmaps.list as the tests read it: the bitmaps the module must
// carry, by resource id, with the file each was made from and its size and depth.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct ListedBitmap {
    uint32_t id = 0;
    std::string file;
    int32_t width = 0, height = 0, bits = 0;
};

inline std::vector<ListedBitmap> readBitmapList(const char* path) {
    std::ifstream in(path);
    std::vector<ListedBitmap> out;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string id;
        ListedBitmap l;
        fields >> id >> l.file >> l.width >> l.height >> l.bits;
        l.id = static_cast<uint32_t>(std::stoul(id, nullptr, 16));
        out.push_back(l);
    }
    return out;
}
