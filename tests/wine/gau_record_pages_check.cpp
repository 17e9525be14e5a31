// Loads a ".gau" through the Windows loader and asks it, page by page, where every
// record the panel system receives lies: the import table, the linkage, each gauge
// header, element list, element record, child list and mouse table reachable from
// `Linkage`. Each must lie in the module's own image, in pages it may write, as
// the platform's tables are. The gauges' names, text the panel system only reads,
// must not: so the check tells the two kinds of page apart.
// Usage: gau_record_pages_check MODULE.gau
#include <windows.h>

#include <cstdio>
#include <string>

#include "panels/gauge_records.h"
#include "tests/wine/checklist.h"

namespace {

// Bounds on what a module's tables may hold, so that a broken list cannot keep the
// walk going: far more than any module has.
constexpr int kMaxGauges = 64;
constexpr int kMaxElements = 256;
constexpr int kMaxListEntries = 64;
constexpr int kMaxMouseEntries = 256;

HMODULE gModule = nullptr;
int gRecords = 0;

// The protection of the page holding `address`, or 0 if it is not a committed page
// of the module's image.
DWORD protectionAt(const void* address) {
    MEMORY_BASIC_INFORMATION info{};
    if (VirtualQuery(address, &info, sizeof info) != sizeof info) return 0;
    if (info.State != MEM_COMMIT || info.Type != MEM_IMAGE || info.AllocationBase != gModule)
        return 0;
    return info.Protect & 0xFF;  // without the guard and caching modifiers
}

bool writable(DWORD protection) {
    return protection == PAGE_READWRITE || protection == PAGE_WRITECOPY ||
           protection == PAGE_EXECUTE_READWRITE || protection == PAGE_EXECUTE_WRITECOPY;
}

// A record of `bytes` bytes at `record`: its first and last byte in writable pages
// of the image (a record is smaller than a page, so it spans at most these two).
void checkRecord(const std::string& what, const void* record, size_t bytes) {
    ++gRecords;
    if (record == nullptr) {
        check(false, what + ": present");
        return;
    }
    const DWORD first = protectionAt(record);
    const DWORD last = protectionAt(static_cast<const char*>(record) + bytes - 1);
    check(writable(first) && writable(last),
          what + ": in writable pages of the module (protection " + hex(first, 2) + ", " +
              hex(last, 2) + ")");
}

// A null-terminated list of pointers; returns its length without the null.
template <typename T>
int checkList(const std::string& what, T* const* list) {
    int count = 0;
    while (count < kMaxListEntries && list != nullptr && list[count] != nullptr) ++count;
    check(count < kMaxListEntries, what + ": ends with a null entry");
    checkRecord(what, list, (static_cast<size_t>(count) + 1) * sizeof(T*));
    return count;
}

size_t elementBytes(ElementKind kind) {
    switch (kind) {
        case ElementKind::StaticImage: return sizeof(StaticImageElement);
        case ElementKind::Needle: return sizeof(NeedleElement);
        case ElementKind::String: return sizeof(StringElement);
        case ElementKind::Icon: return sizeof(IconElement);
        case ElementKind::Sprite: return sizeof(SpriteElement);
        default: return sizeof(ElementHeader);
    }
}

// An element, its child list and, below them, every element of its subtree.
void checkTree(const std::string& where, ElementHeader* element, int& budget) {
    if (--budget < 0) {
        check(false,
              where + ": the tree ends within " + std::to_string(kMaxElements) + " elements");
        return;
    }
    checkRecord(where, element, elementBytes(element->kind));
    if (element->children == nullptr) return;
    const int count = checkList(where + " child list", element->children);
    for (int i = 0; i < count; ++i) {
        checkTree(where + "/" + std::to_string(i), element->children[i], budget);
    }
}

void checkMouseTable(const std::string& what, const MouseRect* table) {
    int count = 0;
    while (count < kMaxMouseEntries && table[count].kind != MouseRectKind::EndOfList) ++count;
    check(count < kMaxMouseEntries, what + ": ends with an end-of-list entry");
    checkRecord(what, table, (static_cast<size_t>(count) + 1) * sizeof(MouseRect));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gau_record_pages_check MODULE.gau\n");
        return 2;
    }
    gModule = LoadLibraryA(argv[1]);
    check(gModule != nullptr, std::string("LoadLibrary loads ") + argv[1]);
    if (gModule == nullptr) return checklistSummary();
    const auto* importTable = reinterpret_cast<const ImportEntry*>(
        reinterpret_cast<void*>(GetProcAddress(gModule, "ImportTable")));
    const auto* linkage = reinterpret_cast<const ModuleHead*>(
        reinterpret_cast<void*>(GetProcAddress(gModule, "Linkage")));
    check(importTable != nullptr && linkage != nullptr, "ImportTable and Linkage are exported");
    if (importTable == nullptr || linkage == nullptr) return checklistSummary();

    checkRecord("ImportTable", importTable, 2 * sizeof(ImportEntry));
    GaugeHeader* const* gauges = linkageGauges(linkage);
    int gaugeCount = 0;
    while (gaugeCount < kMaxGauges && gauges[gaugeCount] != nullptr) ++gaugeCount;
    check(gaugeCount > 0 && gaugeCount < kMaxGauges,
          "Linkage lists " + std::to_string(gaugeCount) + " gauges, then null");
    checkRecord("Linkage", linkage,
                sizeof(ModuleHead) + (static_cast<size_t>(gaugeCount) + 1) * sizeof(GaugeHeader*));

    for (int g = 0; g < gaugeCount; ++g) {
        GaugeHeader* gauge = gauges[g];
        const std::string name =
            gauge->name != nullptr ? gauge->name : "gauge " + std::to_string(g);
        checkRecord(name + " header", gauge, sizeof(GaugeHeader));
        check(gauge->name != nullptr && protectionAt(gauge->name) == PAGE_READONLY,
              name + " name text: in a read-only page (" + hex(protectionAt(gauge->name), 2) +
                  "), which the check tells from a writable one");
        if (gauge->elementList == nullptr) {
            check(false, name + " element list: present");
        } else {
            const int roots = checkList(name + " element list", gauge->elementList);
            int budget = kMaxElements;
            for (int i = 0; i < roots; ++i) {
                checkTree(name + " element " + std::to_string(i), gauge->elementList[i], budget);
            }
        }
        if (gauge->mouseTable == nullptr) {
            check(false, name + " mouse table: present");
        } else {
            checkMouseTable(name + " mouse table", gauge->mouseTable);
        }
    }
    check(gRecords > 0, std::to_string(gRecords) + " records checked");
    FreeLibrary(gModule);
    return checklistSummary();
}
