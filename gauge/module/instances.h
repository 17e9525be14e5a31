// The module's run-time state: one record of each kind, shared by every instance of
// its gauge the host creates, zero at load and never freed.
#pragma once

#include "../controls/course_setter.h"
#include "../model/dgmk_compass.h"
#include "../model/dmk_compass.h"
#include "panels/host_services.h"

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

// Looks up the masked variables through the host, then converts them into `in`.
void refreshInputs(SimInputs& in, VarMask mask);
