#include "module_call.h"

CurrentCall gCurrentCall;

ModuleCall::ModuleCall(Panel& panel, const GaugeModule* module, const ServedGauge* gauge,
                       const char* routine, int x87Precision)
    : was_(gCurrentCall), precision_(x87Precision) {
    gCurrentCall = {&panel, module, gauge, routine};
}

ModuleCall::~ModuleCall() { gCurrentCall = was_; }
