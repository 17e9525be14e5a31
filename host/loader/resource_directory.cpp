#include "resource_directory.h"

#include <cstring>

namespace {

// Whether `length` bytes from `offset` lie inside data of `size` bytes.
bool fits(uint64_t offset, uint64_t length, uint64_t size) {
    return offset <= size && length <= size - offset;
}

uint32_t read32(std::span<const uint8_t> b, uint64_t at) {
    uint32_t value;
    std::memcpy(&value, b.data() + at, sizeof value);
    return value;
}

}  // namespace

std::map<uint32_t, std::vector<uint8_t>> resourceDirectory(std::span<const uint8_t> s) {
    std::map<uint32_t, std::vector<uint8_t>> resources;
    constexpr uint64_t kEntry = 12;
    if (s.size() < 8 || std::memcmp(s.data(), "GRSC", 4) != 0) return resources;
    const uint32_t count = read32(s, 4);
    if (count > (s.size() - 8) / kEntry) return resources;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t entry = 8 + i * kEntry;
        const uint32_t id = read32(s, entry), offset = read32(s, entry + 4), size = read32(s, entry + 8);
        if (fits(offset, size, s.size())) {
            const auto bytes = s.subspan(offset, size);
            resources[id].assign(bytes.begin(), bytes.end());
        }
    }
    return resources;
}
