// What the host follows in a loaded module before it drives it: the import table it
// writes into, the linkage and every gauge header, element, element and child list,
// mouse table, name and routine they lead to. Each must lie inside the module's
// image (routines in its code), aligned for its type, as the host reads them in
// place; every list must end within its bound, kinds must be the platform's codes
// and child lists must not lead back to an ancestor. Only what passes is driven; a
// fault inside the module's own code is beyond any such check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/loader/module_image.h"
#include "panels/gauge_records.h"

// The bounds of what a module may list.
inline constexpr int kMaxModuleGauges = 256;
inline constexpr int kMaxListEntries = 256;  // an element list or a child list
inline constexpr int kMaxTreeDepth = 32;     // levels of child lists below a gauge's root
inline constexpr int kMaxTreeElements = 4096;
inline constexpr int kMaxMouseRects = 256;
inline constexpr size_t kMaxGaugeNameBytes = 255;

// The linkage's gauges in order, every record they lead to checked against the
// image. Throws ModuleError saying what fails and where ("gauge 2 (DGMK_SoglKey):
// element list entry 0 points outside the module's image").
std::vector<GaugeHeader*> checkedGauges(const ModuleImage& image, const ImportEntry* importTable,
                                        const ModuleHead* linkage);

// The words of one gauge's records that the host follows, where the checks read them
// and what they held: the header's gauge callback; its element list, every entry of
// it and of each child list up to its end, each element's kind, child list and the
// callback an update calls; its mouse table's kinds, triggers and handlers; its name.
// While every one still holds its value, what the checks found still holds; a gauge
// may change anything else (flags, positions, values) freely.
struct FollowedWords {
    struct Words {
        std::vector<std::pair<const uintptr_t*, uintptr_t>> pointers;
        std::vector<std::pair<const uint32_t*, uint32_t>> codes;
        bool unchanged() const;
    };
    const uintptr_t* callbackAt = nullptr;
    uintptr_t callback = 0;
    Words tree;   // what an update and a drawing follow
    Words mouse;  // what a click follows
    const uintptr_t* nameAt = nullptr;  // the name's pointer and its bytes, which messages read
    uintptr_t name = 0;
    std::string nameText;

    bool callbackUnchanged() const {  // inline: asked at every gauge call
        if (callbackAt == nullptr) return true;
        uintptr_t now;
        std::memcpy(&now, callbackAt, sizeof now);
        return now == callback;
    }
    bool unchanged() const;
};

// One gauge of the linkage checked as at load (`index`, its place in the linkage,
// names it in messages), the words it follows kept in `followed`. Throws ModuleError
// as checkedGauges does, without the module's file.
void checkGauge(const ModuleImage& image, int index, const GaugeHeader* gauge,
                FollowedWords& followed);
