// JSON written by hand, for what the host hands to a page or another program (the
// painter's drawings, the web engine's answers): no library, as the WebAssembly build
// of those layers needs. Numbers in the shortest form that reads back exactly; text
// that is not UTF-8 (a file's name, say) with each bad byte as U+FFFD.
#pragma once

#include <charconv>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "host/text.h"

// Appends JSON values to one string; the caller writes separators, and keys with key().
class JsonWriter {
public:
    std::string text;

    JsonWriter& raw(std::string_view s) {
        text += s;
        return *this;
    }
    // A number that is not finite is null.
    JsonWriter& number(double v) {
        if (!std::isfinite(v)) return raw("null");
        char buffer[32];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
        return raw({buffer, static_cast<size_t>(end - buffer)});
    }
    template <std::integral Integer>
        requires(!std::same_as<Integer, bool>)
    JsonWriter& number(Integer v) {
        return raw(std::to_string(v));
    }
    JsonWriter& boolean(bool v) { return raw(v ? "true" : "false"); }
    JsonWriter& quoted(std::string_view s) {
        text += '"';
        for (size_t i = 0; i < s.size();) {
            const auto c = static_cast<unsigned char>(s[i]);
            if (c == '"' || c == '\\') {
                text += '\\';
                text += static_cast<char>(c);
                ++i;
            } else if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                text += escaped;
                ++i;
            } else if (const size_t length = utf8SequenceAt(s, i); length == 0) {
                text += "\xEF\xBF\xBD";
                ++i;
            } else {
                text += s.substr(i, length);
                i += length;
            }
        }
        text += '"';
        return *this;
    }
    // The key of an object's member, after a comma unless it is the object's first.
    JsonWriter& key(std::string_view k) {
        if (!text.empty() && text.back() != '{') text += ',';
        quoted(k);
        text += ':';
        return *this;
    }
};
