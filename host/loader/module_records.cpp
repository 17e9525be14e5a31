/*
 * Checks the records of a gauge module before the host follows them, from the import table and the
 * gauge list down to names, element trees and mouse tables. checkedGauges walks a whole module and
 * returns its gauge headers; checkGauge walks one gauge and also keeps the addresses and values of
 * the words that walk relied on. FollowedWords::unchanged later compares those words with memory,
 * which tells whether the earlier check still describes the gauge. Both walks use RecordCheck,
 * which works from the outside in: a record must lie in the image before pointers copied from it
 * are used. The first failure throws ModuleError.
 */
#include "module_records.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "host/errors.h"

namespace {

// The upper bound element() accepts, compared as a plain number before the kind picks a record
// type. It relies on Sprite having the highest value: a kind numbered above it is refused until
// this constant moves.
constexpr uint32_t kLastElementKind = static_cast<uint32_t>(ElementKind::Sprite);
// The same bound for mouse areas. EndOfList is tested before this bound is applied, so it need not
// lie within it.
constexpr uint32_t kLastMouseRectKind = static_cast<uint32_t>(MouseRectKind::User);

// The words for an element in error messages. element() refuses kinds past the last one before it
// asks for a name.
const char* kindName(ElementKind kind) {
    switch (kind) {
        case ElementKind::StaticImage: return "static image";
        case ElementKind::Needle: return "needle";
        case ElementKind::String: return "string";
        case ElementKind::Slider: return "slider";
        case ElementKind::Icon: return "icon";
        case ElementKind::MovingImage: return "moving image";
        case ElementKind::Sprite: return "sprite";
    }
    return "unknown";
}

// Looks at the address alone and reads nothing. With an alignment of 8, 0x1000 passes and 0x1004
// fails with remainder 4. Null passes too, so a null pointer has to be dealt with separately.
template <typename T>
bool aligned(const void* record) {
    return reinterpret_cast<uintptr_t>(record) % alignof(T) == 0;
}

// Size and alignment as run-time values, because the record type is known only once the element's
// kind has been read.
struct RecordLayout {
    size_t bytes;
    size_t alignment;
};

template <typename T>
constexpr RecordLayout layoutOf() {
    return {sizeof(T), alignof(T)};
}

// The whole record of an element of that kind as the host reads it.
RecordLayout elementRecordLayout(ElementKind kind) {
    switch (kind) {
        case ElementKind::StaticImage: return layoutOf<StaticImageElement>();
        case ElementKind::Needle: return layoutOf<NeedleElement>();
        case ElementKind::String: return layoutOf<StringElement>();
        case ElementKind::Icon: return layoutOf<IconElement>();
        case ElementKind::Sprite: return layoutOf<SpriteElement>();
        case ElementKind::Slider: return layoutOf<SliderElement>();
        case ElementKind::MovingImage: return layoutOf<MovingImageElement>();
    }
    // A value outside the enumerators gets the common header's layout.
    return layoutOf<ElementHeader>();
}

// A function pointer of the module: one that is set, named for messages, and the
// field of the module's record that holds it.
struct Routine {
    const char* name;
    // Null means the field is not set, which code() accepts.
    const void* code;
    // The address in the module's own memory, not in the host's copy, so that follow() can note it
    // and a later comparison can read it again. Null when routine() made the entry.
    const void* field = nullptr;
    bool updateCalls = true;  // one an update calls
};

// For pointers whose field the caller records by itself, as gauge() and mouseTable() do; `field`
// stays null, so the result must not be handed to follow().
template <typename F>
Routine routine(const char* name, F f) {
    return {name, reinterpret_cast<const void*>(f)};
}

// The routine in field `f` of `copy`, a copy of the record at `at`.
template <typename Record, typename F>
Routine routineIn(const char* name, const void* at, const Record& copy, const F& f,
                  bool updateCalls = true) {
    // `f` must be a reference into `copy` itself, since its distance from the start of the copy is
    // carried over to the module's record: a field 24 bytes into the copy is taken to be at `at` +
    // 24. A reference to a separate variable would give a meaningless offset.
    const auto offset = reinterpret_cast<const char*>(&f) - reinterpret_cast<const char*>(&copy);
    return {name, reinterpret_cast<const void*>(f), static_cast<const char*>(at) + offset, updateCalls};
}

// Walks what the host will follow, reading the module's memory only through the
// image, and throws at the first record that fails.
class RecordCheck {
public:
    // Without `followed` the same checks run and follow() does nothing. The image is held by
    // reference and must outlive this object.
    explicit RecordCheck(const ModuleImage& image, FollowedWords* followed = nullptr)
        : image_(image), followed_(followed) {}

    void importTable(const ImportEntry* table) const {
        if (!image_.holds(table, sizeof(ImportEntry))) fail("ImportTable lies outside the module's image");
        if (!aligned<ImportEntry>(table)) fail("ImportTable is misaligned");
        // Asked apart from the first test so that a table that is present but read-only gets its
        // own message.
        if (!image_.holds(table, sizeof(ImportEntry), kImageRead | kImageWrite)) {
            fail("ImportTable is in read-only memory, where the host cannot write its services table");
        }
        // The optional can be dereferenced without a test because the same bytes were found
        // readable above.
        const uint32_t id = image_.read<ImportEntry>(table)->id;
        if (id != kPanelsModuleId) {
            fail("ImportTable: entry 0 is for module " + hex(id) + ", not the panels module (" +
                 hex(kPanelsModuleId) + ")");
        }
    }

    // Collects the headers the list points to and checks that each has room and alignment. What
    // the headers contain is left to gauge().
    std::vector<GaugeHeader*> linkage(const ModuleHead* head) const {
        if (!image_.holds(head, sizeof(ModuleHead))) fail("Linkage lies outside the module's image");
        if (!aligned<ModuleHead>(head)) fail("Linkage is misaligned");
        GaugeHeader* const* list = linkageGauges(head);
        std::vector<GaugeHeader*> gauges;
        for (int i = 0;; ++i) {
            const std::optional<GaugeHeader*> entry = image_.read<GaugeHeader*>(list + i);
            if (!entry) {
                fail("Linkage: its gauge list runs out of the module's image at entry " +
                     std::to_string(i) + ", before its end");
            }
            // Tested before the count, so a full list still passes: with a limit of N, entries 0
            // to N-1 may be gauges and entry N must be this null.
            if (*entry == nullptr) return gauges;
            if (i == kMaxModuleGauges) {
                fail("Linkage: its gauge list does not end within " +
                     std::to_string(kMaxModuleGauges) + " gauges, the most a module may have");
            }
            if (!image_.holds(*entry, sizeof(GaugeHeader))) {
                fail("Linkage: gauge list entry " + std::to_string(i) +
                     " points outside the module's image");
            }
            if (!aligned<GaugeHeader>(*entry)) {
                fail("Linkage: gauge list entry " + std::to_string(i) +
                     " points to a misaligned gauge header");
            }
            gauges.push_back(*entry);
        }
    }

    // Works on one copy of the header, so the checks of the name, callback and tables all see the
    // same values. With `followed_` set, it also records where those values came from.
    void gauge(int index, const GaugeHeader* at) {
        where_ = "gauge " + std::to_string(index) + ": ";  // until its name is known
        const std::optional<GaugeHeader> read = image_.read<GaugeHeader>(at);
        if (!read) fail("its header lies outside the module's image");
        const GaugeHeader header = *read;
        const std::string gaugeName = name(header.name);
        where_ = "gauge " + std::to_string(index) + " (" + gaugeName + "): ";
        // The name is kept both as a pointer and as text, because a gauge can rewrite the
        // characters while the pointer stays the same. The callback is kept apart from the tree
        // and mouse words, so it can be compared alone.
        if (followed_ != nullptr) {
            followed_->nameAt = reinterpret_cast<const uintptr_t*>(&at->name);
            followed_->name = reinterpret_cast<uintptr_t>(header.name);
            followed_->nameText = gaugeName;
            followed_->callbackAt = reinterpret_cast<const uintptr_t*>(&at->callback);
            std::memcpy(&followed_->callback, &at->callback, sizeof followed_->callback);
        }
        // The starting pointers are recorded as well as what they lead to; otherwise a gauge that
        // switched to another list would go unnoticed while the old list stayed intact.
        follow(&at->elementList, sizeof(void*), &FollowedWords::tree);
        follow(&at->mouseTable, sizeof(void*), &FollowedWords::mouse);
        // A gauge without a callback passes, since code() accepts null.
        code(routine("gauge callback", header.callback), "");
        elementList(header.elementList);
        mouseTable(header.mouseTable);
        where_.clear();
    }

private:
    // Never returning is what lets callers dereference an optional right after testing it, and
    // lets name() end without a return statement.
    [[noreturn]] void fail(const std::string& what) const { throw ModuleError(where_ + what); }

    // Keeps a word the host follows, read through the image before: a pointer or a code.
    void follow(const void* at, size_t bytes, FollowedWords::Words FollowedWords::*group) const {
        // The word is copied straight from memory here, so the caller must already have read it
        // through the image.
        if (followed_ == nullptr) return;
        FollowedWords::Words& words = followed_->*group;
        // The size picks the group: 8 bytes is a pointer on a 64-bit host and 4 bytes a code. On a
        // 32-bit host both are 4 bytes and codes land among the pointers, where they compare just
        // as well. Other sizes must not be passed, since the second branch reads four bytes.
        if (bytes == sizeof(uintptr_t)) {
            uintptr_t value;
            std::memcpy(&value, at, sizeof value);
            words.pointers.push_back({static_cast<const uintptr_t*>(at), value});
        } else {
            uint32_t value;
            std::memcpy(&value, at, sizeof value);
            words.codes.push_back({static_cast<const uint32_t*>(at), value});
        }
    }

    static std::string hex(uint32_t value) {
        char text[16];
        // At least two digits, so 9 gives "0x09". The longest result, "0xFFFFFFFF", takes 10
        // characters and the terminator, which fits the buffer.
        std::snprintf(text, sizeof text, "0x%02X", value);
        return text;
    }

    std::string name(const char* text) const {
        // Returns a copy of the text, taken one character at a time through the image, so an
        // unterminated name at the image's edge fails before anything beyond it is read.
        if (text == nullptr) fail("it has no name");
        std::string name;
        // One step more than the longest name, to reach its terminator: a name of exactly
        // kMaxGaugeNameBytes characters passes.
        for (size_t i = 0; i <= kMaxGaugeNameBytes; ++i) {
            const std::optional<char> c = image_.read<char>(text + i);
            if (!c) fail("its name does not end inside the module's image");
            if (*c == '\0') {
                if (name.empty()) fail("its name is empty");
                return name;
            }
            // Names go into messages and panel files: printable text only.
            const auto byte = static_cast<unsigned char>(*c);
            // The byte is unsigned, so 0xE9 compares as 233 and is reported as 0xE9, not as a
            // sign-extended negative number.
            if (byte < 0x20 || byte > 0x7E) {
                fail("its name holds byte " + hex(byte) + ", which is not printable text");
            }
            name += *c;
        }
        fail("its name is longer than " + std::to_string(kMaxGaugeNameBytes) + " characters");
    }

    void code(const Routine& r, const std::string& where) const {
        // One executable byte at the entry point is all that can be asked for, as a routine's
        // length is not known.
        if (r.code != nullptr && !image_.holds(r.code, 1, kImageExecute)) {
            fail(where + "its " + r.name + " points outside the module's code");
        }
    }

    // The entries of a null-terminated list of element pointers, checked up to its end.
    // `what` names the list in messages ("element list", "child list").
    std::vector<ElementHeader*> list(ElementHeader* const* entries, const std::string& where,
                                     const std::string& what) const {
        // Null would pass this test and then fail the first read as outside the image, so callers
        // handle a null list first.
        if (!aligned<ElementHeader*>(entries)) fail(where + "its " + what + " is misaligned");
        std::vector<ElementHeader*> elements;
        for (int i = 0;; ++i) {
            const std::optional<ElementHeader*> entry = image_.read<ElementHeader*>(entries + i);
            if (!entry) {
                fail(where + (i == 0 ? "its " + what + " points outside the module's image"
                                     : "its " + what + " runs out of the module's image at entry " +
                                           std::to_string(i) + ", before its end"));
            }
            // Recorded before the null test so that the terminator is kept too: a list that later
            // grows by overwriting its null entry then counts as changed.
            follow(entries + i, sizeof *entry, &FollowedWords::tree);
            if (*entry == nullptr) return elements;
            if (i == kMaxListEntries) {
                fail(where + "its " + what + " does not end within " +
                     std::to_string(kMaxListEntries) + " entries");
            }
            elements.push_back(*entry);
        }
    }

    void elementList(ElementHeader* const* entries) const {
        if (entries == nullptr) fail("it has no element list");
        const std::vector<ElementHeader*> roots = list(entries, "", "element list");
        if (roots.empty()) fail("its element list is empty");
        // Shared by all the root trees, so kMaxTreeElements limits the gauge as a whole, not each
        // tree.
        int count = 0;
        for (size_t i = 0; i < roots.size(); ++i) {
            tree(roots[i], "element list entry " + std::to_string(i), count);
        }
    }

    // An element tree, depth first, without recursion: each frame is an element whose
    // children are being checked, the frames together its ancestors.
    void tree(ElementHeader* root, const std::string& rootWhere, int& count) const {
        struct Frame {
            const ElementHeader* element;
            std::string where;
            std::vector<ElementHeader*> children;
            // Index of the child to enter next; once it equals the number of children, the element
            // is finished.
            size_t next = 0;
        };
        std::vector<Frame> frames;
        // Checks one element and makes it the newest frame. The limits and the loop test come
        // before the element is read, so a looping child list stops here instead of being walked
        // again.
        auto enter = [&](ElementHeader* e, std::string where) {
            // Counts visits, not distinct elements: one shared by two parents counts twice. That
            // bounds the work even where sharing multiplies the paths through a tree.
            if (++count > kMaxTreeElements) {
                fail("its element trees hold more than " + std::to_string(kMaxTreeElements) +
                     " elements");
            }
            // The frames are the ancestors of the element being entered. A root enters with none,
            // so an element with exactly kMaxTreeDepth ancestors passes and a child of it is
            // refused.
            if (frames.size() > size_t(kMaxTreeDepth)) {
                fail(where + ": its element tree is deeper than " + std::to_string(kMaxTreeDepth) +
                     " levels");
            }
            // Compared with ancestors only. The same element under two siblings is allowed, as it
            // does not lead back to itself.
            for (const Frame& f : frames) {
                if (f.element == e) {
                    fail(where + " leads back to " + f.where + ": its child lists loop");
                }
            }
            const ElementHeader header = element(e, where);
            std::vector<ElementHeader*> children;
            // Null children make a leaf, and so does a child list whose first entry is null.
            if (header.children != nullptr) children = list(header.children, where + ": ", "child list");
            frames.push_back({e, std::move(where), std::move(children)});
        };
        enter(root, rootWhere);
        // A root with children A and B, where A has a child C, is checked in the order root, A, C,
        // B. If the root is entry 0, C appears in messages as "element list entry 0, child 0,
        // child 0".
        while (!frames.empty()) {
            Frame& top = frames.back();
            if (top.next == top.children.size()) {
                frames.pop_back();
                continue;
            }
            // Advanced before enter() is called, because the push in there may reallocate `frames`
            // and leave `top` dangling. After that call `top` must not be used.
            const size_t i = top.next++;
            enter(top.children[i], top.where + ", child " + std::to_string(i));
        }
    }

    // One element: its header, its kind, its whole record and the routines it holds.
    ElementHeader element(const ElementHeader* e, const std::string& where) const {
        // Only the common header is read at first, since the size of the whole record depends on
        // the kind stored in it.
        const std::optional<ElementHeader> header = image_.read<ElementHeader>(e);
        if (!header) fail(where + " points outside the module's image");
        if (!aligned<ElementHeader>(e)) fail(where + " points to a misaligned element");
        follow(&e->kind, sizeof e->kind, &FollowedWords::tree);
        follow(&e->children, sizeof e->children, &FollowedWords::tree);
        const auto kind = static_cast<uint32_t>(header->kind);
        // Has to come before the name and layout are looked up, as both switch on this value.
        if (kind > kLastElementKind) {
            fail(where + ": kind " + std::to_string(kind) +
                 " is not one of the platform's element kinds (0 to " +
                 std::to_string(kLastElementKind) + ")");
        }
        const std::string what = kindName(header->kind);
        const RecordLayout layout = elementRecordLayout(header->kind);
        // The header fitting is not enough: a needle whose header ends at the image's last byte
        // passes the first read and fails here.
        if (!image_.holds(e, layout.bytes)) {
            fail(where + ": its " + what + " record reaches outside the module's image");
        }
        // The full record may need stricter alignment than its header, for instance when it holds
        // a wider field.
        if (reinterpret_cast<uintptr_t>(e) % layout.alignment != 0) {
            fail(where + " points to a misaligned " + what + " record");
        }
        // Other kinds need only be readable, which the check above has settled.
        if (header->kind == ElementKind::String &&
            !image_.holds(e, sizeof(StringElement), kImageRead | kImageWrite)) {
            fail(where + ": its string record is in read-only memory, where the host cannot "
                         "write its text buffer");
        }
        for (const Routine& r : routines(e, header->kind)) {
            code(r, where + ": ");
            // Those it never calls are checked as the platform would call them.
            if (r.updateCalls) follow(r.field, sizeof(void*), &FollowedWords::tree);
        }
        if (header->kind == ElementKind::Needle) nonlinearity(e, where);
        return *header;
    }

    // A needle's scale, which the host reads at every update: within the image and
    // of a bounded length.
    void nonlinearity(const ElementHeader* e, const std::string& where) const {
        // `at` gives the addresses of the live fields for follow(); `needle` is the copy whose
        // values are checked. The read cannot come back empty, because element() has already found
        // the whole record inside the image.
        const auto* at = reinterpret_cast<const NeedleElement*>(e);
        const NeedleElement needle = *image_.read<NeedleElement>(e);
        // Both words are recorded before the early return, so a needle that has no table now and
        // gains one later counts as changed.
        follow(&at->nonlinearity, sizeof(void*), &FollowedWords::tree);
        follow(&at->nonlinearityCount, sizeof(uint32_t), &FollowedWords::tree);
        if (needle.nonlinearity == nullptr || needle.nonlinearityCount == 0) return;
        // The count is bounded before it is multiplied. On a 32-bit host, 0x20000000 points of 8
        // bytes would wrap to a size of 0, which the image test could accept.
        if (needle.nonlinearityCount > uint32_t(kMaxListEntries)) {
            fail(where + ": its nonlinearity table has " + std::to_string(needle.nonlinearityCount) +
                 " points, more than the " + std::to_string(kMaxListEntries) + " a needle may have");
        }
        if (!aligned<NonlinearityPoint>(needle.nonlinearity) ||
            !image_.holds(needle.nonlinearity, needle.nonlinearityCount * sizeof(NonlinearityPoint))) {
            fail(where + ": its nonlinearity table lies outside the module's image or is misaligned");
        }
    }

    // Lists the function pointers of a record with their names for messages, null ones included.
    // Call it only after element() has found the whole record of this kind readable, since the
    // reads are dereferenced untested.
    std::vector<Routine> routines(const ElementHeader* e, ElementKind kind) const {
        switch (kind) {
            case ElementKind::Needle: {
                const auto n = *image_.read<NeedleElement>(e);
                return {routineIn("source callback", e, n, n.sourceCallback),
                        routineIn("display value function", e, n, n.displayValue),
                        routineIn("angle function", e, n, n.angle),
                        routineIn("lag function", e, n, n.lag),
                        routineIn("callback", e, n, n.callback, true)};
            }
            case ElementKind::Sprite: {
                const auto s = *image_.read<SpriteElement>(e);
                return {routineIn("x source callback", e, s, s.sourceXCallback),
                        routineIn("y source callback", e, s, s.sourceYCallback),
                        routineIn("rotation source callback", e, s, s.sourceRotationCallback),
                        routineIn("x callback", e, s, s.xCallback),
                        routineIn("y callback", e, s, s.yCallback),
                        routineIn("rotation callback", e, s, s.rotationCallback, true)};
            }
            case ElementKind::Icon: {
                const auto i = *image_.read<IconElement>(e);
                return {routineIn("source callback", e, i, i.sourceCallback),
                        routineIn("callback", e, i, i.callback, true)};
            }
            case ElementKind::String: {
                const auto s = *image_.read<StringElement>(e);
                std::vector<Routine> out;
                // The loop variable must stay a reference into `s`: routineIn() works out the
                // field's place from its address, and a copy would have an unrelated one.
                for (const ModuleVarCallback& c : s.sourceCallbacks) {
                    out.push_back(routineIn("source callback", e, s, c, false));
                }
                // Passing false means the pointer is still checked for lying in code but is not
                // recorded, so a later change to it does not count.
                out.push_back(routineIn("source function", e, s, s.sourceFunction, false));
                out.push_back(routineIn("callback", e, s, s.callback, true));
                return out;
            }
            // The temporary copy lasts until the call returns, and the routines keep addresses in
            // the module's record, not in the copy.
            case ElementKind::Slider: return axisRoutines(e, *image_.read<SliderElement>(e));
            case ElementKind::MovingImage: return axisRoutines(e, *image_.read<MovingImageElement>(e));
            case ElementKind::StaticImage: return {};
        }
        return {};
    }

    // A slider's or moving image's routines, named alike in both records.
    template <typename Record>
    static std::vector<Routine> axisRoutines(const ElementHeader* e, const Record& r) {
        // `e` is the record in the module and `r` the host's copy of it. Both record types must
        // keep these field names for the template to compile.
        return {routineIn("x source callback", e, r, r.sourceXCallback),
                routineIn("y source callback", e, r, r.sourceYCallback),
                routineIn("x lag function", e, r, r.lagX),
                routineIn("y lag function", e, r, r.lagY),
                routineIn("x callback", e, r, r.xCallback),
                routineIn("y callback", e, r, r.yCallback)};
    }

    void mouseTable(const MouseRect* table) const {
        if (table == nullptr) return;  // no areas to click
        if (!aligned<MouseRect>(table)) fail("its mouse table is misaligned");
        for (int i = 0;; ++i) {
            const std::optional<MouseRect> rect = image_.read<MouseRect>(table + i);
            if (!rect) {
                fail(i == 0 ? "its mouse table points outside the module's image"
                            : "its mouse table runs out of the module's image at entry " +
                                  std::to_string(i) + ", before its end marker");
            }
            const auto kind = static_cast<uint32_t>(rect->kind);
            // Recorded for the end marker too, so a table extended by overwriting its marker
            // counts as changed.
            follow(&table[i].kind, sizeof rect->kind, &FollowedWords::mouse);
            // Nothing else in the end entry is checked, though the whole entry must be readable
            // for its kind to be seen.
            if (rect->kind == MouseRectKind::EndOfList) return;
            follow(&table[i].trigger, sizeof rect->trigger, &FollowedWords::mouse);
            follow(&table[i].handler, sizeof rect->handler, &FollowedWords::mouse);
            // Reached only by entries that are not the marker, so kMaxMouseRects areas followed by
            // a marker at that index pass.
            if (i == kMaxMouseRects) {
                fail("its mouse table has no end marker within " + std::to_string(kMaxMouseRects) +
                     " entries");
            }
            const std::string where = "mouse table entry " + std::to_string(i) + ": ";
            if (kind > kLastMouseRectKind) {
                fail(where + "kind " + std::to_string(kind) +
                     " is not one of the platform's mouse area kinds (0 to " +
                     std::to_string(kLastMouseRectKind) + ")");
            }
            // A null handler passes here; the next test refuses it only for a Child area whose
            // trigger includes kMouseLeftSingle.
            code(routine("handler", rect->handler), where);
            if (rect->kind == MouseRectKind::Child && (rect->trigger & kMouseLeftSingle) != 0 &&
                rect->handler == nullptr) {
                fail(where + "it takes left clicks but has no handler");
            }
        }
    }

    const ModuleImage& image_;
    FollowedWords* followed_;  // where the words read are kept, if anywhere
    std::string where_;        // the gauge being checked, for messages
};

}  // namespace

// Returns only when the whole module has passed, with the gauges in list order. The pointers lead
// into the module's own memory, so they are good only while it stays loaded. No words are recorded
// on this path.
std::vector<GaugeHeader*> checkedGauges(const ModuleImage& image, const ImportEntry* importTable,
                                        const ModuleHead* linkage) {
    RecordCheck check(image);
    check.importTable(importTable);
    const std::vector<GaugeHeader*> gauges = check.linkage(linkage);
    for (size_t i = 0; i < gauges.size(); ++i) check.gauge(static_cast<int>(i), gauges[i]);
    return gauges;
}

namespace {

// Reads memory directly, without asking the image, so `at` must be an address an earlier check
// recorded and the module must still be loaded.
uintptr_t wordAt(const uintptr_t* at) {
    uintptr_t now;
    std::memcpy(&now, at, sizeof now);
    return now;
}

}  // namespace

// Stops at the first word that differs. With nothing recorded, both loops are skipped and the
// answer is true.
bool FollowedWords::Words::unchanged() const {
    for (const auto& [at, value] : pointers) {
        if (wordAt(at) != value) return false;
    }
    for (const auto& [at, value] : codes) {
        // Read at the width it was recorded: a pointer-sized read would take in the neighbouring
        // field on a 64-bit host.
        uint32_t now;
        std::memcpy(&now, at, sizeof now);
        if (now != value) return false;
    }
    return true;
}

bool FollowedWords::unchanged() const {
    if (!callbackUnchanged() || !tree.unchanged() || !mouse.unchanged()) return false;
    // With no name recorded there is no text to compare, and the name test is passed over.
    if (nameAt == nullptr) return true;
    // The pointer is compared first, so the text is read only at the address that was checked. The
    // extra byte takes in the terminator: for "HDG" four bytes are compared, and "HDG2" differs at
    // the fourth.
    return wordAt(nameAt) == name &&
           std::memcmp(reinterpret_cast<const char*>(name), nameText.c_str(), nameText.size() + 1) == 0;
}

// Checks one gauge afresh and fills `followed` for later calls of unchanged(). Use the result only
// after a normal return: when the check throws, `followed` holds just the words read before the
// failure.
void checkGauge(const ModuleImage& image, int index, const GaugeHeader* gauge,
                FollowedWords& followed) {
    // Cleared first because follow() appends: words left from an earlier check would otherwise
    // still be compared.
    followed = {};
    RecordCheck(image, &followed).gauge(index, gauge);
}
