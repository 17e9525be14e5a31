// The ".gau" file as the Windows host reads it before LoadLibrary, checked natively:
// the built module passes; each copy spoiled at its own headers' offsets is refused
// saying what and where, and every cut of the file is refused without reading
// outside it.
#include "host/loader/pe_image.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "tests/support/pe_corruptions.h"

namespace {

std::vector<uint8_t> builtGau() {
    std::ifstream in(GAU_PATH, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(GauFile, TheBuiltModulePasses) {
    const std::vector<uint8_t> gau = builtGau();
    ASSERT_GT(gau.size(), 4096u) << GAU_PATH;
    EXPECT_EQ(peUnloadableReason(gau), "");
}

TEST(GauFile, EachSpoiledCopyIsRefusedSayingWhatAndWhere) {
    for (const pe_corruptions::Corruption& c : pe_corruptions::table()) {
        std::vector<uint8_t> gau = builtGau();
        const std::string expected = c.spoil(gau);
        EXPECT_EQ(peUnloadableReason(gau), expected) << c.name;
    }
}

TEST(GauFile, EveryCutOfTheFileIsRefused) {
    const std::vector<uint8_t> gau = builtGau();
    // Every length through the headers, then every 509 bytes to the end.
    for (size_t keep = 0; keep < gau.size(); keep += keep < 2048 ? 1 : 509) {
        const std::vector<uint8_t> cut(gau.begin(), gau.begin() + std::ptrdiff_t(keep));
        EXPECT_NE(peUnloadableReason(cut), "") << keep << " bytes";
    }
}

TEST(GauFile, AnElfFileOrTextIsNoPeFile) {
    const std::string elf = "\x7f" "ELF\x01\x01\x01";
    const std::string text(200, 'M');
    EXPECT_EQ(peUnloadableReason({reinterpret_cast<const uint8_t*>(elf.data()), elf.size()}),
              "not a Windows PE file");
    EXPECT_EQ(peUnloadableReason({reinterpret_cast<const uint8_t*>(text.data()), text.size()}),
              "not a Windows PE file");
}

}  // namespace
