// A gauge that points its header's element list outside its image as it runs.
#include "rewriting.h"

void rewriting::rewrite() { header.elementList = outside<ElementHeader**>(); }
