// What the panel's files share between them: the panel the module's services act
// on, and the resource handle the host hands a gauge's install.
#pragma once

#include <cstdint>

class Panel;

// The module's services carry no context: they act on the panel being served, which
// serves all its modules at once.
extern Panel* gServed;

// The resource handle the host passes when it installs a gauge's elements.
inline void* const kResourceHandle = reinterpret_cast<void*>(uintptr_t{1});
