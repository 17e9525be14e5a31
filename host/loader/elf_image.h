// What the host reads from a module's ELF file itself: whether the loader can map it
// whole, and its section of bitmap resources. Every offset and size in the file is
// checked against the file's length without sums that could wrap.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

// Why the file cannot be a shared object of this machine's kind that the loader maps
// whole ("truncated: ..."), or empty when it can be.
std::string elfUnloadableReason(std::span<const uint8_t> image);

// The bytes of the ".gauge_resources" section; empty when there is none or the
// section table is not sound.
std::span<const uint8_t> elfResourceSection(std::span<const uint8_t> image);

// The bitmap files of a resources section: "GRSC", a count, then the id, offset
// and size of each. An entry that reaches past the section is passed over.
std::map<uint32_t, std::vector<uint8_t>> resourceDirectory(std::span<const uint8_t> section);
