#include "module_records.h"

#include <cstdio>
#include <string>

#include "host/errors.h"

namespace {

constexpr uint32_t kLastElementKind = static_cast<uint32_t>(ElementKind::Sprite);
constexpr uint32_t kLastMouseRectKind = static_cast<uint32_t>(MouseRectKind::User);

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

template <typename T>
bool aligned(const void* record) {
    return reinterpret_cast<uintptr_t>(record) % alignof(T) == 0;
}

struct RecordLayout {
    size_t bytes;
    size_t alignment;
};

template <typename T>
constexpr RecordLayout layoutOf() {
    return {sizeof(T), alignof(T)};
}

// The whole record of an element of that kind as the host reads it: the header
// alone for a slider or a moving image, of which it reads no more.
RecordLayout elementRecordLayout(ElementKind kind) {
    switch (kind) {
        case ElementKind::StaticImage: return layoutOf<StaticImageElement>();
        case ElementKind::Needle: return layoutOf<NeedleElement>();
        case ElementKind::String: return layoutOf<StringElement>();
        case ElementKind::Icon: return layoutOf<IconElement>();
        case ElementKind::Sprite: return layoutOf<SpriteElement>();
        case ElementKind::Slider:
        case ElementKind::MovingImage: return layoutOf<ElementHeader>();
    }
    return layoutOf<ElementHeader>();
}

// A function pointer of the module: one that is set, named for messages.
struct Routine {
    const char* name;
    const void* code;
};

template <typename F>
Routine routine(const char* name, F f) {
    return {name, reinterpret_cast<const void*>(f)};
}

// Walks what the host will follow, reading the module's memory only through the
// image, and throws at the first record that fails.
class RecordCheck {
public:
    explicit RecordCheck(const ModuleImage& image) : image_(image) {}

    void importTable(const ImportEntry* table) const {
        if (!image_.holds(table, sizeof(ImportEntry))) fail("ImportTable lies outside the module's image");
        if (!aligned<ImportEntry>(table)) fail("ImportTable is misaligned");
        if (!image_.holds(table, sizeof(ImportEntry), kImageRead | kImageWrite)) {
            fail("ImportTable is in read-only memory, where the host cannot write its services table");
        }
        const uint32_t id = image_.read<ImportEntry>(table)->id;
        if (id != kPanelsModuleId) {
            fail("ImportTable: entry 0 is for module " + hex(id) + ", not the panels module (" +
                 hex(kPanelsModuleId) + ")");
        }
    }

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

    void gauge(int index, const GaugeHeader* at) {
        const GaugeHeader header = *image_.read<GaugeHeader>(at);
        where_ = "gauge " + std::to_string(index) + ": ";  // until its name is known
        where_ = "gauge " + std::to_string(index) + " (" + name(header.name) + "): ";
        code(routine("gauge callback", header.callback), "");
        elementList(header.elementList);
        mouseTable(header.mouseTable);
        where_.clear();
    }

private:
    [[noreturn]] void fail(const std::string& what) const { throw ModuleError(where_ + what); }

    static std::string hex(uint32_t value) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%02X", value);
        return text;
    }

    std::string name(const char* text) const {
        if (text == nullptr) fail("it has no name");
        std::string name;
        for (size_t i = 0; i <= kMaxGaugeNameBytes; ++i) {
            const std::optional<char> c = image_.read<char>(text + i);
            if (!c) fail("its name does not end inside the module's image");
            if (*c == '\0') {
                if (name.empty()) fail("its name is empty");
                return name;
            }
            // Names go into messages and panel files: printable text only.
            const auto byte = static_cast<unsigned char>(*c);
            if (byte < 0x20 || byte > 0x7E) {
                fail("its name holds byte " + hex(byte) + ", which is not printable text");
            }
            name += *c;
        }
        fail("its name is longer than " + std::to_string(kMaxGaugeNameBytes) + " characters");
    }

    void code(const Routine& r, const std::string& where) const {
        if (r.code != nullptr && !image_.holds(r.code, 1, kImageExecute)) {
            fail(where + "its " + r.name + " points outside the module's code");
        }
    }

    // The entries of a null-terminated list of element pointers, checked up to its end.
    // `what` names the list in messages ("element list", "child list").
    std::vector<ElementHeader*> list(ElementHeader* const* entries, const std::string& where,
                                     const std::string& what) const {
        if (!aligned<ElementHeader*>(entries)) fail(where + "its " + what + " is misaligned");
        std::vector<ElementHeader*> elements;
        for (int i = 0;; ++i) {
            const std::optional<ElementHeader*> entry = image_.read<ElementHeader*>(entries + i);
            if (!entry) {
                fail(where + (i == 0 ? "its " + what + " points outside the module's image"
                                     : "its " + what + " runs out of the module's image at entry " +
                                           std::to_string(i) + ", before its end"));
            }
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
            size_t next = 0;
        };
        std::vector<Frame> frames;
        auto enter = [&](ElementHeader* e, std::string where) {
            if (++count > kMaxTreeElements) {
                fail("its element trees hold more than " + std::to_string(kMaxTreeElements) +
                     " elements");
            }
            if (frames.size() > size_t(kMaxTreeDepth)) {
                fail(where + ": its element tree is deeper than " + std::to_string(kMaxTreeDepth) +
                     " levels");
            }
            for (const Frame& f : frames) {
                if (f.element == e) {
                    fail(where + " leads back to " + f.where + ": its child lists loop");
                }
            }
            const ElementHeader header = element(e, where);
            std::vector<ElementHeader*> children;
            if (header.children != nullptr) children = list(header.children, where + ": ", "child list");
            frames.push_back({e, std::move(where), std::move(children)});
        };
        enter(root, rootWhere);
        while (!frames.empty()) {
            Frame& top = frames.back();
            if (top.next == top.children.size()) {
                frames.pop_back();
                continue;
            }
            const size_t i = top.next++;
            enter(top.children[i], top.where + ", child " + std::to_string(i));
        }
    }

    // One element: its header, its kind, its whole record and the routines it holds.
    ElementHeader element(const ElementHeader* e, const std::string& where) const {
        const std::optional<ElementHeader> header = image_.read<ElementHeader>(e);
        if (!header) fail(where + " points outside the module's image");
        if (!aligned<ElementHeader>(e)) fail(where + " points to a misaligned element");
        const auto kind = static_cast<uint32_t>(header->kind);
        if (kind > kLastElementKind) {
            fail(where + ": kind " + std::to_string(kind) +
                 " is not one of the platform's element kinds (0 to " +
                 std::to_string(kLastElementKind) + ")");
        }
        const std::string what = kindName(header->kind);
        const RecordLayout layout = elementRecordLayout(header->kind);
        if (!image_.holds(e, layout.bytes)) {
            fail(where + ": its " + what + " record reaches outside the module's image");
        }
        if (reinterpret_cast<uintptr_t>(e) % layout.alignment != 0) {
            fail(where + " points to a misaligned " + what + " record");
        }
        if (header->kind == ElementKind::String &&
            !image_.holds(e, sizeof(StringElement), kImageRead | kImageWrite)) {
            fail(where + ": its string record is in read-only memory, where the host cannot "
                         "write its text buffer");
        }
        for (const Routine& r : routines(e, header->kind)) code(r, where + ": ");
        return *header;
    }

    std::vector<Routine> routines(const ElementHeader* e, ElementKind kind) const {
        switch (kind) {
            case ElementKind::Needle: {
                const auto n = *image_.read<NeedleElement>(e);
                return {routine("source callback", n.sourceCallback),
                        routine("display value function", n.displayValue),
                        routine("angle function", n.angle), routine("lag function", n.lag),
                        routine("callback", n.callback)};
            }
            case ElementKind::Sprite: {
                const auto s = *image_.read<SpriteElement>(e);
                return {routine("x source callback", s.sourceXCallback),
                        routine("y source callback", s.sourceYCallback),
                        routine("rotation source callback", s.sourceRotationCallback),
                        routine("x callback", s.xCallback), routine("y callback", s.yCallback),
                        routine("rotation callback", s.rotationCallback)};
            }
            case ElementKind::Icon: {
                const auto i = *image_.read<IconElement>(e);
                return {routine("source callback", i.sourceCallback),
                        routine("callback", i.callback)};
            }
            case ElementKind::String: {
                const auto s = *image_.read<StringElement>(e);
                std::vector<Routine> out;
                for (const ModuleVarCallback c : s.sourceCallbacks) out.push_back(routine("source callback", c));
                out.push_back(routine("source function", s.sourceFunction));
                out.push_back(routine("callback", s.callback));
                return out;
            }
            case ElementKind::StaticImage:
            case ElementKind::Slider:
            case ElementKind::MovingImage: return {};
        }
        return {};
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
            if (rect->kind == MouseRectKind::EndOfList) return;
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
            code(routine("handler", rect->handler), where);
            if (rect->kind == MouseRectKind::Child && (rect->trigger & kMouseLeftSingle) != 0 &&
                rect->handler == nullptr) {
                fail(where + "it takes left clicks but has no handler");
            }
        }
    }

    const ModuleImage& image_;
    std::string where_;  // the gauge being checked, for messages
};

}  // namespace

std::vector<GaugeHeader*> checkedGauges(const ModuleImage& image, const ImportEntry* importTable,
                                        const ModuleHead* linkage) {
    RecordCheck check(image);
    check.importTable(importTable);
    const std::vector<GaugeHeader*> gauges = check.linkage(linkage);
    for (size_t i = 0; i < gauges.size(); ++i) check.gauge(static_cast<int>(i), gauges[i]);
    return gauges;
}
