/*
 * Copies each file a "GRSC" table lists into a map by id, checking the count and each range
 * against the table's length. A wrong tag or an oversized count gives an empty map.
 */
#include "resource_directory.h"

#include <cstring>

#include "file_bytes.h"

std::map<uint32_t, std::vector<uint8_t>> resourceDirectory(std::span<const uint8_t> s) {
    std::map<uint32_t, std::vector<uint8_t>> resources;
    constexpr uint64_t kEntry = 12;
    if (s.size() < 8 || std::memcmp(s.data(), "GRSC", 4) != 0) return resources;
    const uint32_t count = readAt<uint32_t>(s, 4);
    // Dividing avoids a product: 32 bytes hold (32 - 8) / 12 = 2 entries.
    if (count > (s.size() - 8) / kEntry) return resources;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t entry = 8 + i * kEntry;
        const uint32_t id = readAt<uint32_t>(s, entry), offset = readAt<uint32_t>(s, entry + 4), size = readAt<uint32_t>(s, entry + 8);
        if (fits(offset, size, s.size())) {
            const auto bytes = s.subspan(offset, size);
            resources[id].assign(bytes.begin(), bytes.end());
        }
    }
    return resources;
}
