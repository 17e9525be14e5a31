// A gauge that points its root's child list outside its image as it runs.
#include "rewriting.h"

void rewriting::rewrite() { root.header.children = outside<ElementHeader**>(); }
