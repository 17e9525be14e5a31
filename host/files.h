// Reading the host's input files and writing its output files.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

// The whole file; throws InputError naming it ("cannot open the WHAT", "a directory,
// not a WHAT").
std::string readTextFile(const std::filesystem::path& path, const char* what);

// Writes the file beside its destination and moves it into place only when
// complete, so a failed run leaves nothing at the destination. Throws InputError
// naming it ("cannot write WHAT") and rethrows whatever `write` throws.
void writeFileAtomically(const std::filesystem::path& path, const char* what,
                         const std::function<void(std::ostream&)>& write);
