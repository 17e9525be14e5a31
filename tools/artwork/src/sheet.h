// Contact sheet: every bitmap on a checkerboard, plus the dials assembled.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "drawing.h"
#include "image.h"

namespace artwork {

struct SheetItem {
    uint32_t id;
    std::string file;
    const IndexedImage* image;
};

void writeContactSheet(const std::vector<SheetItem>& items, const Fonts& fonts, const std::string& path);

}  // namespace artwork
