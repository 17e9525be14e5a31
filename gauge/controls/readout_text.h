// Readout text through the platform's formatter: "%3d", right-aligned in three
// characters. `out` holds four bytes, the terminator included.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#include <windows.h>
inline void formatReadout(char* out, int32_t value) { wsprintfA(out, "%3d", value); }
#else
#include <cstdio>
inline void formatReadout(char* out, int32_t value) { std::snprintf(out, 4, "%3d", value); }
#endif
