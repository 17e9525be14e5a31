/*
 * Turns a module's font name and string bytes into what the painter draws, keeping no state
 * between calls. moduleFont builds a font's list of families from one small table of twins.
 * textLines walks the bytes once, front to back, opening a line at each break and a run wherever
 * colour or underline changes.
 */
#include "string_text.h"

#include <algorithm>
#include <cctype>

namespace {

// The platform's fonts a module most often names, and the metric-compatible
// families (fonts-liberation) that stand in for them where the machine lacks them,
// as fontconfig's own aliases have it.
struct Twin {
    std::string_view family;
    std::string_view twin;
};
constexpr Twin kTwins[] = {
    {"Arial", "Liberation Sans"},
    {"Arial Narrow", "Liberation Sans Narrow"},
    {"Courier New", "Liberation Mono"},
    {"Times New Roman", "Liberation Serif"},
};

// The face the platform's font mapper gives a name it does not have, and its twin.
constexpr std::string_view kDefaultFamily = "Arial";

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts keep tolower defined for bytes above 0x7F, which a signed char would
               // pass as negative numbers.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Empty for a family outside the table; such a font has only its fallback to turn to.
std::vector<std::string> twinsOf(std::string_view family) {
    for (const Twin& t : kTwins) {
        if (sameName(t.family, family)) return {std::string(t.twin)};
    }
    return {};
}

}  // namespace

Font moduleFont(std::string_view name, int32_t weight) {
    Font font;
    font.family = name.empty() ? std::string(kDefaultFamily) : std::string(name);
    // 0 asks for the default weight; the platform keeps the rest within 1 to 1000.
    font.weight = weight <= 0 ? 400 : std::min(weight, int32_t{1000});
    // Looked up by the family already settled, not by the name given, so an empty name gets
    // Arial's twin, Liberation Sans.
    font.twins = twinsOf(font.family);
    font.fallback = {std::string(kDefaultFamily)};
    for (std::string& twin : twinsOf(kDefaultFamily)) font.fallback.push_back(std::move(twin));
    return font;
}

std::vector<std::vector<TextRun>> textLines(std::string_view bytes, CodePage page,
                                            uint32_t drawFlags, const TextColours& colours) {
    const bool singleLine = (drawFlags & kTextSingleLine) != 0;
    const bool prefixes = (drawFlags & kTextNoPrefix) == 0;
    const bool underlines = (drawFlags & kTextHidePrefix) == 0;
    // One line is there from the start, so add always has a last line to write to: empty text
    // gives one empty line, and "A\n" gives two.
    std::vector<std::vector<TextRun>> lines(1);
    auto add = [&](char32_t c, size_t at, bool underline) {
        // `at` counts bytes of the input, '&' and line ends included, as the selection does. The
        // signed comparison lets a negative start cover the text from its first byte.
        const bool selected = static_cast<int64_t>(at) >= colours.selectionStart &&
                              static_cast<int64_t>(at) < colours.selectionEnd;
        const Colour& colour = selected ? colours.selected : colours.text;
        std::vector<TextRun>& line = lines.back();
        if (line.empty() || !(line.back().colour == colour) || line.back().underline != underline) {
            line.push_back({"", colour, underline});
        }
        appendUtf8(line.back().text, c);
    };
    bool underlineNext = false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == '\r' || byte == '\n') {
            if (singleLine) continue;
            if (byte == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            lines.emplace_back();
            // A pending underline does not cross a line break, but on a single line it does: there
            // "&\nB" underlines the B.
            underlineNext = false;
            continue;
        }
        if (prefixes && byte == '&') {
            if (i + 1 < bytes.size() && bytes[i + 1] == '&') {
                add(U'&', i, underlineNext);
                ++i;
                underlineNext = false;
            } else {
                // An '&' at the very end only sets this flag, so nothing is drawn for it.
                underlineNext = underlines;
            }
            continue;
        }
        const char32_t c = characterOf(byte, page);
        // Skipped before the flag is cleared, so the underline waits for the next character that
        // is drawn.
        if (c < 0x20 || c == 0x7F) continue;  // control characters, undefined bytes
        add(c, i, underlineNext);
        underlineNext = false;
    }
    return lines;
}
