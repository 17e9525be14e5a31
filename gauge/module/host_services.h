// The panel services the host hands to the module, and the module variable record
// through which the host serves simulator values. Shared by the module and the host.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform.h"

struct ElementHeader;

// A simulator variable: the module sets the token, the host owns every other field
// and writes the current value on each lookup.
#pragma pack(push, 4)
struct ModuleVar {
    uint32_t token;
    uint32_t hostField1;
    uint32_t hostField2;
    double value;  // at byte 12, as the panel system lays it out
    uint32_t hostField3;
    uint32_t hostField4;
};
#pragma pack(pop)
static_assert(sizeof(ModuleVar) == 28);
static_assert(offsetof(ModuleVar, value) == 12);

// The host's panel services, in table order.
struct HostServices {
    void(GAUGE_CALL* lookup_var)(ModuleVar* var);
    void(GAUGE_CALL* element_list_query)(ElementHeader* first);
    void(GAUGE_CALL* element_list_install)(ElementHeader* first, uint32_t resourceHandle);
    void(GAUGE_CALL* element_list_initialize)(ElementHeader* first);
    void(GAUGE_CALL* element_list_update)(ElementHeader* first);
    void(GAUGE_CALL* element_list_generate)(ElementHeader* first, uint32_t phase);
    void(GAUGE_CALL* element_list_plot)(ElementHeader* first);
    void(GAUGE_CALL* element_list_kill)(ElementHeader* first);
};

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(HostServices) == 32);
#endif
