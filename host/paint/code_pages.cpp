/*
 * Turns a font's charset number into a code page, a byte of text into a code point through that
 * page's table, and a code point into UTF-8 bytes.
 */
#include "code_pages.h"

CodePage codePageOf(uint8_t charset) {
    switch (charset) {
        case 238: return CodePage::Cp1250;  // EASTEUROPE
        case 204: return CodePage::Cp1251;  // RUSSIAN
        case 161: return CodePage::Cp1253;  // GREEK
        case 162: return CodePage::Cp1254;  // TURKISH
        case 177: return CodePage::Cp1255;  // HEBREW
        case 178: return CodePage::Cp1256;  // ARABIC
        case 186: return CodePage::Cp1257;  // BALTIC
        case 163: return CodePage::Cp1258;  // VIETNAMESE
        case 222: return CodePage::Cp874;   // THAI
        case 255: return CodePage::Cp437;   // OEM
        default: return CodePage::Cp1252;   // ANSI 0, DEFAULT 1 and the rest
    }
}

char32_t characterOf(unsigned char byte, CodePage page) {
    // Below 0x80 the byte is its own ASCII code point, so the table starts at 0x80: byte 0xFF
    // reads entry 127.
    if (byte < 0x80) return byte;
    return upperHalf(page)[byte - 0x80];
}

void appendUtf8(std::string& out, char32_t c) {
    auto put = [&out](uint32_t byte) { out += static_cast<char>(byte); };
    const auto u = static_cast<uint32_t>(c);
    if (u < 0x80) {
        put(u);
    } else if (u < 0x800) {
        // U+00E9 splits into 3 and 0x29 and goes out as 0xC3 0xA9.
        put(0xC0 | u >> 6);
        put(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        put(0xE0 | u >> 12);
        put(0x80 | (u >> 6 & 0x3F));
        put(0x80 | (u & 0x3F));
    } else {
        put(0xF0 | u >> 18);
        put(0x80 | (u >> 12 & 0x3F));
        put(0x80 | (u >> 6 & 0x3F));
        put(0x80 | (u & 0x3F));
    }
}
