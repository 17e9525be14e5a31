// A gauge's element tree walked once into its draw operations, as the simulator's
// panel system draws it: each element's bitmap, turned or chosen by the value its
// callback returned at the last update, children over their parents, under the
// panel's lighting.
#pragma once

#include "draw_ops.h"
#include "host/panel/panel.h"

// The modules whose bitmaps drawings name, in the order an ImageRef numbers them.
std::vector<const GaugeModule*> servedModules(const Panel& panel);
// The place of the gauge's module among them. Throws ModuleError when the panel
// serves no such gauge.
uint32_t moduleIndex(const Panel& panel, const GaugeHeader* gauge);

// A bitmap a drawing of the panel can name, and its pixels.
struct NamedBitmap {
    ImageRef image;
    const Bitmap* bitmap = nullptr;
};
// Every module bitmap the panel loaded for its gauges' elements, with each sprite's
// and moving image's mask and each icon's consecutive images, once each, by module
// and id.
std::vector<NamedBitmap> namedBitmaps(const Panel& panel);

// The light of a frame drawn by day or by night.
FrameLighting frameLighting(Lighting lighting);

// The size of the gauge's root bitmap. Throws ModuleError when its root element has
// no bitmap.
PixelSize gaugeSize(const Panel& panel, const GaugeHeader* gauge);

// The gauge's operations, from its element tree; reads the panel's trees, images
// and values and changes nothing of them. Throws ModuleError when its root element
// has no bitmap.
GaugeDrawing paintGauge(const Panel& panel, const GaugeHeader* gauge, Lighting lighting);
