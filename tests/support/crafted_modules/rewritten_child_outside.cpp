// A gauge that points its root's child list entry outside its image as it runs.
#include "rewriting.h"

void rewriting::rewrite() { children[0] = outside<ElementHeader*>(); }
