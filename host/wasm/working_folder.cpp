// WASI gives a program folders, not a working folder: panelhost.mjs opens the root and
// passes the working folder as PWD, taken here before main, so relative paths mean
// what they mean to the person who typed them.
#include <cstdlib>
#include <unistd.h>

namespace {

[[gnu::constructor]] void enterWorkingFolder() {
    if (const char* pwd = std::getenv("PWD"); pwd != nullptr) (void)chdir(pwd);
}

}  // namespace
