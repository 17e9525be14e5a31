// The module's run-time state: one record of each kind, shared by every instance of
// its gauge the host creates, zero at load and never freed.
#pragma once

#include <utility>

#include "../controls/course_setter.h"
#include "../model/dgmk_compass.h"
#include "../model/dmk_compass.h"
#include "panels/host_services.h"
#include "panels/import_table.h"

// One module variable per simulator variable, shared by both dials; each refreshes
// the ones it reads.
struct ModuleVarTable {
    ModuleVar vars[kVarCount];
};

extern ModuleVarTable gModuleVars;
extern DmkCompass gDmk;
extern DgmkCompass gDgmk;
extern CourseSetter gDmkCourse;
extern CourseSetter gDgmkCourse;

// Looks up one variable through the host and converts it into `in`, when the mask
// holds it.
template <VarMask mask, int slot>
inline void refreshInput(const PanelServices* host, SimInputs& in) {
    if constexpr ((mask & (1u << slot)) != 0) {
        ModuleVar& var = gModuleVars.vars[slot];
        host->lookup_var(&var);
        convertInput(in, slot, var.value);
    }
}

// Looks up the masked variables through the host, each converted into `in` as it
// comes: laid out at build time for the mask a dial reads, nothing but the host's
// calls and the conversions between them.
template <VarMask mask>
inline void refreshInputs(SimInputs& in) {
    const PanelServices* host = hostServices();
    [&]<int... slot>(std::integer_sequence<int, slot...>) {
        (refreshInput<mask, slot>(host, in), ...);
    }(std::make_integer_sequence<int, kVarCount>{});
}
