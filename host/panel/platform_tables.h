// The platform's simulator-variable tokens and key events, by number and by name:
// generated at build time from panels/tables/tokens.tsv and key_events.tsv.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

struct TokenEntry {
    const char* name;
    bool isString;  // its value is a pointer to text, not a number
};
// Tokens 0 (MODULE_VAR_NONE) to 1030; 1031 is the list's count marker.
inline constexpr uint32_t kTokenCount = 1031;
extern const TokenEntry kTokens[kTokenCount];

struct KeyEventEntry {
    uint32_t id;
    const char* name;  // the first of its names where it has two
};
inline constexpr size_t kKeyEventCount = 1188;
extern const KeyEventEntry kKeyEvents[kKeyEventCount];

// The token of that name (as tokens.tsv writes it), if any.
std::optional<uint32_t> tokenByName(std::string_view name);
// The name of a token, or null for a number beyond the list.
const char* tokenName(uint32_t token);
// The key event's name, or null for an id the list lacks.
const char* keyEventName(uint32_t id);
