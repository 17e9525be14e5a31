// The module file as the host reads it itself, before and after the loader: hostile
// section tables and files cut short are refused without reading outside the file.
#include "host/loader/elf_image.h"
#include "host/loader/resource_directory.h"

#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/command_fixture.h"

namespace fs = std::filesystem;

namespace {

// A small ELF file: a header, a table of names, the resources section and the
// section table (null, names, resources).
struct TinyElf {
    std::vector<uint8_t> bytes;
    static constexpr size_t kNamesAt = sizeof(Elf64_Ehdr);
    static constexpr char kNames[] = "\0.shstrtab\0.gauge_resources";
    static constexpr size_t kDataAt = kNamesAt + sizeof kNames;
    static constexpr char kData[] = "GRSC\1\0\0\0\7\0\0\0\24\0\0\0\4\0\0\0BMxy";
    static constexpr size_t kTableAt = (kDataAt + sizeof kData - 1 + 7) / 8 * 8;  // aligned

    TinyElf() {
        bytes.resize(kTableAt + 3 * sizeof(Elf64_Shdr));
        Elf64_Ehdr eh{};
        std::memcpy(eh.e_ident, ELFMAG, SELFMAG);
        eh.e_ident[EI_CLASS] = ELFCLASS64;
        eh.e_type = ET_DYN;
        eh.e_shoff = kTableAt;
        eh.e_shentsize = sizeof(Elf64_Shdr);
        eh.e_shnum = 3;
        eh.e_shstrndx = 1;
        std::memcpy(bytes.data(), &eh, sizeof eh);
        std::memcpy(bytes.data() + kNamesAt, kNames, sizeof kNames);
        std::memcpy(bytes.data() + kDataAt, kData, sizeof kData - 1);
        Elf64_Shdr names{};
        names.sh_name = 1;
        names.sh_type = SHT_STRTAB;
        names.sh_offset = kNamesAt;
        names.sh_size = sizeof kNames;
        Elf64_Shdr data{};
        data.sh_name = 11;
        data.sh_type = SHT_PROGBITS;
        data.sh_offset = kDataAt;
        data.sh_size = sizeof kData - 1;
        std::memcpy(bytes.data() + kTableAt + sizeof(Elf64_Shdr), &names, sizeof names);
        std::memcpy(bytes.data() + kTableAt + 2 * sizeof(Elf64_Shdr), &data, sizeof data);
    }
    Elf64_Ehdr& header() { return *reinterpret_cast<Elf64_Ehdr*>(bytes.data()); }
    Elf64_Shdr& section(size_t i) {
        return *reinterpret_cast<Elf64_Shdr*>(bytes.data() + kTableAt + i * sizeof(Elf64_Shdr));
    }
};

TEST(ModuleFile, ResourceSectionFoundInASoundFile) {
    TinyElf elf;
    const auto section = elfResourceSection(elf.bytes);
    ASSERT_EQ(section.size(), sizeof TinyElf::kData - 1);
    const auto resources = resourceDirectory(section);
    ASSERT_EQ(resources.size(), 1u);
    EXPECT_EQ(resources.at(7), (std::vector<uint8_t>{'B', 'M', 'x', 'y'}));
}

// Offsets and sizes that wrap a 64-bit sum past the bounds check.
TEST(ModuleFile, HostileSectionTablesFindNoResources) {
    constexpr uint64_t kWraps = ~uint64_t{0} - 15;
    const std::vector<std::pair<const char*, std::function<void(TinyElf&)>>> cases = {
        {"table offset", [](TinyElf& e) { e.header().e_shoff = kWraps; }},
        {"table past the end", [](TinyElf& e) { e.header().e_shnum = 200; }},
        {"name offset", [](TinyElf& e) { e.section(2).sh_name = 0xFFFFFFF0u; }},
        {"names' offset", [](TinyElf& e) { e.section(1).sh_offset = kWraps; }},
        {"names' size", [](TinyElf& e) { e.section(1).sh_size = kWraps; }},
        {"section offset", [](TinyElf& e) { e.section(2).sh_offset = kWraps; }},
        {"section size", [](TinyElf& e) { e.section(2).sh_size = kWraps; }},
        {"names index", [](TinyElf& e) { e.header().e_shstrndx = 3; }},
    };
    for (const auto& [what, spoil] : cases) {
        TinyElf elf;
        spoil(elf);
        EXPECT_TRUE(elfResourceSection(elf.bytes).empty()) << what;
    }
    // Directory entries reaching past the section.
    std::string directory = "GRSC\2\0\0\0" "\1\0\0\0\xF0\xFF\xFF\xFF\x20\0\0\0" "\2\0\0\0\x1C\0\0\0\xFF\xFF\xFF\xFF";
    const std::vector<uint8_t> bytes(directory.begin(), directory.end());
    EXPECT_TRUE(resourceDirectory(bytes).empty());
}

struct ModuleFiles : CommandFixture {};

// Cut short, the built module would be mapped past the file's end inside the loader.
TEST_F(ModuleFiles, TruncatedModuleIsRefusedBeforeLoading) {
    std::ifstream in(GAUGE_MODULE_PATH, std::ios::binary);
    const std::vector<char> whole{std::istreambuf_iterator<char>(in), {}};
    const fs::path flight = write("f.csv", "tick\n1\n");
    struct Case {
        std::string name;
        size_t keep;
        std::string error;
    };
    for (const Case& c : {Case{"cut.so", 20000, "not a gauge module: truncated: segment"},
                          Case{"head.so", 40, "not a gauge module: not a 64-bit ELF file"},
                          Case{"text.so", 0, "not a gauge module: not a 64-bit ELF file"}}) {
        SCOPED_TRACE(c.name);
        const fs::path module = dir / c.name;
        if (c.keep > 0) {
            std::ofstream(module, std::ios::binary).write(whole.data(), std::streamsize(c.keep));
        } else {
            write(c.name, "#!/bin/sh\necho not a module\n");
        }
        const CommandResult r = panelhost("replay " + flight.string() + " --module " + module.string());
        EXPECT_EQ(r.status, 1) << "exit status (a crash is not 1)";
        EXPECT_NE(r.err.find(module.string() + ": " + c.error), std::string::npos) << r.err;
    }
}

// `--module` names a file: a folder or nothing there is said to be so, before any read.
TEST_F(ModuleFiles, AFolderOrNothingAtThePathIsSaidToBeSo) {
    const fs::path flight = write("f.csv", "tick\n1\n");
    fs::create_directories(dir / "Gauges");
    for (const auto& [module, why] : {std::pair{dir / "Gauges", "it is a folder, not a module's file"},
                                      std::pair{dir / "none.so", "no such file"}}) {
        const CommandResult r = panelhost("replay " + flight.string() + " --module " + module.string());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "panelhost: error: cannot load gauge module " + module.string() + ": " + why + "\n");
    }
}

// The host reads a module's file whole before the loader maps it: a file past the
// limit is refused unread (sparse here, so it takes no room).
TEST_F(ModuleFiles, AFileLargerThanAnyModuleIsRefusedUnread) {
    const fs::path module = dir / "huge.so";
    fs::copy_file(GAUGE_MODULE_PATH, module);
    fs::resize_file(module, (uintmax_t{256} << 20) + 1);
    const fs::path flight = write("f.csv", "tick\n1\n");
    const CommandResult r = panelhost("replay " + flight.string() + " --module " + module.string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(module.string() + ": not a gauge module: larger than 256 MiB"),
              std::string::npos)
        << r.err;
}

}  // namespace
