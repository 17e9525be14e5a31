// The Windows checks' report: one line a check, "ok" or "FAIL", and a closing
// "N passed, N failed" line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace checklist {
inline int passed = 0;
inline int failed = 0;
}  // namespace checklist

inline void check(bool ok, const std::string& what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    ++(ok ? checklist::passed : checklist::failed);
}

// Prints the closing line; the process's exit status.
inline int checklistSummary() {
    std::printf("%d passed, %d failed\n", checklist::passed, checklist::failed);
    return checklist::failed == 0 ? 0 : 1;
}

inline std::string hex(uint32_t v, int digits = 4) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(v));
    return text;
}
