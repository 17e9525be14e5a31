// Reads the ".gau" back through the Windows loader, as the simulator does: its two
// exports by name, the linkage they lead to, every bitmap resource against the
// list and the files it was made from, the x87 mode around the dials' updates,
// needles and knobs, and the version resource the file's properties show.
// Usage: gau_loader_check MODULE.gau bitmaps.list RESOURCE_DIR
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "panels/gauge_records.h"
#include "gauge/resources/bitmap_list.h"
#include "tests/support/quiet_services.h"
#include "tests/wine/checklist.h"

namespace {


// A file that cannot be opened gives an empty vector, which checkBitmaps' size test then reports
// as a failed check.
std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

const LPCSTR kBitmapType = MAKEINTRESOURCEA(2);  // RT_BITMAP

// One call per bitmap resource, with `ids` carrying the caller's set through the C callback. A
// resource named by text has no number, so it goes in as 0xFFFFFFFF, which no 16-bit id equals,
// and the comparison with the list then fails. TRUE keeps the enumeration going.
BOOL CALLBACK collectId(HMODULE, LPCSTR, LPSTR name, LONG_PTR ids) {
    reinterpret_cast<std::set<uint32_t>*>(ids)->insert(
        IS_INTRESOURCE(name) ? static_cast<uint32_t>(reinterpret_cast<ULONG_PTR>(name))
                             : 0xFFFFFFFFu);
    return TRUE;
}

// Hands both addresses back to main, null where an export is missing; main runs the x87 checks
// only when it has both.
void checkExports(HMODULE module, ImportEntry*& importTable, ModuleLinkage<4>*& linkage) {
    // GetProcAddress returns a function pointer, but the export is data, so the cast goes by way
    // of void*.
    importTable = reinterpret_cast<ImportEntry*>(
        reinterpret_cast<void*>(GetProcAddress(module, "ImportTable")));
    linkage = reinterpret_cast<ModuleLinkage<4>*>(
        reinterpret_cast<void*>(GetProcAddress(module, "Linkage")));
    check(importTable != nullptr, "ImportTable is exported under that name");
    check(linkage != nullptr, "Linkage is exported under that name");
    if (importTable == nullptr || linkage == nullptr) return;

    check(importTable[0].id == 0x0F && importTable[0].table == nullptr && importTable[1].id == 0 &&
              importTable[1].table == nullptr,
          "ImportTable waits for the services table, then ends");
    check(linkage->head.id == 0x13 && linkage->head.version == 0x0900,
          "Linkage has module id 0x13 and version 0x0900");
    const char* names[] = {"DMK", "DGMK", "DGMK_SoglKey", "VykKorrLamp"};
    bool named = true;
    // Each && stops at the first failure, so a null gauge is never dereferenced, and after one
    // mismatch the later gauges are not touched.
    for (int i = 0; i < 4; ++i) {
        named = named && linkage->gauges[i] != nullptr && linkage->gauges[i]->version == 800 &&
                std::strcmp(linkage->gauges[i]->name, names[i]) == 0;
    }
    check(named && linkage->gauges[4] == nullptr,
          "Linkage lists DMK, DGMK, DGMK_SoglKey, VykKorrLamp (version 800), then null");
}

void checkBitmaps(HMODULE module, const std::vector<ListedBitmap>& list, const std::string& dir) {
    // The enumeration's result is not tested: if it fails, this set stays empty and cannot equal a
    // list that has ids.
    std::set<uint32_t> present;
    EnumResourceNamesA(module, kBitmapType, collectId, reinterpret_cast<LONG_PTR>(&present));
    std::set<uint32_t> listed;
    for (const ListedBitmap& l : list) listed.insert(l.id);
    // Two empty sets would compare equal, so the list must also name at least one id.
    check(!listed.empty() && present == listed,
          "the bitmap resources are exactly the " + std::to_string(listed.size()) + " listed ids");

    for (const ListedBitmap& l : list) {
        const std::string name = hex(l.id) + " (" + l.file + ")";
        const HRSRC info = FindResourceA(module, MAKEINTRESOURCEA(l.id), kBitmapType);
        const HGLOBAL handle = info != nullptr ? LoadResource(module, info) : nullptr;
        // The pointer is into the loaded module itself: nothing is freed here, and it holds only
        // until FreeLibrary.
        const auto* dib = static_cast<const uint8_t*>(handle != nullptr ? LockResource(handle)
                                                                          : nullptr);
        if (dib == nullptr) {
            check(false, name + ": found as a bitmap resource");
            continue;
        }
        const DWORD size = SizeofResource(module, info);
        // Stays all zeros when the resource is shorter than a header, so the text of the check
        // below still has defined numbers to print.
        BITMAPINFOHEADER header{};
        if (size >= sizeof header) std::memcpy(&header, dib, sizeof header);
        // A negative height marks rows stored top-down. Only the magnitude is compared with the
        // list; the byte comparison below settles the row order.
        const int32_t height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
        check(size >= sizeof header && header.biSize >= sizeof header && header.biWidth == l.width &&
                  height == l.height && header.biBitCount == l.bits &&
                  header.biCompression == BI_RGB && header.biPlanes == 1,
              name + ": uncompressed, " + std::to_string(header.biWidth) + " x " +
                  std::to_string(height) + ", " + std::to_string(header.biBitCount) + " bits");
        // The resource is the file less its 14-byte file header.
        const std::vector<uint8_t> file = readFile(dir + "/" + l.file);
        // The order matters: the two size tests come first, so memcmp runs only when both sides
        // hold `size` bytes. A file of 1142 bytes must give a resource of 1128.
        check(file.size() > 14 && size == file.size() - 14 &&
                  std::memcmp(dib, file.data() + 14, size) == 0,
              name + ": the bitmap file less its file header, byte for byte");
    }
}

// Bits 8 and 9 of this word, mask 0x0300, are the precision control: 0x0000 is 24 bits, 0x0200 is
// 53 and 0x0300 is 64.
uint16_t controlWord() {
    uint16_t word;
    asm volatile("fnstcw %0" : "=m"(word) : : "memory");
    return word;
}

void setControlWord(uint16_t word) { asm volatile("fldcw %0" : : "m"(word) : "memory"); }

// The precision control each lookup from inside a dial's update found.
std::set<uint16_t> gPrecisionInside;

// Runs in the middle of a gauge callback, so the mode it reads is the one the dial is computing
// in, not the one the host had set.
void GAUGE_CALL recordingLookup(ModuleVar* var) {
    gPrecisionInside.insert(controlWord() & 0x0300);
    var->value = var->token == 71 ? 5000000.0 : 1.0;  // a northern latitude, else 1
}
const PanelServices kRecordingServices = quietServices(recordingLookup);

// The needle value a dial's callback gives with the host's x87 unit at `precision`,
// and whether the callback gave the host's mode back.
struct NeedleCall {
    double value;
    bool modeBack;
};

// Needs an element whose kind is Needle, because the header is cast to the larger record; the
// caller tests that first.
NeedleCall callNeedle(ElementHeader* needle, uint16_t start, uint16_t precision) {
    // Replaces only the precision bits and keeps rounding and exception masks: a start of 0x037F
    // with 0x0200 gives 0x027F.
    const uint16_t host = static_cast<uint16_t>((start & ~0x0300) | precision);
    setControlWord(host);
    const double value = reinterpret_cast<NeedleElement*>(needle)->callback(needle);
    // Read before the next line puts the test's own mode back, or a callback that left the mode
    // changed would go unnoticed.
    const bool modeBack = controlWord() == host;
    setControlWord(start);
    return {value, modeBack};
}

// The element callbacks and mouse handlers that compute: the needle gives the same
// value under a 24-bit host as under a 53-bit one, and each hands the mode back.
void checkElementCallbacksAndHandlers(ModuleLinkage<4>* linkage, uint16_t start) {
    // Gauges 0 and 1 are the DMK and the DGMK, in the order checkExports looks for.
    for (int g = 0; g < 2; ++g) {
        GaugeHeader* gauge = linkage->gauges[g];
        // The needle is reached as the first child of the first child of the first root element.
        // The kind test below guards this path before any cast.
        ElementHeader* needle = gauge->elementList[0]->children[0]->children[0];
        if (needle->kind != ElementKind::Needle) {
            check(false, std::string(gauge->name) + ": the needle is the card's child");
            continue;
        }
        // The 53-bit call is the reference. The values are compared with ==, so a callback that
        // computed at the host's 24 bits would show even a last-place rounding difference.
        const NeedleCall exact = callNeedle(needle, start, 0x0200);
        const NeedleCall single = callNeedle(needle, start, 0x0000);
        check(single.value == exact.value && single.modeBack && exact.modeBack,
              std::string(gauge->name) + " needle under a 24-bit host: " +
                  std::to_string(single.value) + " as at 53 bits, host's mode back");
        // One flag gathers all of a gauge's handlers: a single one that changes the mode fails the
        // check, and the later ones still run.
        bool handlersGiveModeBack = true;
        for (const MouseRect* r = gauge->mouseTable; r->kind != MouseRectKind::EndOfList; ++r) {
            if (r->handler == nullptr) continue;
            const uint16_t host = static_cast<uint16_t>(start & ~0x0300);
            // Set afresh for each handler, so that a mode left behind by one cannot affect the
            // result of the next.
            setControlWord(host);
            r->handler(nullptr, kMouseLeftSingle);
            handlersGiveModeBack = handlersGiveModeBack && controlWord() == host;
            setControlWord(start);
        }
        check(handlersGiveModeBack,
              std::string(gauge->name) + " mouse handlers under a 24-bit host: host's mode back");
    }
}

// A Direct3D host's 24 bits, and the 64 of an extended-precision one: each dial
// computes at 53 and hands back the host's control word unchanged.
void checkX87Mode(ImportEntry* importTable, ModuleLinkage<4>* linkage) {
    // The test's own mode, put back after every call into the module so that the checks and their
    // text run under it.
    const uint16_t start = controlWord();
    // Plays the host's part by filling the entry that was null at load. It must come before the
    // callbacks, whose variable lookups go to recordingLookup.
    importTable[0].table = &kRecordingServices;
    const struct {
        const char* name;
        uint16_t precision;
    } modes[] = {{"24-bit", 0x0000}, {"64-bit", 0x0300}};
    for (const auto& mode : modes) {
        for (int g = 0; g < 2; ++g) {
            GaugeHeader* gauge = linkage->gauges[g];
            for (const int32_t service : {kServiceConnectToWindow, kServicePreUpdate}) {
                if (g == 0 && service == kServiceConnectToWindow) continue;  // the DMK ignores it
                const uint16_t host = static_cast<uint16_t>((start & ~0x0300) | mode.precision);
                // Cleared for each call, so the set holds only this call's lookups. An empty set
                // fails the check below, so every service tried here must look up at least one
                // variable.
                gPrecisionInside.clear();
                setControlWord(host);
                gauge->callback(gauge, service, 0);
                // Captured before the restore and before any text is built, so that it shows just
                // what the callback left.
                const uint16_t after = controlWord();
                setControlWord(start);
                // The set must be exactly {0x0200}: one lookup made at another precision adds a
                // second member and fails.
                check(gPrecisionInside == std::set<uint16_t>{0x0200} && after == host,
                      std::string(gauge->name) + " service " + std::to_string(service) +
                          " under a " + mode.name + " host: computes at 53 bits, host's mode back");
            }
        }
    }
    // Runs while the recording services are still connected; the entry goes back to null only
    // afterwards.
    checkElementCallbacksAndHandlers(linkage, start);
    importTable[0].table = nullptr;
}

}  // namespace

// The version resource: the release in VERSION, the product and what the file is.
void checkVersion(const char* path) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    check(size > 0, "the file has a version resource");
    // Without a resource there is no buffer to query, so the remaining checks are skipped after
    // the one failure.
    if (size == 0) return;
    std::vector<char> info(size);
    check(GetFileVersionInfoA(path, 0, size, info.data()) != 0, "its version information reads");
    // VerQueryValue points into `info`, so the text is copied out. A missing entry gives an empty
    // string rather than a null pointer, so each check can compare and print it.
    auto text = [&info](const char* name) {
        char* value = nullptr;
        UINT length = 0;
        // The block name is language 0x0409, US English, then code page 0x04B0, which is 1200,
        // Unicode. Strings stored under another pair are not found.
        const std::string key = std::string("\\StringFileInfo\\040904B0\\") + name;
        return VerQueryValueA(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &length) &&
                       value != nullptr
                   ? std::string(value)
                   : std::string();
    };
    check(text("FileVersion") == GAU_VERSION, "file version " + text("FileVersion"));
    check(text("ProductVersion") == GAU_VERSION, "product version " + text("ProductVersion"));
    check(text("ProductName") == "Remote compass system", "product name " + text("ProductName"));
    check(text("FileDescription").find("DMK, DGMK") != std::string::npos,
          "description " + text("FileDescription"));
    // Also points into `info`; hasFixed is tested before any field is read.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    const bool hasFixed =
        VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length) && fixed;
    check(hasFixed && fixed->dwSignature == 0xFEEF04BD && fixed->dwFileType == VFT_DLL,
          "its fixed part marks a DLL");
}

int main(int argc, char** argv) {
    // Exit code 2 means wrong usage, apart from the 1 given when the module does not load.
    if (argc != 4) {
        std::fprintf(stderr, "usage: gau_loader_check MODULE.gau bitmaps.list RESOURCE_DIR\n");
        return 2;
    }
    const HMODULE module = LoadLibraryA(argv[1]);
    check(module != nullptr, std::string("LoadLibrary loads ") + argv[1] +
                                 " (its entry routine accepts the process)");
    if (module == nullptr) return 1;

    ImportEntry* importTable = nullptr;
    ModuleLinkage<4>* linkage = nullptr;
    checkExports(module, importTable, linkage);
    checkBitmaps(module, readBitmapList(argv[2]), argv[3]);
    if (importTable != nullptr && linkage != nullptr) checkX87Mode(importTable, linkage);
    // Works from the path, not the module handle, so it reads the file's resource independently of
    // the loaded image.
    checkVersion(argv[1]);

    // Comes last because importTable, linkage and the gauges all lie in the module's memory.
    check(FreeLibrary(module) != 0, "FreeLibrary unloads the module");
    return checklistSummary();
}
