/*
 * Converts a double to a 32-bit tick, clamping first because an out-of-range cast is undefined.
 */
#include "sim_inputs.h"

int32_t tickFromValue(double value) {
    if (value >= 2147483648.0) return INT32_MAX;
    if (value <= -2147483649.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}
