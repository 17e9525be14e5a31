// A gauge module loaded and driven as a panel drives it, in the Windows host's own
// code: its gauges attached to their window, then updated once. Says what the host
// refused and exits 1, or exits 0 when the module ran.
#include <cstdio>
#include <exception>

#include "host/panel/panel.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: drive_module_check MODULE\n");
        return 2;
    }
    try {
        GaugeModule module(argv[1]);
        Panel panel(module);
        panel.attachWindow();
        panel.update();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "drive_module_check: error: %s\n", e.what());
        return 1;
    }
    return 0;
}
