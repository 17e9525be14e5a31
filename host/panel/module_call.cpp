/*
 * Defines the single call record that ModuleCall saves, replaces and restores.
 */
#include "module_call.h"

CurrentCall gCurrentCall;
