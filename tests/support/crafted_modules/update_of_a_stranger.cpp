// A gauge that asks the host to update an element list it never listed: a record
// of its own data that no gauge's tree leads to, its "children" words of garbage.
#include "crafted.h"

namespace {
StaticImageElement stranger = {.header = {.kind = ElementKind::StaticImage,
                                          .children = reinterpret_cast<crafted::ChildList>(
                                              ~uintptr_t{0} - 64)}};

void GAUGE_CALL updateStranger(GaugeHeader*, int32_t service, uint32_t) {
    if (service == kServicePreUpdate) hostServices()->element_list_update(&stranger.header);
}

StaticImageElement root = crafted::image();
ElementHeader* elements[2] = {&root.header, nullptr};
GaugeHeader header = [] {
    GaugeHeader h = crafted::gauge("Stranger", elements);
    h.callback = updateStranger;
    return h;
}();
}  // namespace

extern "C" {
GAUGE_EXPORT ModuleLinkage<1> Linkage = {crafted::kHead, {&header, nullptr}};
}
