// What a string element's bytes, font name and drawing flags mean when it is drawn:
// the lines and coloured runs of its text, and the families its font is asked for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "code_pages.h"
#include "draw_ops.h"

// Windows DrawText flags, as a string element's drawing flags hold them. Left and
// top are 0.
inline constexpr uint32_t kTextCentre = 0x1;
inline constexpr uint32_t kTextRight = 0x2;
inline constexpr uint32_t kTextVerticalCentre = 0x4;  // with kTextSingleLine only
inline constexpr uint32_t kTextBottom = 0x8;          // with kTextSingleLine only
inline constexpr uint32_t kTextSingleLine = 0x20;     // line ends do not break the line
inline constexpr uint32_t kTextNoPrefix = 0x800;      // '&' is drawn as it stands
inline constexpr uint32_t kTextHidePrefix = 0x100000; // '&' is left out, nothing underlined

// A font named by a module: the name, and the families it is drawn in where the
// machine lacks it (twins of the same metrics, then the platform's own default).
// An empty name is the default's.
Font moduleFont(std::string_view name, int32_t weight);

// Which characters of the text are drawn in which colour.
struct TextColours {
    Colour text;
    Colour selected;
    int selectionStart = 0;  // bytes [start, end) of the text; none where end <= start
    int selectionEnd = 0;
};

// The text's bytes in the code page, as lines of runs: broken at each CR LF, CR or LF
// unless kTextSingleLine; '&' taken as DrawText takes it (the next character
// underlined, "&&" one '&') unless kTextNoPrefix; other control characters and the
// bytes the code page leaves undefined left out.
std::vector<std::vector<TextRun>> textLines(std::string_view bytes, CodePage page,
                                            uint32_t drawFlags, const TextColours& colours);
