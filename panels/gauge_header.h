// A gauge's header as the version-800 layout has it, built at compile time.
#pragma once

#include "panels/import_table.h"

// Each gauge's element-list routines hand the host that gauge's own first element.
// Before the host has written its services table they do nothing. `BeforeKill`, if
// any, is the gauge's own work before its list is killed.
template <ElementHeader** List, void (*BeforeKill)() = nullptr>
struct ElementListRoutines {
    static void GAUGE_CALL query() {
        if (const PanelServices* host = hostServices()) host->element_list_query(List[0]);
    }
    static void GAUGE_CALL install(void* resources) {
        if (const PanelServices* host = hostServices())
            host->element_list_install(List[0], resources);
    }
    static void GAUGE_CALL initialize() {
        if (const PanelServices* host = hostServices()) host->element_list_initialize(List[0]);
    }
    static void GAUGE_CALL update() {
        if (const PanelServices* host = hostServices()) host->element_list_update(List[0]);
    }
    static void GAUGE_CALL generate(uint32_t phase) {
        if (const PanelServices* host = hostServices())
            host->element_list_generate(List[0], phase);
    }
    static void GAUGE_CALL draw() {
        if (const PanelServices* host = hostServices()) host->element_list_plot(List[0]);
    }
    static void GAUGE_CALL kill() {
        if constexpr (BeforeKill != nullptr) BeforeKill();
        if (const PanelServices* host = hostServices()) host->element_list_kill(List[0]);
    }
};

template <ElementHeader** List, void (*BeforeKill)() = nullptr>
constexpr GaugeHeader gaugeHeader(const char* name, uint32_t widthMm, MouseRect* mouse,
                                  GaugeCallback callback) {
    using R = ElementListRoutines<List, BeforeKill>;
    return {.version = kGaugeHeaderVersion,
            .name = name,
            .elementList = List,
            .query = R::query,
            .install = R::install,
            .initialize = R::initialize,
            .update = R::update,
            .generate = R::generate,
            .draw = R::draw,
            .kill = R::kill,
            .widthMm = widthMm,
            .heightMm = 0,
            .xAdjust = 0.0f,
            .yAdjust = 0.0f,
            .position = {0, 0},
            .mouseTable = mouse,
            .callback = callback,
            .userData = 0};
}
