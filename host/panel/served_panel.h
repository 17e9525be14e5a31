// What the panel's files share between them.
#pragma once

#include <cstdint>

// The resource handle the host passes when it installs a gauge's elements.
inline void* const kResourceHandle = reinterpret_cast<void*>(uintptr_t{1});

// No system maps memory in the lowest 64 KiB: a pointer there is null, or a field
// of a null record.
inline constexpr uintptr_t kNullRegionBytes = 0x10000;
inline bool nullish(const void* p) { return reinterpret_cast<uintptr_t>(p) < kNullRegionBytes; }
