// Small pieces of the messages a person reads.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// ASCII letters in lower case, for names matched in any case as the simulator matches
// them; other bytes as they are.
inline std::string lowerCase(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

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

// The length of the well-formed UTF-8 sequence at `text[at]` (no overlong forms, no
// surrogates, nothing past U+10FFFF), or 0 when none starts there.
inline size_t utf8SequenceAt(std::string_view text, size_t at) {
    const auto octet = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = octet(0);
    if (lead < 0x80) return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() - at < length) return 0;
    if (octet(1) < low || octet(1) > high) return 0;
    for (size_t i = 2; i < length; ++i) {
        if (octet(i) < 0x80 || octet(i) > 0xBF) return 0;
    }
    return length;
}

inline bool isUtf8(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        const size_t n = utf8SequenceAt(text, at);
        if (n == 0) return false;
        at += n;
    }
    return true;
}

// Text in the Windows code page 1252 (Western European), as the panel files of the
// simulator's time are written, in UTF-8. The five bytes the code page leaves
// undefined stand for the control characters of the same number, as Windows maps them.
inline std::string windows1252ToUtf8(std::string_view text) {
    static constexpr uint16_t k80to9F[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        const unsigned code = b >= 0x80 && b <= 0x9F ? k80to9F[b - 0x80] : b;
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

// A name in any bytes (a file's, say) as text: its UTF-8 as it is, every byte that is
// not part of well-formed UTF-8 as \xNN.
inline std::string shownName(std::string_view name) {
    std::string out;
    for (size_t at = 0; at < name.size();) {
        if (const size_t n = utf8SequenceAt(name, at); n != 0) {
            out.append(name.substr(at, n));
            at += n;
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(name[at++]));
            out += hex;
        }
    }
    return out;
}

// Words as a sentence lists them: "left", "left and top", "top, right and bottom".
inline std::string wordsInASentence(const std::vector<std::string>& words) {
    std::string text;
    for (size_t i = 0; i < words.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == words.size() ? " and " : ", ") + words[i];
    }
    return text;
}
