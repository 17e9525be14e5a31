// What the host reads from a ".gau" file itself before LoadLibrary maps it: whether
// the system's loader can map the 32-bit DLL whole and follow what it follows while
// it loads one (its headers, section table, export, import, resource and relocation
// directories, its TLS callbacks) without reading outside the file or the image.
// Every offset, size and address in the file is checked against the file's length
// or the image's size without sums that could wrap. Plain code on the file's bytes:
// it builds on any platform, for the tests and the fuzzer.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Why the file cannot be a 32-bit x86 DLL that the loader maps and reads safely
// ("truncated: its section table reaches past the end of the file", "its export
// directory lies outside the image"), or empty when it can be.
std::string peUnloadableReason(std::span<const uint8_t> file);
