// A gauge that points its mouse table outside its image as it runs.
#include "rewriting.h"

void rewriting::rewrite() { header.mouseTable = outside<MouseRect*>(); }
