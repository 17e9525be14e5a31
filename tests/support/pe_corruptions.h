// Ways to spoil a copy of the built ".gau", each at the offsets its own headers give,
// and what the host says of the copy ("not a gauge module: " then this). Shared by the
// native test of the PE check and the tool that writes the copies for Wine.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pe_corruptions {

// The headers of a sound PE file, read at their documented offsets.
struct Headers {
    // The caller's own bytes, not a copy: the put functions spoil them directly, and later reads
    // see the change.
    std::vector<uint8_t>& f;
    // Read once, at construction, so they keep the sound values after a field is overwritten or
    // the file is cut.
    uint32_t pe, optional, table, sections;

    // Members are initialised in the order of their declaration, and each step needs the one
    // before: the reads need f, optional needs pe, table needs optional.
    explicit Headers(std::vector<uint8_t>& file)
        : f(file),
          pe(u32(0x3C)),
          optional(pe + 24),
          table(optional + u16(pe + 20)),
          sections(u16(pe + 6)) {}

    // Throws rather than read past the end. The copy through memcpy allows for fields at unaligned
    // offsets.
    uint32_t u32(size_t at) const {
        if (at + 4 > f.size()) throw std::runtime_error("not the sound .gau the table expects");
        uint32_t v;
        std::memcpy(&v, f.data() + at, 4);
        return v;
    }
    // Reads four bytes and keeps the low two, so a field in the file's last two bytes would throw.
    uint16_t u16(size_t at) const { return static_cast<uint16_t>(u32(at) & 0xFFFF); }
    // Does not check the offset, unlike u32(): it must lie inside the file.
    void put32(size_t at, uint32_t v) { std::memcpy(f.data() + at, &v, 4); }
    void put16(size_t at, uint16_t v) { std::memcpy(f.data() + at, &v, 2); }

    uint32_t imageBytes() const { return u32(optional + 56); }
    uint32_t headerBytes() const { return u32(optional + 60); }
    // Where directory `i`'s address and size are.
    size_t directory(int i) const { return optional + 96 + 8 * size_t(i); }
    uint32_t directoryRva(int i) const { return u32(directory(i)); }
    size_t section(uint32_t i) const { return table + 40 * size_t(i); }
    // A name of eight characters fills its field with no terminator, so the length is bounded.
    std::string sectionName(uint32_t i) const {
        const char* name = reinterpret_cast<const char*>(f.data() + section(i));
        return std::string(name, strnlen(name, 8));
    }
    // The file offset of an address of the image.
    size_t fileOffset(uint32_t rva) const {
        // Tests against the bytes a section has in the file, since an address beyond them has no
        // offset. With a section at 0x1000 whose 0x200 bytes start at 0x400 in the file, 0x1010
        // gives 0x410. Testing rva >= va first keeps the subtraction from wrapping.
        for (uint32_t i = 0; i < sections; ++i) {
            const uint32_t va = u32(section(i) + 12), raw = u32(section(i) + 16);
            if (rva >= va && rva - va < raw) return u32(section(i) + 20) + (rva - va);
        }
        throw std::runtime_error("an address outside the file's sections");
    }
};

// The expected message comes from spoil itself because it quotes sizes, names and addresses of the
// very file being spoiled.
struct Corruption {
    std::string name;
    // Spoils the file and returns what the host says of it.
    std::function<std::string(std::vector<uint8_t>&)> spoil;
};

inline std::string hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", v);
    return text;
}

// Each entry expects a sound file and changes it in place, so every corruption needs a fresh copy.
inline std::vector<Corruption> table() {
    enum { kExport = 0, kImport = 1, kResource = 2, kRelocation = 5, kTls = 9 };
    return {
        {"pe_header_past_the_end",
         [](std::vector<uint8_t>& f) {
             Headers(f).put32(0x3C, 0xFFFFFFF0u);
             return std::string("truncated: its PE header reaches past the end of the file");
         }},
        {"cut_inside_the_section_table",
         [](std::vector<uint8_t>& f) {
             const Headers h(f);
             // Keeps 12 of the 40 bytes of the middle section's header. The size of the headers
             // stands earlier in the file, so it can still be read for the message.
             f.resize(h.section(h.sections / 2) + 12);
             return "truncated: its headers (" + std::to_string(h.headerBytes()) +
                    " bytes) reach past the end of the file (" + std::to_string(f.size()) + " bytes)";
         }},
        {"more_sections_than_its_headers_hold",
         [](std::vector<uint8_t>& f) {
             Headers h(f);
             // 96 section headers need 3840 bytes, which must be more than the headers have room
             // for.
             h.put16(h.pe + 6, 96);
             return "its section table reaches past its headers (" + std::to_string(h.headerBytes()) +
                    " bytes)";
         }},
        {"cut_inside_the_last_section",
         [](std::vector<uint8_t>& f) {
             const Headers h(f);
             const uint32_t last = h.sections - 1;
             const std::string name = h.sectionName(last);
             // Leaves half of the last section's bytes while its header still claims them all. The
             // message then quotes the size after the cut.
             f.resize(h.u32(h.section(last) + 20) + h.u32(h.section(last) + 16) / 2);
             return "truncated: section " + std::to_string(last) + " (" + name +
                    ") reaches past the end of the file (" + std::to_string(f.size()) + " bytes)";
         }},
        {"section_past_the_image",
         [](std::vector<uint8_t>& f) {
             Headers h(f);
             const uint32_t last = h.sections - 1;
             // Added to the section's address in 32 bits this wraps: 0x5000 + 0xFFFFFFF0 gives
             // 0x4FF0, which could pass for an end inside the image.
             h.put32(h.section(last) + 8, 0xFFFFFFF0u);
             return "section " + std::to_string(last) + " (" + h.sectionName(last) +
                    ") lies outside the image (" + std::to_string(h.imageBytes()) + " bytes)";
         }},
        {"too_many_data_directories",
         [](std::vector<uint8_t>& f) {
             Headers h(f);
             h.put32(h.optional + 92, 0x1000);
             return std::string("its header lists 4096 data directories, more than 16");
         }},
        {"export_directory_past_the_image",
         [](std::vector<uint8_t>& f) {
             Headers h(f);
             // The directory's size is left as it was, and the message reads it back from the word
             // after the address.
             const uint32_t rva = h.imageBytes() + 0x1000;
             h.put32(h.directory(kExport), rva);
             return "its export directory (RVA " + hex(rva) + ", " +
                    std::to_string(h.u32(h.directory(kExport) + 4)) +
                    " bytes) lies outside the image's sections";
         }},
        {"export_names_past_the_image",
         [](std::vector<uint8_t>& f) {
             Headers h(f);
             h.put32(h.fileOffset(h.directoryRva(kExport)) + 32, h.imageBytes());
             return std::string("its export name table lies outside the image's sections");
         }},
        {"export_name_past_the_image",
         [](std::vector<uint8_t>& f) {
             Headers h(f);
             // Two steps lead to the name: the export directory holds the address of the name
             // table, whose first word is the address of name 0.
             const uint32_t names = h.u32(h.fileOffset(h.directoryRva(kExport)) + 32);
             h.put32(h.fileOffset(names), 0x7FFFFFF0u);
             return std::string("its export name 0 lies outside the image's sections");
         }},
        {"import_name_past_the_image",
         [](std::vector<uint8_t>& f) {
             Headers h(f);
             h.put32(h.fileOffset(h.directoryRva(kImport)) + 12, 0xFFFFFF00u);
             return std::string("its import descriptor 0's DLL name lies outside the image's sections");
         }},
        {"resource_table_past_its_directory",
         [](std::vector<uint8_t>& f) {
             Headers h(f);
             // The first entry follows the table's 16 bytes, and its second word holds the offset.
             // The high bit marks a subtable, the rest is where it lies: 0xFFFFFFF0 gives the
             // 0x7FFFFFF0 of the message.
             h.put32(h.fileOffset(h.directoryRva(kResource)) + 16 + 4, 0xFFFFFFF0u);
             return std::string("its resource directory: a table at offset 0x7FFFFFF0 lies outside it");
         }},
        {"resource_tree_leading_back_to_its_root",
         [](std::vector<uint8_t>& f) {
             Headers h(f);
             // A subtable at offset 0 is the root itself, so a walk with no limit on depth would
             // never end.
             h.put32(h.fileOffset(h.directoryRva(kResource)) + 16 + 4, 0x80000000u);
             return std::string("its resource directory is deeper than its 3 levels");
         }},
        {"resource_data_past_the_image",
         [](std::vector<uint8_t>& f) {
             Headers h(f);
             // Down the first entries to the first data entry, then its address.
             const size_t root = h.fileOffset(h.directoryRva(kResource));
             // Offsets in the tree count from the root, not from the table that holds them. The
             // loop ends at the first entry without the high bit, which leads to a data entry.
             size_t at = root;
             while (h.u32(at + 16 + 4) & 0x80000000u) at = root + (h.u32(at + 16 + 4) & 0x7FFFFFFFu);
             const size_t data = root + h.u32(at + 16 + 4);
             // The start is still below the image's size, so comparing the start alone with that
             // size would not catch it.
             h.put32(data, h.imageBytes() - 8);
             return "its resource directory: the data at RVA " + hex(h.imageBytes() - 8) + " (" +
                    std::to_string(h.u32(data + 4)) + " bytes) lies outside the image's sections";
         }},
        {"relocation_block_of_no_size",
         [](std::vector<uint8_t>& f) {
             Headers h(f);
             // A walk that steps from block to block by this size would stay on the same block for
             // ever.
             h.put32(h.fileOffset(h.directoryRva(kRelocation)) + 4, 0);
             return std::string("its relocation block at offset 0x0: its size 0 reaches past the directory");
         }},
        {"relocation_past_the_image",
         [](std::vector<uint8_t>& f) {
             Headers h(f);
             // Moves the block's page to the end of the image. The low 12 bits of its first entry
             // are the offset in that page: an entry 0x3010 in an image of 0x8000 bytes fixes the
             // word at 0x8010.
             h.put32(h.fileOffset(h.directoryRva(kRelocation)), h.imageBytes());
             const uint32_t first = h.u16(h.fileOffset(h.directoryRva(kRelocation)) + 8) & 0xFFFu;
             return "its relocation block at offset 0x0: the word it fixes at RVA " +
                    hex(h.imageBytes() + first) + " lies outside the image's sections";
         }},
        {"tls_callbacks_outside_the_image",
         [](std::vector<uint8_t>& f) {
             Headers h(f);
             // This field holds an absolute address rather than one relative to the image, so 0x10
             // lies below the image's base.
             h.put32(h.fileOffset(h.directoryRva(kTls)) + 12, 0x10);
             return std::string("its TLS callback list lies outside the image's sections");
         }},
    };
}

}  // namespace pe_corruptions
