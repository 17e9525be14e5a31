// Feeds the scenario reader any text. It returns a scenario or throws InputError
// naming the file and line; it never crashes, and no other exception leaves it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/scenario/scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const Scenario s = parseScenario(text, "s.toml");
        if (s.legs.empty()) {
            std::fprintf(stderr, "a scenario without legs was accepted\n");
            std::abort();
        }
    } catch (const InputError& e) {
        if (std::string(e.what()).rfind("s.toml:", 0) != 0) {
            std::fprintf(stderr, "error without its place: %s\n", e.what());
            std::abort();
        }
    }
    return 0;
}
