// The module's exported records: the import table the host fills and the linkage
// that lists the four gauges, whose headers live with their faces (gauges/).
#include "exports.h"
#include "panels/record_builders.h"

constinit ImportEntry ImportTable[2] = {
    {.id = kPanelsModuleId, .table = nullptr},
    {.id = 0, .table = nullptr},
};

namespace {

void GAUGE_CALL moduleInitDeinit() {}

}  // namespace

constinit CompassLinkage Linkage = {
    .head = gaugeModuleHead(moduleInitDeinit, moduleInitDeinit),
    .gauges = {&gDmkHeader, &gDgmkHeader, &gSyncKeyHeader, &gLampHeader, nullptr},
};

#if defined(_WIN32)
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
#endif
