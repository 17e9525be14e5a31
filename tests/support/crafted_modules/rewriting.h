// A gauge sound at load that spoils one of its own records at each update, after
// the host checked them: each module that includes this once defines rewrite(). Its
// tree is a static image with a needle for a child; its header's user word counts the
// calls of its gauge callback, for a test to see that none came after its refusal.
#pragma once

#include "crafted.h"

namespace rewriting {

void rewrite();

// An address no loaded image holds.
template <typename T>
T outside() {
    return reinterpret_cast<T>(uintptr_t{16});
}

inline NeedleElement needle = {.header = {.kind = ElementKind::Needle, .bitmapId = kNoBitmap}};
inline ElementHeader* children[2] = {&needle.header, nullptr};
inline StaticImageElement root = crafted::image(children);
inline ElementHeader* elements[2] = {&root.header, nullptr};
extern GaugeHeader header;

inline void GAUGE_CALL calls(GaugeHeader* gauge, int32_t service, uint32_t) {
    ++gauge->userData;
    if (service == kServicePreUpdate) rewrite();
}

inline GaugeHeader header = [] {
    GaugeHeader h = crafted::gauge("Rewriting", elements);
    h.callback = calls;
    return h;
}();

}  // namespace rewriting

extern "C" {
GAUGE_EXPORT ModuleLinkage<1> Linkage = {crafted::kHead, {&rewriting::header, nullptr}};
}
