// A test module that owns two named variables the panel's other modules read: its
// own storage registered as "owner_updates" (a FLOAT64 it counts its updates in)
// and "owner_mode" (a 32-bit integer, 7), and a number of the host's,
// "owner_tenfold", that it sets to ten times the updates. Its text shows the updates
// and where the header it was handed when connected places it, with its parameters.
#include "tests/gauges/test_gauge.h"

namespace {

double gUpdates = 0;
int32_t gMode = 7;
int32_t gTenfold = -1;
char gPlacement[96] = "not connected";

void GAUGE_CALL ownerCallback(GaugeHeader* gauge, int32_t service, uint32_t) {
    const PanelServices* host = hostServices();
    if (service == kServiceConnectToWindow) {
        std::snprintf(gPlacement, sizeof gPlacement, "at %d %d size %d %d parameters '%s'",
                      static_cast<int>(gauge->position.x), static_cast<int>(gauge->position.y),
                      static_cast<int>(gauge->size.x), static_cast<int>(gauge->size.y), gauge->parameters);
    } else if (service == kServicePreInstall) {
        host->register_var_by_name(&gUpdates, 33 /* FLOAT64 */, "owner_updates");
        host->register_var_by_name(&gMode, 20 /* SINT32 */, "owner_mode");
        gTenfold = host->register_named_variable("owner_tenfold");
    } else if (service == kServicePreUpdate) {
        gUpdates += 1;
        host->set_named_variable_value(gTenfold, gUpdates * 10);
    } else if (service == kServicePreKill) {
        host->unregister_all_named_vars();
    }
}

double GAUGE_CALL updatesShown(ElementHeader* e) {
    char text[128];
    std::snprintf(text, sizeof text, "%g %s", gUpdates, gPlacement);
    show(e, text);
    return gUpdates;
}

}  // namespace

extern GaugeHeader gOwner;

namespace {
StringElement gText = textElement(gOwner, 120, updatesShown);
ElementHeader* gOwnerChildren[] = {&gText.header, nullptr};
StaticImageElement gOwnerPlate = plate(gOwner, gOwnerChildren);
ElementHeader* gOwnerElements[] = {&gOwnerPlate.header, nullptr};
}  // namespace

GaugeHeader gOwner = {.version = kGaugeHeaderVersion, .name = "Owner", .elementList = gOwnerElements,
                      .mouseTable = gNoMouse, .callback = ownerCallback};

extern "C" {
GAUGE_EXPORT ModuleLinkage<1> Linkage = {
    .head = {.id = 0x13, .init = nothing, .deinit = nothing, .version = kModuleLinkVersion},
    .gauges = {&gOwner, nullptr},
};
}
