// The compass module linked into the program (the WebAssembly build): its exports and
// its bitmaps' table, checked as a loaded module is; and its run-time state, which a
// program that links it in can keep and put back.
#pragma once

#include "gauge/module/instances.h"
#include "host/loader/gauge_module.h"

GaugeModule linkedCompass();

// The module's whole run-time state: its records, zero at load, which its updates and
// its mouse handlers change and nothing else does. Taken between two updates and put
// back later, the module goes on from there as it went the first time; the panel's
// element values are made again by the next update.
struct CompassState {
    ModuleVarTable vars;
    DmkCompass dmk;
    DgmkCompass dgmk;
    CourseSetter dmkCourse;
    CourseSetter dgmkCourse;
};

inline CompassState saveCompassState() { return {gModuleVars, gDmk, gDgmk, gDmkCourse, gDgmkCourse}; }

inline void restoreCompassState(const CompassState& state) {
    gModuleVars = state.vars;
    gDmk = state.dmk;
    gDgmk = state.dgmk;
    gDmkCourse = state.dmkCourse;
    gDgmkCourse = state.dgmkCourse;
}
