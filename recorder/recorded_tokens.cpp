/*
 * Turns a gauge's parameter string into extra recording columns: each comma-separated piece is
 * trimmed, looked up in the platform's name list, and kept when it is a known variable outside the
 * fixed flight columns and not yet taken. The count is reset first, so a later call replaces the
 * earlier selection.
 */
#include "recorded_tokens.h"

#include <cstring>

#include "token_names.h"

namespace {

constexpr size_t kTokenNameCount = sizeof kPlatformTokenNames / sizeof kPlatformTokenNames[0];

// The token of the name in [begin, end), or 0 (no variable) when the list lacks it.
uint32_t tokenNamed(const char* begin, const char* end) {
    const size_t length = static_cast<size_t>(end - begin);
    // The index in the list is the token itself; 0 stands for not found, so the search begins at
    // 1.
    for (size_t t = 1; t < kTokenNameCount; ++t) {
        const char* name = kPlatformTokenNames[t];
        if (std::strlen(name) == length && std::memcmp(name, begin, length) == 0) return static_cast<uint32_t>(t);
    }
    return 0;
}

bool isSpace(char c) { return c == ' ' || c == '\t'; }

}  // namespace

void readOtherTokens(const char* parameters, OtherTokens& out) {
    out.columns.count = 0;
    if (parameters == nullptr) return;
    for (const char* at = parameters; *at != '\0' && out.columns.count < kMaxOtherTokens;) {
        const char* end = at;
        while (*end != '\0' && *end != ',') ++end;
        // Taken before trimming, which may move end back from the comma.
        const char* next = *end == ',' ? end + 1 : end;
        while (at < end && isSpace(*at)) ++at;
        while (end > at && isSpace(end[-1])) --end;
        const uint32_t token = tokenNamed(at, end);
        bool kept = token != 0;
        for (const FlightVariable& v : kFlightVariables) kept = kept && v.token != token;
        for (size_t i = 0; i < out.columns.count; ++i) kept = kept && out.vars[i].token != token;
        if (kept) {
            out.vars[out.columns.count] = ModuleVar{.token = token};
            out.columns.names[out.columns.count++] = kPlatformTokenNames[token];
        }
        at = next;
    }
}
