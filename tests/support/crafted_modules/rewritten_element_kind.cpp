// A gauge that gives its needle a kind the platform does not define as it runs.
#include "rewriting.h"

void rewriting::rewrite() { needle.header.kind = static_cast<ElementKind>(9); }
