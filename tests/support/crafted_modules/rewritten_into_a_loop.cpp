// A gauge that makes its needle child of itself as it runs: root, needle, needle, ...
#include "rewriting.h"

namespace {
ElementHeader* backToItself[2] = {&rewriting::needle.header, nullptr};
}  // namespace

void rewriting::rewrite() { needle.header.children = backToItself; }
