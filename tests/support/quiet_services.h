// A panel services table for tests that drive the module's gauges themselves: the
// given lookup, element-list services that do nothing, every other slot empty.
#pragma once

#include "panels/host_services.h"

namespace quiet {
inline void GAUGE_CALL noElements(ElementHeader*) {}
inline void GAUGE_CALL noInstall(ElementHeader*, void*) {}
inline void GAUGE_CALL noGenerate(ElementHeader*, uint32_t) {}
}  // namespace quiet

constexpr PanelServices quietServices(void(GAUGE_CALL* lookup)(ModuleVar*)) {
    return {.head = {.id = kPanelsModuleId},
            .element_list_query = quiet::noElements,
            .element_list_install = quiet::noInstall,
            .element_list_initialize = quiet::noElements,
            .element_list_update = quiet::noElements,
            .element_list_generate = quiet::noGenerate,
            .element_list_plot = quiet::noElements,
            .element_list_erase = quiet::noElements,
            .element_list_kill = quiet::noElements,
            .lookup_var = lookup};
}
