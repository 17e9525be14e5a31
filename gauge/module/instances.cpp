/*
 * Owns the static state that the callbacks work on, and fills a compass's inputs by having the
 * host write the shared variables, then converting copies of them. Each course setter holds a
 * pointer to its own compass's heading.
 */
#include "instances.h"

#include "exports.h"

// Entries must stand in the order of the kVar slots, because the table is indexed by those
// constants.
constinit ModuleVarTable gModuleVars = {{
    {.token = kVarTokens[kVarTick]},
    {.token = kVarTokens[kVarTimeSec]},
    {.token = kVarTokens[kVarTurnRate]},
    {.token = kVarTokens[kVarBank]},
    {.token = kVarTokens[kVarSpeedLon]},
    {.token = kVarTokens[kVarSpeedLat]},
    {.token = kVarTokens[kVarHeading]},
    {.token = kVarTokens[kVarLatitude]},
    {.token = kVarTokens[kVarMagHeading]},
}};
constinit DmkCompass gDmk = {};
constinit DgmkCompass gDgmk = {};
constinit CourseSetter gDmkCourse = {0.0, 0, &gDmk.heading};
constinit CourseSetter gDgmkCourse = {0.0, 0, &gDgmk.heading};

void refreshInputs(SimInputs& in, VarMask mask) {
    const PanelServices* host = hostServices();
    SimValues values;
    for (int slot = 0; slot < kVarCount; ++slot) {
        if (mask & (1u << slot)) host->lookup_var(&gModuleVars.vars[slot]);
        // A slot outside the mask passes on whatever its last lookup left, whichever dial asked
        // for it.
        values.raw[slot] = gModuleVars.vars[slot].value;
    }
    convertInputs(in, values, mask);
}
