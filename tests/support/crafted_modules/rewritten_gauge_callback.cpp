// A gauge that points its own gauge callback at its data as it runs.
#include "rewriting.h"

void rewriting::rewrite() { header.callback = reinterpret_cast<GaugeCallback>(&root); }
