// Platform matters of the gauge module: calling convention and exported symbols.
#pragma once

#if defined(_WIN32) && !defined(_WIN64)
// The panel system calls gauges with the Windows standard calling convention.
#define GAUGE_CALL __stdcall
#else
#define GAUGE_CALL
#endif

#if defined(_WIN32)
#define GAUGE_EXPORT __declspec(dllexport)
#else
#define GAUGE_EXPORT __attribute__((visibility("default")))
#endif
