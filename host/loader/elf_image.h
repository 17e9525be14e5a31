// What the host reads from a module's ELF file itself: whether the loader can map it
// whole, and its section of bitmap resources (its table: resource_directory.h). Every
// offset and size in the file is checked against the file's length without sums
// that could wrap.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Why the file cannot be a shared object of this machine's kind that the loader maps
// whole ("truncated: ..."), or empty when it can be.
std::string elfUnloadableReason(std::span<const uint8_t> image);

// The bytes of the ".gauge_resources" section; empty when there is none or the
// section table is not sound.
std::span<const uint8_t> elfResourceSection(std::span<const uint8_t> image);

