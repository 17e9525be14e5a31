// A test module that records what the panel system does to it: its init and deinit
// routines ("init", "deinit") and every service its gauge's callback receives, with
// the extra data where there is any ("2:1" is service 2 with 1). The whole record is
// ServiceProbeLog's; the gauge's text shows what came since its text was last asked
// for, so that a trace shows it update by update.
#include <cstring>

#include "tests/gauges/test_gauge.h"

namespace {

constexpr size_t kLogBytes = 8192;
char gLog[kLogBytes];
size_t gLogLength = 0;
size_t gShownUpTo = 0;

void record(const char* entry) {
    const size_t n = std::strlen(entry);
    if (gLogLength + n + 2 >= kLogBytes) return;  // full: the rest is not kept
    if (gLogLength != 0) gLog[gLogLength++] = ' ';
    std::memcpy(gLog + gLogLength, entry, n + 1);
    gLogLength += n;
}

void GAUGE_CALL probeCallback(GaugeHeader*, int32_t service, uint32_t extra) {
    char entry[32];
    if (extra != 0) {
        std::snprintf(entry, sizeof entry, "%d:%u", static_cast<int>(service), static_cast<unsigned>(extra));
    } else {
        std::snprintf(entry, sizeof entry, "%d", static_cast<int>(service));
    }
    record(entry);
}

void GAUGE_CALL probeInit() { record("init"); }
void GAUGE_CALL probeDeinit() { record("deinit"); }

double GAUGE_CALL recentServices(ElementHeader* e) {
    show(e, gLog + gShownUpTo + (gShownUpTo != 0 && gShownUpTo < gLogLength));
    gShownUpTo = gLogLength;
    return 0;
}

}  // namespace

extern GaugeHeader gProbe;

namespace {
StringElement gText = textElement(gProbe, 200, recentServices);
ElementHeader* gProbeChildren[] = {&gText.header, nullptr};
StaticImageElement gProbePlate = plate(gProbe, gProbeChildren);
ElementHeader* gProbeElements[] = {&gProbePlate.header, nullptr};
}  // namespace

GaugeHeader gProbe = {.version = kGaugeHeaderVersion, .name = "Probe",
                      .elementList = gProbeElements, .mouseTable = gNoMouse,
                      .callback = probeCallback};

extern "C" {
GAUGE_EXPORT ModuleLinkage<1> Linkage = {
    .head = {.id = 0x13, .init = probeInit, .deinit = probeDeinit, .version = kModuleLinkVersion},
    .gauges = {&gProbe, nullptr},
};
// The whole record so far, for the tests that load this module natively.
GAUGE_EXPORT const char* ServiceProbeLog() { return gLog; }
}
