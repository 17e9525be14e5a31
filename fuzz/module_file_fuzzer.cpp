// Feeds the readers of a module's file any bytes: the checks made before the loader
// maps it (as an ELF file and as a PE file), its resources section and directory, and the bitmap decoder on what they
// give, on the input as a bitmap file and as a packed DIB. They return or throw
// ModuleError; they never read outside what they were given.
//
// The same bytes are then a module's records in memory, its whole image: the import
// table at the start, the linkage after it, and every aligned word marked as an
// offset into the input (kRelocated in its upper half) taken as a pointer to that
// offset, as a loader relocates a module. The checks of what the host follows refuse it or accept it; what they
// accept the host may walk as plainly as it does, and that walk stays inside.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "host/loader/bitmap.h"
#include "host/loader/elf_image.h"
#include "host/loader/resource_directory.h"
#include "host/loader/gauge_module.h"
#include "host/loader/module_records.h"
#include "host/loader/pe_image.h"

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

[[noreturn]] void found(const char* what) {
    std::fprintf(stderr, "accepted, yet %s\n", what);
    std::abort();
}

// An accepted tree walked as the panel walks it, in place.
void walk(const ElementHeader* e, int depth, int& count) {
    if (depth > kMaxTreeDepth) found("a tree deeper than the bound");
    if (++count > kMaxTreeElements) found("more elements than the bound");
    if (static_cast<uint32_t>(e->kind) > static_cast<uint32_t>(ElementKind::Sprite)) {
        found("an element of no kind");
    }
    if (e->children == nullptr) return;
    for (ElementHeader* const* child = e->children; *child != nullptr; ++child) {
        walk(*child, depth + 1, count);
    }
}

// The upper half of a word that stands for a pointer into the input.
constexpr uint64_t kRelocated = 0xA5A5A5A5;

void checkRecords(const uint8_t* data, size_t size) {
    constexpr size_t kLinkageAt = sizeof(ImportEntry);
    if (size < kLinkageAt + sizeof(ModuleHead)) return;
    const std::unique_ptr<uint8_t[]> image(new uint8_t[size]);
    std::memcpy(image.get(), data, size);
    const auto base = reinterpret_cast<uintptr_t>(image.get());
    static_assert(sizeof(void*) == sizeof(uint64_t), "relocated words are pointers");
    for (size_t at = 0; at + sizeof(uint64_t) <= size; at += sizeof(uint64_t)) {
        uint64_t word;
        std::memcpy(&word, image.get() + at, sizeof word);
        if ((word >> 32) == kRelocated && (word & 0xFFFFFFFFu) < size) {
            word = base + (word & 0xFFFFFFFFu);
            std::memcpy(image.get() + at, &word, sizeof word);
        }
    }
    const ModuleImage whole({{base, base + size, kImageRead | kImageWrite | kImageExecute}});
    std::vector<GaugeHeader*> gauges;
    try {
        gauges = checkedGauges(whole, reinterpret_cast<ImportEntry*>(image.get()),
                               reinterpret_cast<ModuleHead*>(image.get() + kLinkageAt));
    } catch (const ModuleError&) {
        return;
    }
    if (gauges.size() > size_t(kMaxModuleGauges)) found("more gauges than the bound");
    for (const GaugeHeader* g : gauges) {
        if (std::strlen(g->name) > kMaxGaugeNameBytes) found("a name longer than the bound");
        int count = 0;
        for (ElementHeader* const* root = g->elementList; *root != nullptr; ++root) walk(*root, 0, count);
        int rects = 0;
        for (const MouseRect* r = g->mouseTable; r != nullptr && r->kind != MouseRectKind::EndOfList; ++r) {
            if (++rects > kMaxMouseRects) found("a mouse table longer than the bound");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> image(data, size);
    (void)elfUnloadableReason(image);
    (void)peUnloadableReason(image);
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
    checkRecords(data, size);
    return 0;
}
