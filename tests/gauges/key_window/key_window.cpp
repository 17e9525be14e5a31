// A test module that triggers key events and opens and closes a window of its panel
// by ident. "Keys" triggers KEY_SELECT_1 (value: the update's number) on every
// update and KEY_FLAPS_4, whose id has a second name, on every third; a click on it
// toggles window 2. Its text shows "window 2 open" or "window 2 closed" as the window
// service answers. "Watcher", placed in window 2, shows how often it was connected
// and disconnected (services 14 and 15) and the window its last connection named.
#include "tests/gauges/test_gauge.h"

namespace {

constexpr uint32_t kKeySelect1 = 0x10002;
constexpr uint32_t kKeyFlaps4 = 0x10043;
constexpr uint32_t kWindow = 2;

uint32_t gUpdates = 0;
int gConnects = 0;
int gDisconnects = 0;
uint32_t gConnectedTo = 0;

void GAUGE_CALL keysCallback(GaugeHeader*, int32_t service, uint32_t) {
    if (service != kServicePreUpdate) return;
    ++gUpdates;
    hostServices()->trigger_key_event(kKeySelect1, gUpdates);
    if (gUpdates % 3 == 0) hostServices()->trigger_key_event(kKeyFlaps4, 0);
}

void GAUGE_CALL watcherCallback(GaugeHeader*, int32_t service, uint32_t extra) {
    if (service == kServiceConnectToWindow) {
        ++gConnects;
        gConnectedTo = extra;
    }
    if (service == kServiceDisconnect) ++gDisconnects;
}

int32_t GAUGE_CALL toggle(const PixelPoint*, uint32_t) { return hostServices()->panel_window_toggle(kWindow); }

double GAUGE_CALL windowShown(ElementHeader* e) {
    const bool open = hostServices()->is_panel_window_visible_ident(kWindow) != 0;
    show(e, open ? "window 2 open" : "window 2 closed");
    return open;
}

double GAUGE_CALL connectionsShown(ElementHeader* e) {
    char text[64];
    std::snprintf(text, sizeof text, "connected %d disconnected %d window %u", gConnects, gDisconnects,
                  static_cast<unsigned>(gConnectedTo));
    show(e, text);
    return gConnects;
}

}  // namespace

extern GaugeHeader gKeys;
extern GaugeHeader gWatcher;

namespace {
StringElement gKeysText = textElement(gKeys, 20, windowShown);
ElementHeader* gKeysChildren[] = {&gKeysText.header, nullptr};
StaticImageElement gKeysPlate = plate(gKeys, gKeysChildren);
ElementHeader* gKeysElements[] = {&gKeysPlate.header, nullptr};
StringElement gWatcherText = textElement(gWatcher, 60, connectionsShown);
ElementHeader* gWatcherChildren[] = {&gWatcherText.header, nullptr};
StaticImageElement gWatcherPlate = plate(gWatcher, gWatcherChildren);
ElementHeader* gWatcherElements[] = {&gWatcherPlate.header, nullptr};
MouseRect gKeysMouse[] = {
    {.kind = MouseRectKind::Parent},
    {.kind = MouseRectKind::Child, .width = 200, .height = 20, .cursor = kCursorHand,
     .trigger = kMouseLeftSingle, .handler = toggle},
    {.kind = MouseRectKind::EndParent},
    {.kind = MouseRectKind::EndOfList},
};
}  // namespace

GaugeHeader gKeys = {.version = kGaugeHeaderVersion, .name = "Keys", .elementList = gKeysElements,
                     .mouseTable = gKeysMouse, .callback = keysCallback};
GaugeHeader gWatcher = {.version = kGaugeHeaderVersion, .name = "Watcher",
                        .elementList = gWatcherElements, .mouseTable = gNoMouse,
                        .callback = watcherCallback};

extern "C" {
GAUGE_EXPORT ModuleLinkage<2> Linkage = {
    .head = {.id = 0x13, .init = nothing, .deinit = nothing, .version = kModuleLinkVersion},
    .gauges = {&gKeys, &gWatcher, nullptr},
};
}
