// The module's own table of bitmap files, as a POSIX module carries it in its
// ".gauge_resources" section and a module linked into the program hands it over:
// "GRSC", a count, then the id, offset and size of each file from the table's start.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

// The bitmap files of such a table by id. An entry that reaches past the table is
// passed over.
std::map<uint32_t, std::vector<uint8_t>> resourceDirectory(std::span<const uint8_t> table);
