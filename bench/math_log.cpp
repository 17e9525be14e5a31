// Linked into the recording build of the module, whose references to the math
// functions the linker redirects here (--wrap): each call is logged, then made.
#include "math_log.h"

extern "C" {
double __real_sin(double);
double __real_cos(double);
void __real_sincos(double, double*, double*);
double __real_atan(double);
double __real_asin(double);
double __real_pow(double, double);
}

namespace {

MathLog gLog;

void record(MathFn fn, double x, double y = 0.0) {
    if (gLog.count == MathLog::kCapacity) {
        gLog.overflowed = true;
        return;
    }
    gLog.calls[gLog.count++] = {fn, x, y};
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) MathLog* RemoteCompassMathLog() { return &gLog; }

double __wrap_sin(double x) {
    record(MathFn::Sin, x);
    return __real_sin(x);
}
double __wrap_cos(double x) {
    record(MathFn::Cos, x);
    return __real_cos(x);
}
void __wrap_sincos(double x, double* s, double* c) {
    record(MathFn::SinCos, x);
    __real_sincos(x, s, c);
}
double __wrap_atan(double x) {
    record(MathFn::Atan, x);
    return __real_atan(x);
}
double __wrap_asin(double x) {
    record(MathFn::Asin, x);
    return __real_asin(x);
}
double __wrap_pow(double x, double y) {
    record(MathFn::Pow, x, y);
    return __real_pow(x, y);
}

}
