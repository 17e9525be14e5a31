// A linkage of a layout before this one: after its head, a pointer to the list of
// gauges rather than the list. Read as the list, its first "gauge header" is the
// list itself, whose name is the second gauge's header read as text.
#include "crafted.h"

namespace {
StaticImageElement root = crafted::image();
ElementHeader* elements[2] = {&root.header, nullptr};
GaugeHeader first = crafted::gauge("First", elements);
GaugeHeader second = crafted::gauge("Second", elements);

// The list, and room after it for the header the host takes it for.
struct ListWithRoom {
    GaugeHeader* gauges[3];
    unsigned char room[sizeof(GaugeHeader)];
};
ListWithRoom list = {{&first, &second, nullptr}, {}};
}  // namespace

struct EarlierLinkage {
    ModuleHead head;
    GaugeHeader* const* gauges;
    GaugeHeader* end;
};

extern "C" {
GAUGE_EXPORT EarlierLinkage Linkage = {crafted::kHead, list.gauges, nullptr};
}
