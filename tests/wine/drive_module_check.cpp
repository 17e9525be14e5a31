// A gauge module loaded and driven as a panel drives it, in the Windows host's own
// code: its gauges attached to their window, then updated once. Says what the host
// refused and exits 1, or exits 0 when the module ran. A refused module whose gauges
// count their calls in their headers' user data (the crafted ones do) must get none
// once refused, as the panel closes: else it says so and exits 3.
#include <cstdio>
#include <exception>
#include <optional>
#include <vector>

#include "host/panel/panel.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: drive_module_check MODULE\n");
        return 2;
    }
    std::optional<GaugeModule> module;
    std::optional<Panel> panel;
    try {
        module.emplace(argv[1]);
        panel.emplace(*module);
        panel->attachWindow();
        panel->update();
    } catch (const std::exception& e) {
        std::vector<uint32_t> counts;
        for (int i = 0; module && i < module->gaugeCount(); ++i) counts.push_back(module->gauge(i)->userData);
        panel.reset();
        for (size_t i = 0; i < counts.size(); ++i) {
            if (module->gauge(int(i))->userData != counts[i]) {
                std::fprintf(stderr, "drive_module_check: gauge %zu called after its refusal\n", i);
                return 3;
            }
        }
        std::fprintf(stderr, "drive_module_check: error: %s\n", e.what());
        return 1;
    }
    return 0;
}
