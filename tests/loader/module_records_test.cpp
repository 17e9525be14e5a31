// The records a host follows, laid out in the test's own memory and handed over as a
// module linked into the program whose image is exactly that memory and the test's
// code: each way a record can lead the host astray is refused with what and where,
// and each bound holds up to its limit.
#include "host/loader/module_records.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/loader/gauge_module.h"
#include "host/panel/panel.h"

namespace {

// Besides feeding the gauges the value 1.0, its address is what Module uses to find the test
// program's own image and, through it, the runnable ranges.
double GAUGE_CALL elementCallback(ElementHeader*) { return 1.0; }
int32_t GAUGE_CALL mouseHandler(const PixelPoint*, uint32_t) { return 1; }
void GAUGE_CALL gaugeCallback(GaugeHeader*, int32_t, uint32_t) {}

// A tree one level too deep takes chain[0] to chain[kMaxTreeDepth], which leaves one element spare
// at the end.
constexpr int kChain = kMaxTreeDepth + 2;
// Two more than the limit, so a completely filled list has no null within the entries a host may
// look at, while one filled exactly to the limit still has its null.
constexpr int kLong = kMaxListEntries + 2;
// The branching tree puts its first list in entries 0 to 63 with a null at 64, and its second in
// 65 to 128 with a null at 129, so entry 129 must exist.
static_assert(kLong > 129, "room for two lists of 64");

// A small module: two gauges, one with a face carrying a needle, a readout, a card
// and a lamp, the other a bare face; then room for long lists, a deep chain and
// many gauges. The linkage comes last, so an image can end right after it.
struct Records {
    // Must stay the first member: one case starts the image at dialName, the next member, to leave
    // the import table outside while the other records remain inside.
    ImportEntry imports[2] = {{.id = kPanelsModuleId}, {}};
    char dialName[8] = "Dial";
    char keyName[8] = "Key";
    // Zero-filled, with room for a name one character over the limit and its terminator: 256
    // characters and the null at index 256.
    char longName[kMaxGaugeNameBytes + 2] = {};
    StaticImageElement face{};
    NeedleElement needle{};
    StringElement readout{};
    SpriteElement card{};
    IconElement lamp{};
    StaticImageElement bare{};
    StaticImageElement chain[kChain]{};
    // The second slot of each pair stays null and ends that one-child list.
    ElementHeader* chainChildren[kChain][2]{};
    // Four children and the null that ends them; the "child outside" case overwrites that null
    // with a bad pointer.
    ElementHeader* faceChildren[5]{};
    ElementHeader* dialElements[2]{};
    ElementHeader* keyElements[2]{};
    ElementHeader* longList[kLong]{};
    MouseRect dialMouse[4]{};
    MouseRect longMouse[kMaxMouseRects + 2]{};
    GaugeHeader dial{};
    GaugeHeader key{};
    // Two slots beyond the limit, so even a list of 257 gauges still ends in a null and is refused
    // for its length, not for running out of the image.
    ModuleLinkage<kMaxModuleGauges + 2> linkage{};

    // The records point at one another by address, so a Records must not be copied or moved once
    // built; Module keeps it on the heap for that reason.
    Records() {
        face.header = {.kind = ElementKind::StaticImage, .bitmapId = kNoBitmap,
                       .children = faceChildren};
        needle.header = {.kind = ElementKind::Needle, .bitmapId = kNoBitmap};
        needle.callback = elementCallback;
        readout.header = {.kind = ElementKind::String, .bitmapId = kNoBitmap};
        readout.callback = elementCallback;
        readout.maxChars = 3;
        card.header = {.kind = ElementKind::Sprite, .bitmapId = kNoBitmap};
        card.rotationCallback = elementCallback;
        lamp.header = {.kind = ElementKind::Icon, .bitmapId = kNoBitmap};
        lamp.callback = elementCallback;
        bare.header = {.kind = ElementKind::StaticImage, .bitmapId = kNoBitmap};
        // This order gives the child numbers in the expected messages: needle 0, readout 1, card
        // 2, lamp 3. Reordering them breaks those messages.
        ElementHeader* children[] = {&needle.header, &readout.header, &card.header, &lamp.header};
        std::copy(std::begin(children), std::end(children), faceChildren);
        dialElements[0] = &face.header;
        keyElements[0] = &bare.header;
        for (int i = 0; i < kChain; ++i) {
            chain[i].header = {.kind = ElementKind::StaticImage, .bitmapId = kNoBitmap};
        }
        dialMouse[0] = {.kind = MouseRectKind::Parent};
        // With no offset given, the 10 by 10 area takes a left click at (5, 5), the point the
        // tests press.
        dialMouse[1] = {.kind = MouseRectKind::Child, .width = 10, .height = 10,
                        .trigger = kMouseLeftSingle, .handler = mouseHandler};
        dialMouse[2] = {.kind = MouseRectKind::EndParent};
        dialMouse[3] = {.kind = MouseRectKind::EndOfList};
        dial = {.version = kGaugeHeaderVersion, .name = dialName, .elementList = dialElements,
                .mouseTable = dialMouse, .callback = gaugeCallback};
        // The key's mouse table starts at the dial's end marker, so it is a valid table with no
        // areas. Changing dialMouse[3] would therefore affect both gauges.
        key = {.version = kGaugeHeaderVersion, .name = keyName, .elementList = keyElements,
               .mouseTable = dialMouse + 3, .callback = gaugeCallback};
        linkage.head = {.id = 0x7E, .version = kModuleLinkVersion};
        // The slots after these two stay null, which ends the gauge list.
        linkage.gauges[0] = &dial;
        linkage.gauges[1] = &key;
    }

    // A chain of `levels` elements below the bare face, each the only child of the last.
    void chainBelowKey(int levels) {
        // For levels = 3 the result is bare, chain[0], chain[1], chain[2], where chainChildren[i]
        // is the list that holds chain[i] and belongs to the element above it. `levels` must not
        // exceed kChain.
        ElementHeader* parent = &bare.header;
        for (int i = 0; i < levels; ++i) {
            chainChildren[i][0] = &chain[i].header;
            // The cast relies on the header being the first member of StaticImageElement, which
            // holds for the bare face and the chain, the elements used as parents here.
            reinterpret_cast<StaticImageElement*>(parent)->header.children = chainChildren[i];
            parent = &chain[i].header;
        }
    }
};

// Pairs a sound set of records with the memory map the host is told about. A test spoils the
// records, the ranges or both, then calls load(); the checks see the ranges as they stand at that
// call.
struct Module {
    std::unique_ptr<Records> r = std::make_unique<Records>();
    // The records writable, the test's code runnable and nothing else.
    std::vector<ImageRange> ranges;

    // The records' range must stay at index 0, since endImageAt, carve and several cases edit
    // ranges[0] directly.
    Module() {
        const auto begin = reinterpret_cast<uintptr_t>(r.get());
        ranges.push_back({begin, begin + sizeof(Records), kImageRead | kImageWrite});
        const ModuleImage program = loadedImageHolding(reinterpret_cast<const void*>(elementCallback));
        for (const ImageRange& code : program.ranges()) {
            // Only runnable ranges are taken over, so the test's callbacks count as module code
            // while the program's other data stays outside the image.
            if (code.access & kImageExecute) ranges.push_back(code);
        }
    }
    uintptr_t at(const void* p) const { return reinterpret_cast<uintptr_t>(p); }
    // The records' range ends at `p`.
    void endImageAt(const void* p) { ranges[0].end = at(p); }
    // `bytes` bytes from `p` allow only `access`: none, a hole in the image.
    void carve(const void* p, uintptr_t bytes, unsigned access = 0) {
        // Copied first because the next statement shortens ranges[0], and the tail still needs the
        // old end and access. The result is three pieces: the part before `p` in ranges[0], the
        // carved bytes, and the tail. The last two are appended after the code ranges, so the list
        // is not in address order.
        const ImageRange whole = ranges[0];
        ranges[0].end = at(p);
        ranges.push_back({at(p), at(p) + bytes, access});
        ranges.push_back({at(p) + bytes, whole.end, whole.access});
    }

    // Builds a new GaugeModule on each call, so a test can load, change a record and load again.
    // The module refers to the records in place, so this Module must outlive it.
    GaugeModule load() const {
        return GaugeModule::linkedIn("in-memory", r->imports, &r->linkage.head, {},
                                     ModuleImage(ranges));
    }
};

// Turns the outcome into one string, so acceptance and refusal are both checked by a plain
// comparison and a wrong outcome shows its message. An exception of another type passes through
// and fails the test.
std::string refusal(const Module& m) {
    try {
        (void)m.load();
    } catch (const ModuleError& e) {
        return e.what();
    }
    return "accepted";
}

// Address 16 is not null, so it is not taken for "none", and it is a multiple of 16, so the
// refusal is for lying outside the image and not for misalignment. It is never meant to be
// followed.
const auto kOutside = reinterpret_cast<void*>(uintptr_t{16});
template <typename T>
T* outside() {
    return static_cast<T*>(kOutside);
}

// The same record one byte on.
template <typename T>
T* shifted(T* p) {
    // The new address still lies inside the records, which leaves misalignment as the fault to be
    // found.
    return reinterpret_cast<T*>(reinterpret_cast<char*>(p) + 1);
}

TEST(ModuleRecords, ASoundModuleIsAcceptedAndDriven) {
    // Declared before the module and the panel, so the records are destroyed after the objects
    // that point into them.
    const Module m;
    GaugeModule module = m.load();
    ASSERT_EQ(module.gaugeCount(), 2);
    EXPECT_EQ(module.gaugeNames(), "Dial Key");
    Panel panel(module);
    panel.update();
    // The 1.0 is elementCallback's return value, which shows that update() reached a child of the
    // face and not just the root.
    EXPECT_EQ(panel.elementValue(&m.r->needle.header), 1.0);
    EXPECT_TRUE(panel.click(module.gauge(0), 5, 5));
}

// A null gauge callback, mouse table or element callback is the platform's "none".
TEST(ModuleRecords, WhatThePlatformTakesAsNoneIsAcceptedAndDrivenAsNone) {
    // The const covers the pointer and the ranges; the records behind the unique_ptr can still be
    // changed.
    const Module m;
    m.r->key.callback = nullptr;
    m.r->dial.callback = nullptr;
    m.r->dial.mouseTable = nullptr;
    m.r->needle.callback = nullptr;
    m.r->readout.callback = nullptr;
    m.r->card.rotationCallback = nullptr;
    m.r->lamp.callback = nullptr;
    GaugeModule module = m.load();
    Panel panel(module);
    panel.attachWindow();
    // A host that called one of these null callbacks without checking would crash here.
    panel.update();
    EXPECT_FALSE(panel.click(module.gauge(0), 5, 5)) << "no areas";
    // With no mouse table there is no area to search, so no point is found for the cursor.
    EXPECT_EQ(clickPointWithCursor(module.gauge(0), kCursorHand), std::nullopt);
    EXPECT_EQ(panel.elementValue(&m.r->needle.header), 0.0) << "its variable, read as 0";
}

TEST(ModuleRecords, EachWayARecordLeadsAstrayIsRefusedSayingWhatAndWhere) {
    struct Case {
        const char* what;
        std::function<void(Module&)> spoil;
        std::string message;
    };
    // Each entry spoils a sound module and gives the exact message expected, less the "in-memory:
    // " prefix. Positions read as a path from the root: "element list entry 0, child 1" is the
    // second child of the first root element.
    const std::vector<Case> cases = {
        {"import table elsewhere", [](Module& m) { m.ranges[0].begin = m.at(&m.r->dialName); },
         "ImportTable lies outside the module's image"},
        {"import table read-only", [](Module& m) { m.ranges[0].access = kImageRead; },
         "ImportTable is in read-only memory, where the host cannot write its services table"},
        {"import table for another module", [](Module& m) { m.r->imports[0].id = 0x13; },
         "ImportTable: entry 0 is for module 0x13, not the panels module (0x0F)"},
        {"linkage cut by the image's end",
         [](Module& m) { m.endImageAt(&m.r->linkage.gauges[1]); },
         "Linkage: its gauge list runs out of the module's image at entry 1, before its end"},
        {"gauge outside", [](Module& m) { m.r->linkage.gauges[1] = outside<GaugeHeader>(); },
         "Linkage: gauge list entry 1 points outside the module's image"},
        {"no name", [](Module& m) { m.r->key.name = nullptr; }, "gauge 1: it has no name"},
        {"name without its end",
         [](Module& m) {
             m.r->key.name = m.r->longName;
             std::fill(std::begin(m.r->longName), std::end(m.r->longName), 'x');
             // The name can be read for 10 characters and then meets the one-byte hole, so it is
             // refused for leaving the image well before its length matters.
             m.carve(m.r->longName + 10, 1);
         },
         "gauge 1: its name does not end inside the module's image"},
        {"name too long",
         [](Module& m) {
             m.r->key.name = m.r->longName;
             // Writes 256 characters and leaves the null at index 256, so the name does end inside
             // the image and only its length is at fault.
             std::fill_n(m.r->longName, kMaxGaugeNameBytes + 1, 'x');
         },
         "gauge 1: its name is longer than 255 characters"},
        {"empty name", [](Module& m) { m.r->keyName[0] = '\0'; }, "gauge 1: its name is empty"},
        {"name with a control character",
         [](Module& m) { m.r->keyName[1] = '\x1b'; },
         "gauge 1: its name holds byte 0x1B, which is not printable text"},
        {"gauge callback in data",
         [](Module& m) {
             // longName can be read and written but not run, so this shows that a callback must
             // lie in executable memory, not merely somewhere in the image.
             m.r->key.callback = reinterpret_cast<GaugeCallback>(static_cast<void*>(m.r->longName));
         },
         "gauge 1 (Key): its gauge callback points outside the module's code"},
        {"no element list", [](Module& m) { m.r->key.elementList = nullptr; },
         "gauge 1 (Key): it has no element list"},
        {"element list outside", [](Module& m) { m.r->key.elementList = outside<ElementHeader*>(); },
         "gauge 1 (Key): its element list points outside the module's image"},
        {"empty element list", [](Module& m) { m.r->keyElements[0] = nullptr; },
         "gauge 1 (Key): its element list is empty"},
        {"element list without end",
         [](Module& m) {
             m.r->key.elementList = m.r->longList;
             // The same valid element fills all 258 entries. Repeats are allowed, as the test of
             // limits shows, so the missing null is what gets refused.
             std::fill(std::begin(m.r->longList), std::end(m.r->longList), &m.r->bare.header);
         },
         "gauge 1 (Key): its element list does not end within 256 entries"},
        {"root outside", [](Module& m) { m.r->keyElements[0] = outside<ElementHeader>(); },
         "gauge 1 (Key): element list entry 0 points outside the module's image"},
        {"second root outside", [](Module& m) { m.r->keyElements[1] = outside<ElementHeader>(); },
         "gauge 1 (Key): element list entry 1 points outside the module's image"},
        {"misaligned gauge",
         [](Module& m) { m.r->linkage.gauges[1] = shifted(&m.r->key); },
         "Linkage: gauge list entry 1 points to a misaligned gauge header"},
        {"misaligned element list",
         [](Module& m) { m.r->key.elementList = shifted(m.r->longList); },
         "gauge 1 (Key): its element list is misaligned"},
        {"misaligned child",
         [](Module& m) { m.r->faceChildren[1] = shifted(&m.r->readout.header); },
         "gauge 0 (Dial): element list entry 0, child 1 points to a misaligned element"},
        {"misaligned mouse table",
         [](Module& m) { m.r->dial.mouseTable = shifted(m.r->dialMouse); },
         "gauge 0 (Dial): its mouse table is misaligned"},
        {"unknown kind", [](Module& m) { m.r->lamp.header.kind = static_cast<ElementKind>(7); },
         "gauge 0 (Dial): element list entry 0, child 3: kind 7 is not one of the platform's "
         "element kinds (0 to 6)"},
        {"needle record cut by the image's end",
         [](Module& m) { m.carve(&m.r->needle.callback, 1); },
         "gauge 0 (Dial): element list entry 0, child 0: its needle record reaches outside the "
         "module's image"},
        {"a header that claims to be a sprite",
         [](Module& m) {
             // The element has only a static image's room but calls itself a sprite. The hole
             // starts right after it, so its header is inside the image while the larger sprite
             // record is not. The check must therefore use the size that goes with the kind.
             m.r->keyElements[0] = &m.r->chain[kChain - 1].header;
             m.r->chain[kChain - 1].header.kind = ElementKind::Sprite;
             m.carve(&m.r->chain[kChain - 1] + 1, 1);
         },
         "gauge 1 (Key): element list entry 0: its sprite record reaches outside the module's "
         "image"},
        {"string read-only",
         [](Module& m) { m.carve(&m.r->readout, sizeof(StringElement), kImageRead); },
         "gauge 0 (Dial): element list entry 0, child 1: its string record is in read-only "
         "memory, where the host cannot write its text buffer"},
        {"needle callback in data",
         [](Module& m) {
             m.r->needle.callback = reinterpret_cast<ElementCallback>(static_cast<void*>(m.r->longName));
         },
         "gauge 0 (Dial): element list entry 0, child 0: its callback points outside the "
         "module's code"},
        {"sprite callback outside",
         [](Module& m) { m.r->card.rotationCallback = reinterpret_cast<ElementCallback>(kOutside); },
         "gauge 0 (Dial): element list entry 0, child 2: its rotation callback points outside "
         "the module's code"},
        {"child list outside",
         [](Module& m) { m.r->needle.header.children = outside<ElementHeader*>(); },
         "gauge 0 (Dial): element list entry 0, child 0: its child list points outside the "
         "module's image"},
        {"child outside", [](Module& m) { m.r->faceChildren[4] = outside<ElementHeader>(); },
         "gauge 0 (Dial): element list entry 0, child 4 points outside the module's image"},
        {"child list without end",
         [](Module& m) {
             m.r->bare.header.children = m.r->longList;
             std::fill(std::begin(m.r->longList), std::end(m.r->longList), &m.r->chain[0].header);
         },
         "gauge 1 (Key): element list entry 0: its child list does not end within 256 entries"},
        {"an element its own child",
         [](Module& m) {
             // The bare face becomes the sole entry of its own child list, the shortest possible
             // loop.
             m.r->chainChildren[0][0] = &m.r->bare.header;
             m.r->bare.header.children = m.r->chainChildren[0];
         },
         "gauge 1 (Key): element list entry 0, child 0 leads back to element list entry 0: its "
         "child lists loop"},
        {"a grandchild leading back to its grandparent",
         [](Module& m) {
             m.r->chainBelowKey(3);
             // chainChildren[2] is the child list of chain[1], so the path runs bare, chain[0],
             // chain[1] and back to chain[0]. The message names both the place where the loop
             // closes and the first place the element was met.
             m.r->chainChildren[2][0] = &m.r->chain[0].header;
         },
         "gauge 1 (Key): element list entry 0, child 0, child 0, child 0 leads back to element "
         "list entry 0, child 0: its child lists loop"},
        {"tree too deep", [](Module& m) { m.r->chainBelowKey(kMaxTreeDepth + 1); },
         "gauge 1 (Key): element list entry 0" + [] {
             std::string where;
             // Adds ", child 0" kMaxTreeDepth + 1 times, which is 33: one step for each level down
             // to the first element beyond the limit.
             for (int i = 0; i <= kMaxTreeDepth; ++i) where += ", child 0";
             return where;
         }() + ": its element tree is deeper than 32 levels"},
        {"a tree that branches into too many elements",
         [](Module& m) {
             // 64 children, each with the same 64 children: 4161 elements.
             std::fill_n(m.r->longList, 64, &m.r->chain[0].header);
             // Starts at entry 65 so that the null at 64 still ends the first list.
             std::fill_n(m.r->longList + 65, 64, &m.r->chain[1].header);
             m.r->bare.header.children = m.r->longList;
             // Three distinct elements make up the tree, yet it counts as 1 + 64 + 64 * 64 = 4161,
             // because an element is counted each time it is reached. Nothing loops and the depth
             // is small, so only the total can stop a walk that multiplies like this.
             m.r->chain[0].header.children = m.r->longList + 65;
         },
         "gauge 1 (Key): its element trees hold more than 4096 elements"},
        {"mouse table outside", [](Module& m) { m.r->key.mouseTable = outside<MouseRect>(); },
         "gauge 1 (Key): its mouse table points outside the module's image"},
        {"mouse table cut by the image's end",
         [](Module& m) {
             m.r->key.mouseTable = m.r->longMouse;
             // Entry 0 must not be an end marker, or reading would stop there and never come to
             // the hole at entry 1.
             m.r->longMouse[0].kind = MouseRectKind::Parent;
             m.carve(&m.r->longMouse[1], 1);
         },
         "gauge 1 (Key): its mouse table runs out of the module's image at entry 1, before its "
         "end marker"},
        {"mouse table without end",
         [](Module& m) {
             m.r->key.mouseTable = m.r->longMouse;
             // Overwrites all 258 entries, so no end marker is left within the 256 that are
             // allowed.
             for (MouseRect& r : m.r->longMouse) r.kind = MouseRectKind::Parent;
         },
         "gauge 1 (Key): its mouse table has no end marker within 256 entries"},
        {"unknown mouse area", [](Module& m) { m.r->dialMouse[2].kind = static_cast<MouseRectKind>(5); },
         "gauge 0 (Dial): mouse table entry 2: kind 5 is not one of the platform's mouse area "
         "kinds (0 to 4)"},
        {"handler outside", [](Module& m) { m.r->dialMouse[1].handler = reinterpret_cast<MouseHandler>(kOutside); },
         "gauge 0 (Dial): mouse table entry 1: its handler points outside the module's code"},
        {"click area without handler", [](Module& m) { m.r->dialMouse[1].handler = nullptr; },
         "gauge 0 (Dial): mouse table entry 1: it takes left clicks but has no handler"},
    };
    for (const Case& c : cases) {
        // A new module for each case, so no damage carries over from the one before.
        Module m;
        c.spoil(m);
        EXPECT_EQ(refusal(m), "in-memory: " + c.message) << c.what;
    }
}

// The counterpart of the refusals above: the largest accepted size of each list, name and tree, so
// that a check that is off by one shows up here.
TEST(ModuleRecords, EveryBoundHoldsUpToItsLimit) {
    {
        Module m;
        // Fills slots 0 to 255 and leaves the null at 256. One gauge may appear many times in the
        // list.
        for (int i = 0; i < kMaxModuleGauges; ++i) m.r->linkage.gauges[i] = &m.r->key;
        EXPECT_EQ(m.load().gaugeCount(), kMaxModuleGauges);
        // Overwrites that null, making 257 gauges; the list now ends at slot 257, one past what is
        // allowed.
        m.r->linkage.gauges[kMaxModuleGauges] = &m.r->key;
        EXPECT_EQ(refusal(m), "in-memory: Linkage: its gauge list does not end within 256 "
                              "gauges, the most a module may have");
    }
    {
        Module m;
        // One level fewer than the "tree too deep" case; the root itself is not counted as a
        // level.
        m.r->chainBelowKey(kMaxTreeDepth);
        EXPECT_EQ(refusal(m), "accepted") << "a tree " << kMaxTreeDepth << " levels deep";
    }
    {
        Module m;
        // Entries 0 to 255 are filled and the null at 256 is left, so the terminator does not
        // count towards the limit.
        std::fill_n(m.r->longList, kMaxListEntries, &m.r->chain[0].header);
        m.r->bare.header.children = m.r->longList;
        // One array serves as a child list and as a root list, testing both bounds at once. The
        // key then has 257 elements and the dial 256, far below the limit of 4096 in total.
        m.r->dial.elementList = m.r->longList;
        EXPECT_EQ(refusal(m), "accepted") << "element and child lists of 256 entries";
    }
    {
        Module m;
        m.r->key.mouseTable = m.r->longMouse;
        // The untouched entry after these 256 has to read as the end marker for the table to be
        // accepted.
        for (int i = 0; i < kMaxMouseRects; ++i) m.r->longMouse[i].kind = MouseRectKind::Parent;
        EXPECT_EQ(refusal(m), "accepted") << "a mouse table of 256 areas";
    }
    {
        Module m;
        m.r->key.name = m.r->longName;
        // 255 characters with the null at index 255: the limit leaves out the terminator.
        std::fill_n(m.r->longName, kMaxGaugeNameBytes, 'x');
        EXPECT_EQ(refusal(m), "accepted") << "a name of 255 characters";
    }
}

TEST(ModuleImage, RecordsMayCrossIntoAnAdjoiningRangeOnly) {
    // The ranges include their begin and exclude their end. The first two meet at 200 with
    // different access, and 300 to 400 is a gap.
    const ModuleImage image({{100, 200, kImageRead}, {200, 300, kImageRead | kImageWrite},
                             {400, 500, kImageRead | kImageExecute}});
    // The addresses are bare numbers with no memory behind them, so holds() must compare them
    // without reading through them.
    const auto at = [](uintptr_t a) { return reinterpret_cast<const void*>(a); };
    // Bytes 150 to 249 cross the border at 200, and both sides can be read.
    EXPECT_TRUE(image.holds(at(150), 100));
    // Ends exactly at 300, the range's excluded end, so it just fits.
    EXPECT_TRUE(image.holds(at(200), 100, kImageWrite));
    EXPECT_FALSE(image.holds(at(150), 100, kImageWrite)) << "partly read-only";
    EXPECT_FALSE(image.holds(at(250), 200)) << "across the gap";
    EXPECT_FALSE(image.holds(at(99), 2));
    // Byte 499 is the last one inside; the second byte, 500, is out.
    EXPECT_FALSE(image.holds(at(499), 2));
    EXPECT_TRUE(image.holds(at(499), 1, kImageExecute));
    EXPECT_FALSE(image.holds(at(300), 1));
    // 150 + UINTPTR_MAX wraps round to 149, so a check that merely compared the sum with the
    // range's end would accept it.
    EXPECT_FALSE(image.holds(at(150), UINTPTR_MAX)) << "a size that wraps";
    // An image without ranges holds nothing.
    EXPECT_FALSE(ModuleImage().holds(at(150), 1));
}

}  // namespace
