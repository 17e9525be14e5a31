/*
 * Decides from a DLL's file bytes, without loading it, whether the structures a 32-bit Windows
 * loader follows hold together, and gives the reason when they do not. PeFile works in three steps
 * that depend on each other: the headers give offsets and sizes, the section table gives the map
 * from image addresses to file bytes, and the data directories are then followed through that map.
 * Reads come in two families, by file offset and by image address, and both expect the range to be
 * checked beforehand. Any failure throws a Refusal, which peUnloadableReason turns into its
 * returned text.
 */
#include "pe_image.h"

#include <cstdio>
#include <vector>

#include "file_bytes.h"

namespace {

std::string hex(uint64_t value) {
    char text[24];
    // The cast matches the format on platforms where uint64_t is not unsigned long long. Sixteen
    // digits, the prefix and the terminator take 19 of the 24 bytes.
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

constexpr uint16_t kMachineI386 = 0x14C;
constexpr uint16_t kFileIsDll = 0x2000;
// The fixed offsets used into the optional header belong to this format; the 64-bit format lays
// its fields out differently.
constexpr uint16_t kPe32Magic = 0x10B;
constexpr uint64_t kFileHeaderBytes = 20;
constexpr uint64_t kOptionalFixedBytes = 96;  // PE32, up to its data directories
constexpr uint64_t kSectionBytes = 40;
constexpr uint32_t kMaxSections = 96;  // the most the system's loader takes
constexpr uint32_t kMaxDirectories = 16;

// Bounds on the lists the loader walks; far above what any gauge module has.
constexpr uint32_t kMaxExports = 65536;
// These lists end at a zero entry and not at a stated count, so a bound is what stops the walk
// when that entry is absent.
constexpr uint32_t kMaxImportedDlls = 4096;
constexpr uint32_t kMaxImportsPerDll = 65536;
constexpr uint32_t kMaxResourceEntries = 65536;
constexpr int kResourceLevels = 3;  // type, name, language
constexpr uint32_t kMaxTlsCallbacks = 256;
// The terminator counts towards this, so the longest accepted name has 4095 characters.
constexpr uint64_t kMaxNameBytes = 4096;

// The position is the directory's index in the optional header, the same numbering as the
// constants below, so the order must not change.
constexpr const char* kDirectoryNames[kMaxDirectories] = {
    "export", "import", "resource", "exception", "certificate", "relocation", "debug",
    "architecture", "global pointer", "TLS", "load configuration", "bound import",
    "import address", "delay import", "runtime header", "reserved"};
enum : uint32_t { kExport = 0, kImport = 1, kResource = 2, kCertificate = 4, kRelocation = 5, kTls = 9 };

// The numbers are 32-bit in the file and held in 64 bits, so adding an offset to a size cannot
// wrap.
struct Section {
    std::string name;
    uint64_t address;  // relative to the image's base
    uint64_t mapped;   // bytes the loader maps
    uint64_t raw;      // where its bytes are in the file
    uint64_t rawBytes;
};

// Thrown inside PeFile and caught in peUnloadableReason. It does not derive from std::exception,
// so a handler for that type would miss it.
struct Refusal {
    std::string why;
};

// The file, read as the loader maps it: the headers, then each section at its
// address, zero past its bytes in the file.
class PeFile {
public:
    // Holds a view, not a copy, so the file's bytes must stay in place while this object is used.
    explicit PeFile(std::span<const uint8_t> file) : file_(file) {}

    // The order is fixed: sections() needs the table offset and sizes that headers() stores, and
    // directories() resolves addresses through the list that sections() fills. That list is only
    // appended to, so an object is meant for one call.
    void check() {
        headers();
        sections();
        directories();
    }

private:
    [[noreturn]] static void fail(const std::string& why) { throw Refusal{why}; }

    // A byte of the file, at an offset checked to lie inside it.
    uint8_t at8(uint64_t offset) const { return file_[static_cast<size_t>(offset)]; }

    // Little-endian, built from the highest byte down: the bytes 4C 01 give 0x014C. It does no
    // range check of its own, so callers must have proved the range first.
    uint64_t fileU(uint64_t at, int bytes) const {
        uint64_t v = 0;
        for (int i = bytes - 1; i >= 0; --i) v = v << 8 | at8(at + static_cast<uint64_t>(i));
        return v;
    }

    void headers() {
        // 64 bytes are the whole DOS header, which includes the four-byte offset at 0x3C read
        // next.
        if (file_.size() < 64 || file_[0] != 'M' || file_[1] != 'Z') fail("not a Windows PE file");
        const uint64_t pe = fileU(0x3C, 4);
        // Covers the signature and the file header together, 24 bytes, so the reads up to offset
        // 23 below need no further test.
        if (!fits(pe, 4 + kFileHeaderBytes, file_.size())) {
            fail("truncated: its PE header reaches past the end of the file");
        }
        // The signature is the letters PE and two zero bytes; read little-endian, P (0x50) ends up
        // lowest.
        if (fileU(pe, 4) != 0x00004550) fail("not a Windows PE file");
        const uint64_t machine = fileU(pe + 4, 2);
        if (machine != kMachineI386) fail("not a 32-bit x86 file (machine " + hex(machine) + ")");
        if ((fileU(pe + 22, 2) & kFileIsDll) == 0) fail("not a DLL");
        sectionCount_ = static_cast<uint32_t>(fileU(pe + 6, 2));
        const uint64_t optionalBytes = fileU(pe + 20, 2);
        opt_ = pe + 4 + kFileHeaderBytes;
        // With at least 96 bytes declared and present in the file, the fixed fields read below,
        // the last at offset 92, are in range.
        if (optionalBytes < kOptionalFixedBytes) fail("its optional header is too short");
        if (!fits(opt_, optionalBytes, file_.size())) {
            fail("truncated: its optional header reaches past the end of the file");
        }
        if (fileU(opt_, 2) != kPe32Magic) fail("not a 32-bit (PE32) file");
        directoryCount_ = static_cast<uint32_t>(fileU(opt_ + 92, 4));
        if (directoryCount_ > kMaxDirectories) {
            fail("its header lists " + std::to_string(directoryCount_) +
                 " data directories, more than " + std::to_string(kMaxDirectories));
        }
        // Each directory entry takes 8 bytes after the fixed 96, so a full set of 16 needs an
        // optional header of 224 bytes. directories() reads the entries on the strength of this.
        if (kOptionalFixedBytes + 8 * uint64_t{directoryCount_} > optionalBytes) {
            fail("its data directories reach past its optional header");
        }
        imageBase_ = fileU(opt_ + 28, 4);
        const uint64_t alignment = fileU(opt_ + 32, 4);
        // A power of two shares no bit with the number below it: 0x1000 & 0xFFF is 0, while 0x1800
        // & 0x17FF leaves 0x1000. Zero would pass that test, so it is refused separately.
        if (alignment == 0 || (alignment & (alignment - 1)) != 0) {
            fail("its section alignment " + std::to_string(alignment) + " is not a power of two");
        }
        imageBytes_ = fileU(opt_ + 56, 4);
        headerBytes_ = fileU(opt_ + 60, 4);
        // byte() reads header addresses straight from the file, so the headers must be present
        // there in full.
        if (headerBytes_ > file_.size()) {
            fail("truncated: its headers (" + std::to_string(headerBytes_) +
                 " bytes) reach past the end of the file (" + std::to_string(file_.size()) + " bytes)");
        }
        if (imageBytes_ < headerBytes_) fail("its image is smaller than its headers");
        // The section table starts where the optional header's declared size ends, which need not
        // be right after the last directory entry.
        table_ = opt_ + optionalBytes;
    }

    void sections() {
        if (sectionCount_ == 0 || sectionCount_ > kMaxSections) {
            fail("it has " + std::to_string(sectionCount_) + " sections (1 to " +
                 std::to_string(kMaxSections) + " may be)");
        }
        // A table past the end of the file is past the headers too, since they fit in the file.
        // Testing the file first lets a cut-off file be reported as truncated.
        if (!fits(table_, kSectionBytes * sectionCount_, file_.size())) {
            fail("truncated: its section table reaches past the end of the file");
        }
        if (!fits(table_, kSectionBytes * sectionCount_, headerBytes_)) {
            fail("its section table reaches past its headers (" + std::to_string(headerBytes_) +
                 " bytes)");
        }
        for (uint32_t i = 0; i < sectionCount_; ++i) {
            const uint64_t at = table_ + kSectionBytes * i;
            Section s;
            // A name that fills all 8 bytes has no terminator, hence the count. Bytes outside
            // printable ASCII become '?', as the name is used in messages.
            for (uint64_t c = 0; c < 8 && at8(at + c) != 0; ++c) {
                const uint8_t byte = at8(at + c);
                s.name += byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '?';
            }
            const uint64_t virtualBytes = fileU(at + 8, 4);
            s.address = fileU(at + 12, 4);
            s.rawBytes = fileU(at + 16, 4);
            s.raw = fileU(at + 20, 4);
            // A virtual size of zero means that the size in the file counts: 0 with 0x200 raw
            // bytes maps 0x200.
            s.mapped = virtualBytes != 0 ? virtualBytes : s.rawBytes;
            const std::string named = "section " + std::to_string(i) + " (" + s.name + ")";
            // A section without bytes in the file, such as one for zeroed data, may carry any file
            // offset, so its offset is not tested.
            if (s.rawBytes != 0 && !fits(s.raw, s.rawBytes, file_.size())) {
                fail("truncated: " + named + " reaches past the end of the file (" +
                     std::to_string(file_.size()) + " bytes)");
            }
            if (!fits(s.address, s.mapped, imageBytes_)) {
                fail(named + " lies outside the image (" + std::to_string(imageBytes_) + " bytes)");
            }
            // byte() takes an address below the header size as a header byte, so a section
            // starting there would be read from the wrong place.
            if (s.address < headerBytes_) fail(named + " overlaps the headers");
            sections_.push_back(std::move(s));
        }
    }

    // The section that holds `bytes` bytes from `rva`, the last one found tried first
    // (reads come in runs); null when none does.
    const Section* holding(uint64_t rva, uint64_t bytes) const {
        auto holds = [&](const Section& s) {
            // The comparison comes first because the subtraction would wrap for an address below
            // the section. The range must lie in this one section; one that runs on into the next
            // is not held.
            return rva >= s.address && fits(rva - s.address, bytes, s.mapped);
        };
        // The size test covers the time before any section has been stored, when index 0 would not
        // exist.
        if (last_ < sections_.size() && holds(sections_[last_])) return &sections_[last_];
        for (size_t i = 0; i < sections_.size(); ++i) {
            if (holds(sections_[i])) {
                last_ = i;
                return &sections_[i];
            }
        }
        return nullptr;
    }

    // Whether `bytes` bytes from `rva` lie in the headers or inside one section.
    bool mapped(uint64_t rva, uint64_t bytes) const {
        return fits(rva, bytes, headerBytes_) || holding(rva, bytes) != nullptr;
    }

    // A byte of the image, where mapped() said it is.
    uint8_t byte(uint64_t rva) const {
        // The headers are mapped at the image's start as they lie in the file, so address and file
        // offset are the same here.
        if (rva < headerBytes_) return at8(rva);
        const Section* s = holding(rva, 1);
        if (s == nullptr) return 0;
        const uint64_t offset = rva - s->address;
        // A section may map more than it stores: with 0x200 raw bytes and 0x3000 mapped, offset
        // 0x200 and beyond read as zero.
        return offset < s->rawBytes ? at8(s->raw + offset) : 0;
    }

    // The image-address counterpart of fileU. It does not refuse an unmapped address, whose bytes
    // would read as 0, so callers check the range first or go through word().
    uint64_t u(uint64_t rva, int bytes) const {
        uint64_t v = 0;
        for (int i = bytes - 1; i >= 0; --i) v = v << 8 | byte(rva + static_cast<uint64_t>(i));
        return v;
    }

    // A little-endian word of the image; refused, saying `what`, when not mapped.
    uint64_t word(uint64_t rva, int bytes, const std::string& what) const {
        if (!mapped(rva, static_cast<uint64_t>(bytes))) fail(what + " lies outside the image's sections");
        return u(rva, bytes);
    }

    // A terminated string of the image, as the loader reads names.
    std::string text(uint64_t rva, const std::string& what) const {
        std::string out;
        for (uint64_t i = 0; i < kMaxNameBytes; ++i) {
            // Checked one byte at a time, because the length is unknown until the terminator is
            // found.
            if (!mapped(rva + i, 1)) fail(what + " lies outside the image's sections");
            const uint8_t c = byte(rva + i);
            if (c == 0) return out;
            out += static_cast<char>(c);
        }
        fail(what + " does not end within " + std::to_string(kMaxNameBytes) + " bytes");
    }

    void directories() {
        struct Entry {
            uint64_t rva, bytes;
        } entries[kMaxDirectories] = {};
        for (uint32_t i = 0; i < directoryCount_; ++i) {
            // A directory the header does not list keeps the zeros of the array's initialiser and
            // is skipped further down. The reads are in range because headers() checked the count
            // against the optional header's size.
            entries[i] = {fileU(opt_ + kOptionalFixedBytes + 8 * i, 4),
                          fileU(opt_ + kOptionalFixedBytes + 8 * i + 4, 4)};
            const Entry& e = entries[i];
            if (e.rva == 0 && e.bytes == 0) continue;
            const std::string name = std::string("its ") + kDirectoryNames[i] + " directory";
            if (i == kCertificate) {  // a file offset, not an address: the loader maps none of it
                if (!fits(e.rva, e.bytes, file_.size())) {
                    fail("truncated: " + name + " reaches past the end of the file");
                }
                continue;
            }
            // Each extent is proved before any directory is followed, so the walks below can read
            // inside their own directory with u() directly.
            if (!mapped(e.rva, e.bytes)) {
                fail(name + " (RVA " + hex(e.rva) + ", " + std::to_string(e.bytes) +
                     " bytes) lies outside the image's sections");
            }
        }
        // The loader follows a directory by its address, whatever size it claims; it
        // walks the relocations by their size.
        if (entries[kExport].rva != 0) exports(entries[kExport].rva, entries[kExport].bytes);
        if (entries[kImport].rva != 0) imports(entries[kImport].rva);
        if (entries[kResource].rva != 0) resources(entries[kResource].rva, entries[kResource].bytes);
        // Tested by size, unlike the others, since the size is what drives that walk; zero bytes
        // mean there are no blocks.
        if (entries[kRelocation].bytes != 0) {
            relocations(entries[kRelocation].rva, entries[kRelocation].bytes);
        }
        if (entries[kTls].rva != 0) tls(entries[kTls].rva, entries[kTls].bytes);
    }

    void exports(uint64_t at, uint64_t bytes) const {
        // The extent is already known to be mapped, so a size of at least 40 puts the record's
        // fields, the last at offset 36, in range.
        if (bytes < 40) fail("its export directory is shorter than its 40-byte record");
        // Called for its check alone; the text is dropped.
        text(u(at + 12, 4), "its export directory's DLL name");
        const uint64_t count = u(at + 20, 4), names = u(at + 24, 4);
        // Bounding the counts first keeps the table sizes and the loops below small, at most 65536
        // entries each.
        if (count > kMaxExports || names > kMaxExports) {
            fail("its export directory lists more than " + std::to_string(kMaxExports) + " exports");
        }
        const uint64_t addresses = u(at + 28, 4), nameList = u(at + 32, 4), ordinals = u(at + 36, 4);
        if (!mapped(addresses, 4 * count)) fail("its export address table lies outside the image's sections");
        if (!mapped(nameList, 4 * names)) fail("its export name table lies outside the image's sections");
        if (!mapped(ordinals, 2 * names)) fail("its export ordinal table lies outside the image's sections");
        for (uint64_t i = 0; i < count; ++i) {
            // A zero entry, which marks an unused ordinal, passes this comparison.
            if (u(addresses + 4 * i, 4) >= imageBytes_) {
                fail("its export " + std::to_string(i) + " points outside the image");
            }
        }
        for (uint64_t i = 0; i < names; ++i) {
            text(u(nameList + 4 * i, 4), "its export name " + std::to_string(i));
            // The ordinal table holds indexes into the address table, without the ordinal base
            // added: with 3 exports, 0 to 2 are valid.
            if (u(ordinals + 2 * i, 2) >= count) {
                fail("its export name " + std::to_string(i) + " names no export of its table");
            }
        }
    }

    void imports(uint64_t at) const {
        for (uint32_t d = 0;; ++d) {
            if (d == kMaxImportedDlls) {
                fail("its import directory does not end within " + std::to_string(kMaxImportedDlls) +
                     " DLLs");
            }
            // Descriptors are 20 bytes each. The walk goes on to the zero descriptor whatever size
            // the directory claims, so each one is checked as it is reached.
            const uint64_t descriptor = at + 20 * uint64_t{d};
            const std::string where = "its import descriptor " + std::to_string(d);
            if (!mapped(descriptor, 20)) fail(where + " lies outside the image's sections");
            const uint64_t lookup = u(descriptor, 4), name = u(descriptor + 12, 4),
                           bound = u(descriptor + 16, 4);
            // The list ends where these three fields are zero together; the two fields between
            // them are not looked at.
            if (lookup == 0 && name == 0 && bound == 0) return;
            const std::string dll = text(name, where + "'s DLL name");
            if (bound == 0) fail(where + " (" + dll + ") has no address table");
            // Without a lookup table, the address table in the file holds the names itself until
            // the loader overwrites it.
            const uint64_t names = lookup != 0 ? lookup : bound;
            for (uint32_t i = 0;; ++i) {
                if (i == kMaxImportsPerDll) {
                    fail("its imports from " + dll + " do not end within " +
                         std::to_string(kMaxImportsPerDll));
                }
                const std::string entry = "its import " + std::to_string(i) + " from " + dll;
                const uint64_t thunk = word(names + 4 * uint64_t{i}, 4, entry);
                // The loader writes each function's address into the bound table.
                word(bound + 4 * uint64_t{i}, 4, entry + "'s address slot");
                // Comes after both reads, so the terminating entry and its address slot must be
                // mapped as well.
                if (thunk == 0) break;
                // With the top bit set the import is by ordinal and has no name. Otherwise the
                // value is the address of a two-byte hint followed by the name, so 0x3050 has its
                // name at 0x3052.
                if ((thunk & 0x80000000u) == 0) text(thunk + 2, entry + "'s name");
            }
        }
    }

    void resources(uint64_t at, uint64_t bytes) const {
        // Shared by all levels of the recursion, so the limit holds for the whole tree.
        uint32_t visited = 0;
        resourceLevel(at, bytes, 0, 0, visited);
    }

    // One directory of the resource tree at `offset` from its start, and those below it.
    void resourceLevel(uint64_t at, uint64_t bytes, uint64_t offset, int level, uint32_t& visited) const {
        const std::string where = "its resource directory";
        // Offsets in the tree count from the directory's start. Staying within its size is enough
        // for u(), because directories() has proved that the whole extent is mapped.
        if (!fits(offset, 16, bytes)) fail(where + ": a table at offset " + hex(offset) + " lies outside it");
        // Named entries and numbered entries are counted separately but stored as one run. Two
        // 16-bit counts cannot overflow the sum.
        const uint64_t count = u(at + offset + 12, 2) + u(at + offset + 14, 2);
        if (!fits(offset + 16, 8 * count, bytes)) {
            fail(where + ": the entries of the table at offset " + hex(offset) + " reach past its end");
        }
        for (uint64_t i = 0; i < count; ++i) {
            // Counts entries each time they are reached, so tables that several entries point to
            // cannot multiply the work without limit.
            if (++visited > kMaxResourceEntries) {
                fail(where + " holds more than " + std::to_string(kMaxResourceEntries) + " entries");
            }
            const uint64_t entry = at + offset + 16 + 8 * i;
            const uint64_t name = u(entry, 4), target = u(entry + 4, 4);
            if (name & 0x80000000u) {
                const uint64_t text = name & 0x7FFFFFFFu;
                // The name is a two-byte length in UTF-16 units followed by the units, so 5
                // characters take 12 bytes. The length is read only once its own two bytes are
                // known to fit.
                if (!fits(text, 2, bytes) || !fits(text + 2, 2 * u(at + text, 2), bytes)) {
                    fail(where + ": a name at offset " + hex(text) + " reaches past its end");
                }
            }
            if (target & 0x80000000u) {
                // Levels 0 to 2 are accepted and a table below level 2 is not. This also ends the
                // recursion when a table points back to one above it.
                if (level + 1 >= kResourceLevels) {
                    fail(where + " is deeper than its " + std::to_string(kResourceLevels) + " levels");
                }
                resourceLevel(at, bytes, target & 0x7FFFFFFFu, level + 1, visited);
                continue;
            }
            if (!fits(target, 16, bytes)) {
                fail(where + ": a data entry at offset " + hex(target) + " lies outside it");
            }
            // The data's position is an image address, unlike the offsets that lead to it, so it
            // is checked against the sections and not against the directory's size.
            const uint64_t data = u(at + target, 4), size = u(at + target + 4, 4);
            if (!mapped(data, size)) {
                fail(where + ": the data at RVA " + hex(data) + " (" + std::to_string(size) +
                     " bytes) lies outside the image's sections");
            }
        }
    }

    void relocations(uint64_t at, uint64_t bytes) const {
        for (uint64_t offset = 0; offset < bytes;) {
            const std::string where = "its relocation block at offset " + hex(offset);
            if (!fits(offset, 8, bytes)) fail(where + " is cut short");
            const uint64_t page = u(at + offset, 4), size = u(at + offset + 4, 4);
            // The size includes the 8-byte block header. A smaller one is refused, since a size of
            // zero would keep the walk at the same offset for good.
            if (size < 8 || !fits(offset, size, bytes)) {
                fail(where + ": its size " + std::to_string(size) + " reaches past the directory");
            }
            for (uint64_t e = 8; e + 2 <= size; e += 2) {
                const uint64_t entry = u(at + offset + e, 2);
                // The top 4 bits are the kind and the low 12 the place in the page: entry 0x3010
                // in the block for page 0x1000 is kind 3 at 0x1010.
                const uint64_t kind = entry >> 12, target = page + (entry & 0xFFF);
                if (kind == 0) continue;  // padding
                if (kind != 3) {
                    fail(where + ": relocation kind " + std::to_string(kind) +
                         " is none a 32-bit x86 image has");
                }
                // Kind 3 adjusts a full 32-bit word, so all four bytes must be mapped, even where
                // they cross into the next page.
                if (!mapped(target, 4)) {
                    fail(where + ": the word it fixes at RVA " + hex(target) +
                         " lies outside the image's sections");
                }
            }
            offset += size;
        }
    }

    // An address as the file holds it, for the image at its preferred base.
    bool inImage(uint64_t address, uint64_t bytes) const {
        // The first test keeps the subtraction from wrapping. With a base of 0x10000000, address
        // 0x10002000 is looked up as 0x2000.
        return address >= imageBase_ && mapped(address - imageBase_, bytes);
    }

    void tls(uint64_t at, uint64_t bytes) const {
        if (bytes < 24) fail("its TLS directory is shorter than its 24-byte record");
        // These fields are full addresses, not relative to the base like those of the other
        // directories, which is why they go through inImage().
        const uint64_t begin = u(at, 4), end = u(at + 4, 4), index = u(at + 8, 4),
                       callbacks = u(at + 12, 4);
        // The order of the two ends is tested first, because the length passed on would wrap if
        // the end came before the beginning.
        if (end < begin || (begin != 0 && !inImage(begin, end - begin))) {
            fail("its TLS directory: its template lies outside the image's sections");
        }
        if (index != 0 && !inImage(index, 4)) {
            fail("its TLS directory: its index lies outside the image's sections");
        }
        if (callbacks == 0) return;
        for (uint32_t i = 0;; ++i) {
            if (i == kMaxTlsCallbacks) {
                fail("its TLS callbacks do not end within " + std::to_string(kMaxTlsCallbacks));
            }
            if (!inImage(callbacks + 4 * uint64_t{i}, 4)) {
                fail("its TLS callback list lies outside the image's sections");
            }
            // inImage() has just shown that the slot lies at or above the base, so taking the base
            // off cannot wrap.
            const uint64_t callback = u(callbacks - imageBase_ + 4 * uint64_t{i}, 4);
            if (callback == 0) return;
            // Comes after the zero test, as the terminating entry is no address.
            if (!inImage(callback, 1)) fail("its TLS callback " + std::to_string(i) + " points outside the image");
        }
    }

    std::span<const uint8_t> file_;
    // The first two are offsets in the file; imageBase_ is the preferred address, and the last two
    // are sizes in bytes.
    uint64_t opt_ = 0, table_ = 0, imageBase_ = 0, imageBytes_ = 0, headerBytes_ = 0;
    uint32_t sectionCount_ = 0, directoryCount_ = 0;
    std::vector<Section> sections_;
    // Remembers the index of the last section hit. Const methods write it, so one object must not
    // be used from several threads at once.
    mutable size_t last_ = 0;
};

}  // namespace

// An empty result means that no check failed. Other exceptions, such as running out of memory, are
// not caught here and reach the caller.
std::string peUnloadableReason(std::span<const uint8_t> file) {
    try {
        PeFile(file).check();
    } catch (const Refusal& r) {
        return r.why;
    }
    return {};
}
