/*
 * Describes the four gauges as a one-section PanelFile built in memory and has placeGauges lay it
 * out, with the gauge file name taken from the panel's own module.
 */
#include "default_layout.h"

#include <string>

PanelLayout defaultLayout(const Panel& panel) {
    PanelFile file{"the default panel", {}, {{}}, {}, {}, {}};
    const struct {
        const char* gauge;
        int x, y;
    } places[] = {{"DMK", 20, 20}, {"DGMK", 340, 20}, {"VykKorrLamp", 660, 80},
                  {"DGMK_SoglKey", 660, 170}};
    int line = 0;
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
