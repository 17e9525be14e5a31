// The Windows code pages a string element's text bytes are written in, chosen by
// its font's charset, and those bytes read as Unicode.
#pragma once

#include <cstdint>
#include <string>

enum class CodePage : uint16_t {
    Cp1250 = 1250,  // central European
    Cp1251 = 1251,  // Cyrillic
    Cp1252 = 1252,  // western European: the ANSI code page of a western Windows
    Cp1253 = 1253,  // Greek
    Cp1254 = 1254,  // Turkish
    Cp1255 = 1255,  // Hebrew
    Cp1256 = 1256,  // Arabic
    Cp1257 = 1257,  // Baltic
    Cp1258 = 1258,  // Vietnamese
    Cp874 = 874,    // Thai
    Cp437 = 437,    // the OEM code page of a western DOS box
};

// The code page of a Windows charset number: each single-byte charset its own; the
// ANSI and default charsets, the symbol charset, the double-byte ones (Shift-JIS,
// Hangul, Johab, GB2312, Big5) and numbers Windows does not define, 1252.
CodePage codePageOf(uint8_t charset);

// Bytes 0x80 to 0xFF of the code page as code points, 0 where it defines none
// (code_page_tables.cpp, made by tools/make_code_pages.py).
const char16_t* upperHalf(CodePage page);

// The character of one byte in that code page; 0 for a byte it leaves undefined.
char32_t characterOf(unsigned char byte, CodePage page);

// The character appended in UTF-8.
void appendUtf8(std::string& out, char32_t c);
