// A gauge that points its needle's callback at its own data as it runs.
#include "rewriting.h"

void rewriting::rewrite() { needle.callback = reinterpret_cast<ElementCallback>(&needle); }
