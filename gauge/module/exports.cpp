// The module's exported records: the import table the host fills and the linkage
// that lists the four gauges.
#include "../controls/sync_key_and_lamp.h"
#include "../faces/faces.h"
#include "../model/dgmk_compass.h"
#include "../model/dmk_compass.h"
#include "exports.h"

constinit ImportEntry ImportTable[2] = {
    {kImportPanelServices, nullptr},
    {0, nullptr},
};

namespace {

// Each gauge's element-list routines hand the host that gauge's own first element.
// Before the host has written its services table they do nothing.
template <ElementHeader* const* List>
struct ElementListRoutines {
    static void GAUGE_CALL query() {
        if (const HostServices* host = hostServices()) host->element_list_query(List[0]);
    }
    static void GAUGE_CALL install(uint32_t resourceHandle) {
        if (const HostServices* host = hostServices())
            host->element_list_install(List[0], resourceHandle);
    }
    static void GAUGE_CALL initialize() {
        if (const HostServices* host = hostServices()) host->element_list_initialize(List[0]);
    }
    static void GAUGE_CALL update() {
        if (const HostServices* host = hostServices()) host->element_list_update(List[0]);
    }
    static void GAUGE_CALL generate(uint32_t phase) {
        if (const HostServices* host = hostServices())
            host->element_list_generate(List[0], phase);
    }
    static void GAUGE_CALL draw() {
        if (const HostServices* host = hostServices()) host->element_list_plot(List[0]);
    }
    static void GAUGE_CALL kill() {
        if (const HostServices* host = hostServices()) host->element_list_kill(List[0]);
    }
};

template <ElementHeader* const* List>
constexpr GaugeHeader gaugeHeader(const char* name, uint32_t widthMm, const MouseRect* mouse,
                                  GaugeCallback callback) {
    using R = ElementListRoutines<List>;
    return {kGaugeHeaderVersion, name,        List,       R::query, R::install, R::initialize,
            R::update,           R::generate, R::draw,    R::kill,  0,          widthMm,
            0,                   0.0f,        0.0f,       0,        0,          {0, 0},
            0,                   mouse,       callback,   0,        {}};
}

constinit GaugeHeader dmkHeader =
    gaugeHeader<gDmkElements>("DMK", 120, gDmkMouse, dmkGaugeCallback);
constinit GaugeHeader dgmkHeader =
    gaugeHeader<gDgmkElements>("DGMK", 120, gDgmkMouse, dgmkGaugeCallback);
constinit GaugeHeader syncKeyHeader =
    gaugeHeader<gSyncKeyElements>("DGMK_SoglKey", 25, gSyncKeyMouse, passiveGaugeCallback);
constinit GaugeHeader lampHeader =
    gaugeHeader<gLampElements>("VykKorrLamp", 25, gLampMouse, passiveGaugeCallback);

void GAUGE_CALL moduleInitDeinit() {}

}  // namespace

constinit ModuleLinkage Linkage = {
    kModuleId, moduleInitDeinit, moduleInitDeinit, 0, 0, kModuleVersion,
    {&dmkHeader, &dgmkHeader, &syncKeyHeader, &lampHeader, nullptr},
};

#if defined(_WIN32)
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
#endif
