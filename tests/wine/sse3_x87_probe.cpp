// Instructions of SSE3 and later that use no SSE register: SSE3's x87 conversion
// (fisttp) and the population count. The instruction scan must find these too.
#include <cstdint>

int32_t probeTruncated(double a) { return static_cast<int32_t>(a); }
int32_t probeBitsSet(uint32_t x) { return __builtin_popcount(x); }
