// Feeds the readers of a module's file any bytes: the check made before the loader
// maps it, its resources section and directory, and the bitmap decoder on what they
// give, on the input as a bitmap file and as a packed DIB. They return or throw
// ModuleError; they never read outside what they were given.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "host/loader/bitmap.h"
#include "host/loader/elf_image.h"
#include "host/loader/resource_directory.h"
#include "host/loader/gauge_module.h"

namespace {

void decode(std::span<const uint8_t> file) {
    try {
        const Bitmap b = decodeBitmap(file, 1);
        if (b.pixels.size() != size_t(b.width) * size_t(b.height)) {
            std::fprintf(stderr, "%d x %d bitmap with %zu pixels\n", b.width, b.height, b.pixels.size());
            std::abort();
        }
    } catch (const ModuleError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> image(data, size);
    (void)elfUnloadableReason(image);
    const std::span<const uint8_t> section = elfResourceSection(image);
    if (!section.empty() && (section.data() < data || section.data() + section.size() > data + size)) {
        std::fprintf(stderr, "section outside the file\n");
        std::abort();
    }
    for (const std::span<const uint8_t> s : {section, image}) {
        for (const auto& [id, file] : resourceDirectory(s)) {
            decode(file);
            decode(bitmapFileFromDib(file));
        }
    }
    decode(image);
    decode(bitmapFileFromDib(image));
    return 0;
}
