// Small pieces of the messages a person reads.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// "1 update", "2 updates".
inline std::string counted(long long n, std::string_view singular) {
    return std::to_string(n) + " " + std::string(singular) + (n == 1 ? "" : "s");
}

// A piece of the input as a message shows it: in quotes, with quotes and backslashes
// escaped, other bytes outside printable ASCII as \xNN, and cut short after 40.
inline std::string quotedInput(const std::string& text) {
    constexpr size_t kShown = 40;
    std::string out = "\"";
    for (size_t i = 0; i < text.size() && i < kShown; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    if (text.size() > kShown) out += "...";
    return out + "\"";
}
