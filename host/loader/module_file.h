// A module's file as the host reads it itself, before the platform's loader maps it:
// it must be there and be a file, and it is read whole, within a bound, for the
// checks of its headers (elf_image.h, pe_image.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

// The whole file; empty when it cannot be read (the loader then says why). Throws
// ModuleError when there is none, when it is a folder or when it is larger than a
// module may be.
std::vector<uint8_t> readModuleFile(const std::filesystem::path& path);
