#include "module_image.h"

#include <algorithm>

ModuleImage::ModuleImage(std::vector<ImageRange> ranges) {
    std::sort(ranges.begin(), ranges.end(),
              [](const ImageRange& a, const ImageRange& b) { return a.begin < b.begin; });
    for (ImageRange r : ranges) {
        // Where ranges overlap, the earlier one's access stands for the bytes they share.
        if (!ranges_.empty()) r.begin = std::max(r.begin, ranges_.back().end);
        if (r.end > r.begin) ranges_.push_back(r);
    }
}

bool ModuleImage::holds(const void* address, uintptr_t bytes, unsigned access) const {
    const uintptr_t begin = reinterpret_cast<uintptr_t>(address);
    // The whole record, without a sum that could wrap past the top of memory.
    if (bytes > UINTPTR_MAX - begin) return false;
    const uintptr_t end = begin + bytes;
    auto range = std::upper_bound(ranges_.begin(), ranges_.end(), begin,
                                  [](uintptr_t a, const ImageRange& r) { return a < r.begin; });
    if (range == ranges_.begin()) return false;
    --range;  // the last range that starts at or below the record
    if (range->end <= begin) return false;
    // Ranges do not overlap; a record goes on only into a range that adjoins.
    for (;;) {
        if ((range->access & access) != access) return false;
        if (range->end >= end) return true;
        const uintptr_t covered = range->end;
        if (++range == ranges_.end() || range->begin != covered) return false;
    }
}
