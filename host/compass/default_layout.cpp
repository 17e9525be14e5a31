/*
 * Builds a panel description in memory, as if it had been read from a panel file, and has
 * placeGauges turn it into a layout. The compass gets fixed positions; if even one of its four
 * gauges is missing, the module's own gauges are lined up in a row instead.
 */
#include "default_layout.h"

#include <algorithm>
#include <iterator>
#include <string>

PanelLayout defaultLayout(const Panel& panel) {
    PanelFile file{"the default panel", {}, {{}}, {}, {}, {}};
    const struct {
        const char* gauge;
        int x, y;
    } places[] = {{"DMK", 20, 20}, {"DGMK", 340, 20}, {"VykKorrLamp", 660, 80},
                  {"DGMK_SoglKey", 660, 170}};
    int line = 0;
    // Another module than the compass: its own gauges side by side, each at its size
    // (known once placed), in linkage order.
    const GaugeModule& module = panel.module();
    if (!std::all_of(std::begin(places), std::end(places),
                     [&](const auto& p) { return module.findGauge(p.gauge) != nullptr; })) {
        for (int i = 0; i < module.gaugeCount(); ++i) {
            PanelGaugeLine g;
            g.line = ++line;
            g.key = "gauge" + std::string(i < 10 ? "0" : "") + std::to_string(i);
            g.file = module.fileName();
            g.gauge = module.gauge(i)->name;
            file.sections[0].gauges.push_back(g);
        }
        // This first placement serves only to learn the widths. The loop below matches its gauges
        // to the lines by index, so both must keep the same order. With widths 100 and 50 and a
        // margin m, the gauges start at m and 2m + 100.
        const PanelLayout sized = placeGauges(file, panel);
        int x = kPanelMargin;
        for (size_t i = 0; i < sized.gauges.size(); ++i) {
            file.sections[0].gauges[i].x = x;
            file.sections[0].gauges[i].y = kPanelMargin;
            x += sized.gauges[i].width + kPanelMargin;
        }
        return placeGauges(file, panel);
    }
    for (const auto& p : places) {
        PanelGaugeLine g;
        g.line = ++line;
        g.key = "gauge0" + std::to_string(line - 1);
        g.file = panel.module().fileName();
        g.gauge = p.gauge;
        g.x = p.x;
        g.y = p.y;
        file.sections[0].gauges.push_back(g);
    }
    return placeGauges(file, panel);
}
