// The bitmap decoder's bounds in the i686 host, where size_t has 32 bits: sizes from
// a hostile bitmap that wrap a 32-bit sum are refused, not read past. Prints each
// case; exits non-zero when one is accepted.
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/loader/bitmap.h"
#include "host/loader/gauge_module.h"

namespace {

// A 2 x 2, 8-bit bitmap file with a palette of two colours.
std::vector<uint8_t> goodBitmap() {
    std::vector<uint8_t> f(14 + 40 + 8 + 8, 0);
    auto put = [&f](size_t at, uint32_t v) {
        for (size_t i = 0; i < 4; ++i) f[at + i] = uint8_t(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put(10, 14 + 40 + 8);
    put(14, 40);
    put(18, 2);
    put(22, 2);
    f[26] = 1;
    f[28] = 8;
    put(46, 2);
    return f;
}

}  // namespace

int main() {
    static_assert(sizeof(size_t) == 4, "the check is for the 32-bit host");
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        bool dib;  // as a packed DIB, its file header put back by the host
        const char* error;
    };
    const Case cases[] = {
        {"info header of 4 GB", 14, 0xFFFFFFF0u, false, "bitmap 0x0001: truncated palette"},
        {"pixels 4 GB in", 10, 0xFFFFFFF8u, false, "bitmap 0x0001: truncated pixel data"},
        {"DIB's info header of 4 GB", 14, 0xFFFFFFF0u, true, "bitmap 0x0001: truncated palette"},
        {"DIB of 4 G colours", 46, 0xFFFFFFFFu, true,
         "bitmap 0x0001: palette larger than its depth allows"},
    };
    int failures = 0;
    for (const Case& c : cases) {
        std::vector<uint8_t> file = goodBitmap();
        for (size_t i = 0; i < 4; ++i) file[c.at + i] = uint8_t(c.value >> (8 * i));
        if (c.dib) file = bitmapFileFromDib(std::vector<uint8_t>(file.begin() + 14, file.end()));
        try {
            decodeBitmap(file, 1);
            std::printf("%s: accepted\n", c.what);
            ++failures;
        } catch (const ModuleError& e) {
            const bool right = std::strcmp(e.what(), c.error) == 0;
            std::printf("%s: %s%s\n", c.what, e.what(), right ? "" : " (unexpected)");
            failures += right ? 0 : 1;
        }
    }
    return failures;
}
