// Double arithmetic, a conversion and a comparison, compiled for SSE2: what the
// instruction scan must find.
#include <cstdint>

double probeScaled(double a, double b) { return a * b + 1.0; }
int32_t probeTruncated(double a) { return static_cast<int32_t>(a); }
bool probeBelow(double a, double b) { return a < b; }
