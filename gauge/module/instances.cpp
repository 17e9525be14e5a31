/*
 * Defines the module's shared records, initialized at build time so no start-up code runs; each
 * course setter points at its own dial's heading.
 */
#include "instances.h"

#include "exports.h"

// Keep slot order: refreshInput indexes this table by slot.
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
