// Reads the ".gau" as the panel system does, through raw byte offsets of its
// 32-bit records and none of the module's own declarations, then serves it as that
// panel system would: a services table of 344 bytes with lookup_var at 160 and the
// element-list services at 96 to 124, a trap in every other slot. It checks every
// field the gauges fix, installs, updates, draws and clicks them.
// Usage: gau_layout_check MODULE.gau
#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "checklist.h"

namespace {


// Fields at byte offsets of a record.
using Bytes = const uint8_t*;
// Copies the bytes out rather than casting the pointer, since a field may not be aligned for its
// type: the sprite's double at 172 is not on a multiple of 8. Nothing checks the offset, so the
// caller must know that the record reaches that far.
template <typename T>
T at(const void* record, size_t offset) {
    T value;
    std::memcpy(&value, static_cast<Bytes>(record) + offset, sizeof value);
    return value;
}
uint32_t u32(const void* r, size_t o) { return at<uint32_t>(r, o); }
int32_t i32(const void* r, size_t o) { return at<int32_t>(r, o); }
// Holds only where a pointer has 4 bytes, as the records' offsets assume; a 64-bit build would
// read two fields at once.
void* ptr(const void* r, size_t o) { return at<void*>(r, o); }
// The end is exclusive: zero(e, 16, 24) covers bytes 16 to 23, so neighbouring ranges can share a
// bound.
bool zero(const void* r, size_t from, size_t to) {
    for (size_t o = from; o < to; ++o) {
        if (static_cast<Bytes>(r)[o] != 0) return false;
    }
    return true;
}

// The panel system's codes and sizes.
constexpr uint32_t kStaticImage = 0, kNeedle = 1, kString = 2, kIcon = 4, kSprite = 6;
constexpr size_t kHeaderBytes = 252, kServicesBytes = 344;
// A bit of the element flags at offset 48 that changes while the gauge runs. The layout check
// masks it out, and serve() reads it to tell whether the readout is shown.
constexpr uint32_t kHidden = 0x40000000;

// One element as the gauge's tree declares it.
struct ExpectedElement {
    // Selects the case in checkElement(), and with it the fields that follow the first 60 bytes.
    uint32_t kind;
    uint32_t bitmap;
    int32_t x, y;  // position
    int32_t ofsX, ofsY;
    uint32_t flags;
};

// What one gauge header must lead to. The tree is listed root first, each element the only child
// of the one before, which is the order chain() returns.
struct ExpectedGauge {
    const char* name;
    uint32_t widthMm;
    std::vector<ExpectedElement> tree;
    std::vector<std::vector<int32_t>> areas;  // left, top, width, height, cursor, trigger
};

// The two dials differ only in their face bitmap. The order matters beyond the comparison: serve()
// takes the sprite at index 1, the needle at 2 and the string at 4.
const std::vector<ExpectedElement> dial(uint32_t face) {
    return {{kStaticImage, face, 0, 0, 0, 0, 0x3},
            {kSprite, 0x1020, 0, 0, 150, 150, 0x4083},
            {kNeedle, 0x1030, 150, 150, 50, 48, 0x4083},
            {kIcon, 0x1040, 144, 13, 0, 0, 0x4003},
            {kString, 0xFFFFFFFF, 99, 242, 0, 0, 0x6}};
}

// In the order of the headers in Linkage, because main() pairs the two by index. serve() relies on
// the same order: the dials are 0 and 1, the sync key 2 and the lamp 3.
const std::vector<ExpectedGauge>& expectedGauges() {
    static const std::vector<ExpectedGauge> gauges = {
        {"DMK",
         120,
         dial(0x1000),
         {{95, 288, 50, 60, 1, 0x20200000},
          {152, 288, 50, 60, 2, 0x20200000},
          {90, 235, 121, 54, 5, 0x20000000}}},
        {"DGMK",
         120,
         dial(0x1010),
         {{0, 238, 28, 60, 1, 0x20200000},
          {30, 238, 28, 60, 2, 0x20200000},
          {90, 235, 121, 54, 5, 0x20000000}}},
        {"DGMK_SoglKey", 25, {{kStaticImage, 0x1060, 0, 0, 0, 0, 0x3}},
         {{0, 0, 44, 43, 5, 0x20200000}}},
        {"VykKorrLamp",
         25,
         {{kStaticImage, 0x1065, 0, 0, 0, 0, 0x3}, {kIcon, 0x1070, 0, 0, 0, 0, 0x7}},
         {}},
    };
    return gauges;
}

// The element chain of a gauge, root first, each the single child of the one before.
std::vector<const void*> chain(const void* header) {
    std::vector<const void*> out;
    const void* const* list = static_cast<const void* const*>(ptr(header, 8));
    const void* e = list != nullptr ? list[0] : nullptr;
    // The limit of 8 ends the walk if the children form a loop. Such a chain then fails main()'s
    // count, as the longest expected tree has five elements.
    while (e != nullptr && out.size() < 8) {
        out.push_back(e);
        const void* const* children = static_cast<const void* const*>(ptr(e, 40));
        e = children != nullptr ? children[0] : nullptr;
    }
    return out;
}

void checkElement(const std::string& where, const void* e, const ExpectedElement& x,
                  const void* header) {
    // The hidden bit is dropped before the flags are compared: 0x40000006 and 0x6 both match an
    // expected 0x6. The message still prints the flags as they stand in the record.
    check(u32(e, 0) == x.kind && u32(e, 4) == x.bitmap && i32(e, 8) == x.x && i32(e, 12) == x.y &&
              i32(e, 24) == x.ofsX && i32(e, 28) == x.ofsY && (u32(e, 48) & ~kHidden) == x.flags,
          where + ": kind " + std::to_string(u32(e, 0)) + ", bitmap " + hex(u32(e, 4)) + " at (" +
              std::to_string(i32(e, 8)) + ", " + std::to_string(i32(e, 12)) + "), ofs (" +
              std::to_string(i32(e, 24)) + ", " + std::to_string(i32(e, 28)) + "), flags " +
              hex(u32(e, 48)));
    check(ptr(e, 32) == header, where + ": points back to its own gauge header (@32)");
    check(zero(e, 16, 24) && ptr(e, 36) == nullptr && ptr(e, 44) == nullptr && zero(e, 52, 60),
          where + ": host-owned fields, failures and instrumentation flags zero");
    const void* const* children = static_cast<const void* const*>(ptr(e, 40));
    // A null list, an empty list and a list of one child all pass. The order of the tests keeps
    // children[1] from being read when the list is null or already ended.
    check(children == nullptr || children[0] == nullptr || children[1] == nullptr,
          where + ": at most one child (@40, null-terminated)");

    switch (x.kind) {
        case kStaticImage: check(zero(e, 60, 96), where + ": image record zero to 96"); break;
        case kSprite:
            // Three groups of the same shape lie 40 bytes apart, at 60, 100 and 140, each with its
            // callback pointer 28 bytes in: 88, 128 and 168.
            check(u32(e, 60) == 0 && ptr(e, 88) == nullptr && u32(e, 100) == 0 &&
                      ptr(e, 128) == nullptr && u32(e, 140) == 0 && ptr(e, 168) == nullptr,
                  where + ": no source variables or variable callbacks (@60, @100, @140)");
            check(at<double>(e, 172) == 1.0 && at<float>(e, 180) == 1.0f &&
                      at<float>(e, 184) == 1.0f,
                  where + ": rotation scale 1.0 (@172), texture scale 1.0 x 1.0 (@180, @184)");
            // Of the three pointers at 316, 320 and 324 only the last may be set; serve() calls it
            // to read the card's position.
            check(ptr(e, 316) == nullptr && ptr(e, 320) == nullptr && ptr(e, 324) != nullptr &&
                      zero(e, 328, 352),
                  where + ": rotation callback only (@324), record 352 bytes");
            break;
        case kNeedle:
            // This token is one that lookupVar() answers, with a value of 40.
            check(u32(e, 60) == 81 && zero(e, 64, 88) && ptr(e, 88) == nullptr &&
                      zero(e, 92, 104),
                  where + ": source variable token 81 (@60), no variable or value functions");
            check(ptr(e, 112) == nullptr && u32(e, 116) == 0 && i32(e, 120) == 1,
                  where + ": no nonlinearity (@112, @116), 1 in max degrees per tick (@120)");
            // The zero ranges on either side leave out just the 4 bytes of the pointer, 224 to
            // 227.
            check(ptr(e, 224) != nullptr && zero(e, 124, 224) && zero(e, 228, 236),
                  where + ": update callback (@224), record 236 bytes");
            break;
        case kIcon:
            check(u32(e, 60) == 0 && ptr(e, 88) == nullptr && i32(e, 92) == 0 &&
                      at<double>(e, 100) == 1.0 && i32(e, 108) == 0 && i32(e, 112) == 1,
                  where + ": set current icon (@92), scale 1.0 (@100), offset 0 (@108), "
                          "one image (@112)");
            // Bytes 132 to 135 are left out of both ranges: they hold the callback that serve()
            // calls on the lamp's icon.
            check(zero(e, 116, 132) && zero(e, 136, 140), where + ": record 140 bytes");
            break;
        case kString: {
            // The text pointer must still be null here, before serve() stores a buffer of its own
            // in it.
            check(zero(e, 60, 184) && ptr(e, 184) == nullptr && ptr(e, 188) == nullptr,
                  where + ": no source variables; text buffer the host's (@184)");
            check(i32(e, 192) == 105 && i32(e, 196) == 40, where + ": box 105 x 40 (@192)");
            // Each colour has three equal bytes, so the order of red and blue does not show: 0xD2
            // is 210, 0x28 is 40 and 0x5C is 92.
            check(u32(e, 208) == 0x00D2D2D2 && u32(e, 212) == 0x00282828 &&
                      u32(e, 216) == 0x005C5C5C,
                  where + ": colours RGB(210,210,210), (40,40,40), (92,92,92) (@208-216)");
            // One byte longer than the field, so the copy stays terminated even if all 32 bytes
            // are in use. The name has 11 characters, and the rest of the field, from 259 to 279,
            // must be zero.
            char font[33] = {};
            std::memcpy(font, static_cast<Bytes>(e) + 248, 32);
            check(std::strcmp(font, "Courier New") == 0 && zero(e, 248 + 11, 280),
                  where + ": font \"" + font + "\" inline (@248)");
            check(i32(e, 280) == 700 && at<uint8_t>(e, 284) == 1 && u32(e, 288) == 0x25 &&
                      at<uint16_t>(e, 292) == 3 && i32(e, 308) == 0,
                  where + ": weight 700, charset 1, flags 0x25, 3 characters, no font size");
            check(ptr(e, 312) != nullptr && zero(e, 316, 324),
                  where + ": update callback (@312), record 324 bytes");
            break;
        }
        default: break;
    }
}

void checkMouse(const std::string& where, const void* header, const ExpectedGauge& g) {
    // The table is a run of 44-byte entries: the parent, one for each area, an end-parent and an
    // end-of-list.
    Bytes table = static_cast<Bytes>(ptr(header, 80));
    auto entry = [table](size_t i) { return table + 44 * i; };
    // An entry that only gives structure: its kind, a cursor of -1 and zeros everywhere else, so
    // it can carry neither a box nor a handler.
    auto marker = [&](size_t i, uint32_t kind) {
        const Bytes r = entry(i);
        return u32(r, 0) == kind && zero(r, 4, 20) && i32(r, 20) == -1 && zero(r, 24, 44);
    };
    check(table != nullptr && marker(0, 1), where + ": parent entry, box zero, no cursor");
    for (size_t i = 0; i < g.areas.size(); ++i) {
        // Entry 0 is the parent, so area i is found at entry i + 1.
        const Bytes r = entry(1 + i);
        const auto& a = g.areas[i];
        check(u32(r, 0) == 2 && i32(r, 4) == a[0] && i32(r, 8) == a[1] && i32(r, 12) == a[2] &&
                  i32(r, 16) == a[3] && i32(r, 20) == a[4] && u32(r, 24) == 0 &&
                  u32(r, 28) == static_cast<uint32_t>(a[5]) && u32(r, 32) == 0 &&
                  ptr(r, 36) != nullptr && ptr(r, 40) == nullptr,
              where + ": child area " + std::to_string(a[0]) + "," + std::to_string(a[1]) + "," +
                  std::to_string(a[2]) + "," + std::to_string(a[3]) + " cursor " +
                  std::to_string(a[4]) + " trigger " + hex(static_cast<uint32_t>(a[5])));
    }
    // With the DMK's three areas these are entries 4 and 5; the lamp has none, so they follow the
    // parent directly as 1 and 2.
    check(marker(1 + g.areas.size(), 3) && marker(2 + g.areas.size(), 0),
          where + ": end-parent and end-of-list entries");
}

// The panel system's side: a services table laid out as it lays one out.
uint8_t gServices[kServicesBytes];
std::vector<std::string> gTrapped;
// Filled by the list services below, in the order of the calls; serve() clears it before each
// gauge.
std::vector<std::pair<uint32_t, const void*>> gListCalls;  // slot offset, element

// One function for each slot, so that the message can name the offset. It must not return: under
// __stdcall the callee removes the arguments, and a function that declares none would leave the
// caller's stack off balance. Output is flushed first because ExitProcess does not go through
// exit().
template <uint32_t Offset>
void __stdcall trap() {
    std::printf("FAIL the module called the trapped slot at offset %u\n", Offset);
    std::fflush(stdout);
    ExitProcess(3);
}

// Index 0 becomes offset 24 and index 79 offset 340, so the 80 traps fill the table from byte 24
// to its end at 344.
template <uint32_t... Offsets>
void fillTraps(std::integer_sequence<uint32_t, Offsets...>) {
    const void* traps[] = {reinterpret_cast<const void*>(&trap<24 + 4 * Offsets>)...};
    std::memcpy(gServices + 24, traps, sizeof traps);
}

// Reads the token at offset 0 of the module's variable record and writes the answer as a double at
// 12. Tokens not listed get 0. The latitude is worked out in integers, giving 6667833 with the
// fraction dropped. The values never change, so repeated updates see a steady aircraft.
void __stdcall lookupVar(void* var) {
    const uint32_t token = u32(var, 0);
    double value = 0.0;
    if (token == 1) value = 5000;                // tick
    if (token == 71) value = 60 * 10001750 / 90;  // latitude 60 degrees north
    if (token == 81 || token == 86) value = 40;  // headings
    std::memcpy(static_cast<uint8_t*>(var) + 12, &value, sizeof value);
}

// The offset is a template argument because the module passes only the element; each slot needs
// its own function to record which one was called.
template <uint32_t Offset>
void __stdcall listService(void* first) {
    gListCalls.emplace_back(Offset, first);
}
// For the two slots called with a second argument. It is not used, but it must be declared so that
// __stdcall removes 8 bytes from the stack and not 4.
template <uint32_t Offset>
void __stdcall listServiceWith(void* first, uint32_t) {
    gListCalls.emplace_back(Offset, first);
}

// Copies the 4 bytes of a 32-bit pointer.
void setSlot(uint32_t offset, const void* fn) { std::memcpy(gServices + offset, &fn, 4); }

void makeServices() {
    std::memset(gServices, 0, sizeof gServices);
    const uint32_t id = 0x0F;
    std::memcpy(gServices, &id, 4);
    // The traps go in first, over every slot; the real services then replace eight of them. In the
    // other order the traps would overwrite the services.
    fillTraps(std::make_integer_sequence<uint32_t, (kServicesBytes - 24) / 4>{});
    setSlot(96, reinterpret_cast<const void*>(&listService<96>));
    setSlot(100, reinterpret_cast<const void*>(&listServiceWith<100>));
    setSlot(104, reinterpret_cast<const void*>(&listService<104>));
    setSlot(108, reinterpret_cast<const void*>(&listService<108>));
    setSlot(112, reinterpret_cast<const void*>(&listServiceWith<112>));
    setSlot(116, reinterpret_cast<const void*>(&listService<116>));
    setSlot(124, reinterpret_cast<const void*>(&listService<124>));
    setSlot(160, reinterpret_cast<const void*>(&lookupVar));
}

using GaugeCallback = void(__stdcall*)(void*, int32_t, uint32_t);
using ElementCallback = double(__stdcall*)(void*);
using MouseHandler = int32_t(__stdcall*)(void*, uint32_t);
using Routine = void(__stdcall*)();
using RoutineWith = void(__stdcall*)(uint32_t);

// Drives the four gauges: connect, updates, element callbacks, clicks, routines.
void serve(void* importTable, const std::vector<void*>& headers) {
    makeServices();
    void* table = gServices;
    // Fills the null pointer that main() found at offset 4 of ImportTable. It has to be there
    // before the first callback, as this is how the module reaches its services.
    std::memcpy(static_cast<uint8_t*>(importTable) + 4, &table, 4);

    // Room for the three characters checked at offset 292 and a terminator, one buffer for each
    // dial.
    char texts[2][4] = {};
    std::vector<const void*> dmk = chain(headers[0]), dgmk = chain(headers[1]);
    char* dmkText = texts[0];
    char* dgmkText = texts[1];
    // Plays the host's part for the string element, whose text pointer starts as null. The buffers
    // live on this function's stack, so the text callbacks may only run while it does.
    std::memcpy(static_cast<uint8_t*>(const_cast<void*>(dmk[4])) + 184, &dmkText, 4);
    std::memcpy(static_cast<uint8_t*>(const_cast<void*>(dgmk[4])) + 184, &dgmkText, 4);

    auto callback = [](void* header) { return at<GaugeCallback>(header, 84); };
    // Calls the callback stored at the given offset of the element, which differs by kind: 324 for
    // a sprite, 224 for a needle, 132 for an icon and 312 for a string.
    auto value = [](const void* e, size_t offset) {
        return at<ElementCallback>(e, offset)(const_cast<void*>(e));
    };
    auto update = [&] {
        for (void* h : headers) callback(h)(h, 6, 0);
    };

    callback(headers[1])(headers[1], 14, 0);  // the DGMK connected to its window
    for (int n = 0; n < 20; ++n) update();
    const double card = value(dmk[1], 324), needle = value(dmk[2], 224);
    const double lamp = value(chain(headers[3])[1], 132);
    // Called for its effect, not its result: it writes the readout into texts[0], which is
    // compared next.
    value(dmk[4], 312);
    check(card == 0.0 && std::isfinite(needle) && (lamp == 0.0 || lamp == -1.0) &&
              std::strcmp(texts[0], "  0") == 0,
          "updates: card 0, needle " + std::to_string(needle) + ", lamp image " +
              std::to_string(lamp) + ", readout \"" + texts[0] + "\"");
    check((u32(dmk[4], 48) & kHidden) != 0, "the DMK's readout hidden with no click (@48)");

    // A press on the DMK's course-up half, then its readout area.
    Bytes mouse = static_cast<Bytes>(ptr(headers[0], 80));
    // Inside the DMK's first area, which spans 95 to 144 across and 288 to 347 down.
    int32_t point[2] = {100, 300};
    // Adding 44 steps over the parent entry to the first area, whose handler is at 36.
    const int32_t up = at<MouseHandler>(mouse + 44, 36)(point, 0x20000000);
    update();
    check(up == 1 && value(dmk[1], 324) == 1.0 && (u32(dmk[4], 48) & kHidden) == 0,
          "a click on course +1 takes (returns 1): card 1, readout shown");
    // The text is only as new as the last call of this callback, so it runs again after the click
    // before the buffer is read.
    value(dmk[4], 312);
    check(std::strcmp(texts[0], "  1") == 0, std::string("readout \"") + texts[0] + "\"");
    // The same point serves although it lies outside the key's 44 x 43 box: the handler is called
    // directly, with no hit test in between.
    const int32_t key = at<MouseHandler>(static_cast<Bytes>(ptr(headers[2], 80)) + 44, 36)(
        point, 0x20000000);
    update();
    check(key == 1 && std::isfinite(value(dgmk[2], 224)), "the sync key takes a press");

    // Each header's routines reach the element-list services with its own tree.
    for (void* h : headers) {
        gListCalls.clear();
        // The routines at 16 and 28 take an argument, like the services at 100 and 112 that they
        // reach. The calls follow the header's order, which is also the order of the slots
        // expected below.
        at<Routine>(h, 12)();
        at<RoutineWith>(h, 16)(0);
        at<Routine>(h, 20)();
        at<Routine>(h, 24)();
        at<RoutineWith>(h, 28)(0);
        at<Routine>(h, 32)();
        at<Routine>(h, 36)();
        const void* first = chain(h)[0];
        bool ok = gListCalls.size() == 7;
        const uint32_t slots[] = {96, 100, 104, 108, 112, 116, 124};
        // The loop stops at the first mismatch, and a wrong number of calls keeps it from
        // starting, so the list is not indexed past its end. Offset 120 is not among the slots: it
        // is still a trap.
        for (size_t i = 0; ok && i < 7; ++i) {
            ok = gListCalls[i].first == slots[i] && gListCalls[i].second == first;
        }
        check(ok, std::string(static_cast<const char*>(ptr(h, 4))) +
                      ": query, install, initialize, update, generate, draw, kill reach "
                      "services 96-116 and 124 with its own first element");
    }
    // Puts back the null that was there at loading, so the module is not left with a pointer to
    // this program's table when it is unloaded.
    std::memset(static_cast<uint8_t*>(importTable) + 4, 0, 4);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gau_layout_check MODULE.gau\n");
        return 2;
    }
    // Loading also resolves the module's own imports, so a missing dependency shows up here as a
    // null handle.
    const HMODULE module = LoadLibraryA(argv[1]);
    check(module != nullptr, std::string("LoadLibrary loads ") + argv[1]);
    if (module == nullptr) return 1;
    // These exports are data, not functions: the address returned is that of the record itself.
    void* importTable = reinterpret_cast<void*>(GetProcAddress(module, "ImportTable"));
    void* linkage = reinterpret_cast<void*>(GetProcAddress(module, "Linkage"));
    check(importTable != nullptr && linkage != nullptr, "ImportTable and Linkage exported");
    if (importTable == nullptr || linkage == nullptr) return 1;

    check(u32(importTable, 0) == 0x0F && zero(importTable, 4, 16),
          "ImportTable: (0x0F, null), (0, null)");
    check(u32(linkage, 0) == 0x13 && ptr(linkage, 4) != nullptr &&
              ptr(linkage, 8) == ptr(linkage, 4) && u32(linkage, 12) == 0 &&
              u32(linkage, 16) == 0 && u32(linkage, 20) == 0x0900,
          "Linkage: id 0x13, one init/deinit routine, 0, 0, version 0x0900");

    std::vector<void*> headers;
    // Reads one slot more than there are gauges, to see that the list ends in null; that entry is
    // dropped before the headers are used.
    for (size_t i = 0; i < 5; ++i) headers.push_back(ptr(linkage, 24 + 4 * i));
    check(headers[4] == nullptr, "Linkage: four gauge headers, then null (@40)");
    headers.resize(4);

    const auto& expected = expectedGauges();
    for (size_t g = 0; g < 4; ++g) {
        const void* h = headers[g];
        const ExpectedGauge& x = expected[g];
        if (h == nullptr) {
            check(false, std::string(x.name) + ": header present");
            continue;
        }
        const std::string name = static_cast<const char*>(ptr(h, 4));
        check(u32(h, 0) == 800 && name == x.name && u32(h, 44) == x.widthMm,
              name + ": version 800, name, width " + std::to_string(u32(h, 44)) + " mm (@44)");
        bool routines = true;
        // Offsets 12 to 36 in steps of 4 are the seven routine pointers that serve() calls later.
        for (size_t o = 12; o <= 36; o += 4) routines = routines && ptr(h, o) != nullptr;
        const void* const* list = static_cast<const void* const*>(ptr(h, 8));
        check(list != nullptr && list[0] != nullptr && list[1] == nullptr && routines &&
                  ptr(h, 84) != nullptr,
              name + ": one-entry element list (@8), seven routines, gauge callback (@84)");
        // The ranges go around the fields that are set: the width at 44, the mouse table at 80 and
        // the gauge callback at 84.
        check(zero(h, 40, 44) && zero(h, 48, 80) && zero(h, 88, kHeaderBytes) && ptr(h, 80) != nullptr,
              name + ": every other field zero through byte " + std::to_string(kHeaderBytes));

        const std::vector<const void*> elements = chain(h);
        check(elements.size() == x.tree.size(),
              name + ": " + std::to_string(elements.size()) + " elements in its chain");
        // Goes only as far as both lists do; a missing or extra element is reported by the count
        // above.
        for (size_t i = 0; i < elements.size() && i < x.tree.size(); ++i) {
            checkElement(name + " depth " + std::to_string(i), elements[i], x.tree[i], h);
        }
        checkMouse(name, h, x);
    }

    // Comes after the layout checks because it writes into the records: the text pointers would no
    // longer be null, and updates may change the flags.
    serve(importTable, headers);
    // The headers and elements belong to the module, so none of them may be read after this.
    check(FreeLibrary(module) != 0, "FreeLibrary unloads the module");
    return checklistSummary();
}
