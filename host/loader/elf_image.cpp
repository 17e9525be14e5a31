/*
 * Inspects a 64-bit ELF image held in memory, without mapping it. Both entry points copy out the
 * file header through one shared check, then walk one table: the program headers to say why the
 * file cannot be mapped whole, or the section headers to find a section by name. Each table's
 * extent passes fits before readAt copies an entry, because readAt checks nothing itself.
 */
#include "elf_image.h"

#include <elf.h>

#include <cstring>

#include "file_bytes.h"

namespace {

// Fills eh once the size allows, even when the answer is false, and tests magic and class only.
bool soundHeader(std::span<const uint8_t> image, Elf64_Ehdr& eh) {
    if (image.size() < sizeof eh) return false;
    eh = readAt<Elf64_Ehdr>(image, 0);
    return std::memcmp(eh.e_ident, ELFMAG, SELFMAG) == 0 && eh.e_ident[EI_CLASS] == ELFCLASS64;
}

}  // namespace

std::string elfUnloadableReason(std::span<const uint8_t> image) {
    Elf64_Ehdr eh;
    if (!soundHeader(image, eh)) return "not a 64-bit ELF file";
    if (eh.e_type != ET_DYN) return "not an ELF shared object";
    // The loop strides by sizeof(Elf64_Phdr), so the file's own entry size must equal it.
    if (eh.e_phentsize != sizeof(Elf64_Phdr) ||
        !fits(eh.e_phoff, uint64_t(eh.e_phnum) * sizeof(Elf64_Phdr), image.size())) {
        return "truncated: its program headers reach past the end of the file";
    }
    for (uint64_t i = 0; i < eh.e_phnum; ++i) {
        const auto ph = readAt<Elf64_Phdr>(image, eh.e_phoff + i * sizeof(Elf64_Phdr));
        // The loader maps these from the file: past its end a read would fault.
        if (ph.p_type != PT_LOAD && ph.p_type != PT_DYNAMIC && ph.p_type != PT_NOTE &&
            ph.p_type != PT_GNU_PROPERTY) {
            continue;
        }
        // p_filesz counts here, not p_memsz: memory beyond it is zero-filled, not read from the
        // file. Offset 4096 with 512 bytes fails in a 4500-byte file, since only 404 remain.
        if (!fits(ph.p_offset, ph.p_filesz, image.size())) {
            return "truncated: segment " + std::to_string(i) + " reaches past the end of the file (" +
                   std::to_string(image.size()) + " bytes)";
        }
    }
    return {};
}

std::span<const uint8_t> elfResourceSection(std::span<const uint8_t> image) {
    Elf64_Ehdr eh;
    if (!soundHeader(image, eh) || eh.e_shentsize != sizeof(Elf64_Shdr) ||
        !fits(eh.e_shoff, uint64_t(eh.e_shnum) * sizeof(Elf64_Shdr), image.size()) ||
        eh.e_shstrndx >= eh.e_shnum) {
        return {};
    }
    auto section = [&](uint64_t i) {
        return readAt<Elf64_Shdr>(image, eh.e_shoff + i * sizeof(Elf64_Shdr));
    };
    const Elf64_Shdr names = section(eh.e_shstrndx);
    if (!fits(names.sh_offset, names.sh_size, image.size())) return {};
    // 17 bytes with the zero, so a name that merely starts this way does not match.
    constexpr char kName[] = ".gauge_resources";
    for (uint64_t i = 0; i < eh.e_shnum; ++i) {
        const Elf64_Shdr sh = section(i);
        // The name, with its terminating zero, inside the table of names.
        if (!fits(sh.sh_name, sizeof kName, names.sh_size) ||
            std::memcmp(image.data() + names.sh_offset + sh.sh_name, kName, sizeof kName) != 0) {
            continue;
        }
        // The first section of that name decides; a later one is not tried.
        if (sh.sh_type != SHT_PROGBITS || !fits(sh.sh_offset, sh.sh_size, image.size())) return {};
        // A view into the caller's bytes, which must outlive it.
        return image.subspan(static_cast<size_t>(sh.sh_offset), static_cast<size_t>(sh.sh_size));
    }
    return {};
}
