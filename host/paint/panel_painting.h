// A panel window walked once into its draw operations: the background, each gauge
// of the loaded module drawn from its tree and set into its place, other makers'
// gauges as labelled outlines.
#pragma once

#include "draw_ops.h"
#include "host/panel/panel.h"

struct PanelLayout;

// The panel's own surface, a dark blue-grey paint, under the painter's lighting
// like any unlit image.
inline constexpr uint32_t kPanelPaint = 0x3C4244;  // RGB(60, 66, 68)

// The panel's paint under that lighting.
Colour panelPaint(Lighting lighting);

// The section's background (its bitmap stretched over the window, pure black left
// transparent as the simulator shows a panel window; else its colour or the
// panel's paint), then each gauge drawn at its root bitmap's size and set into its
// place, scaled to its width and height; another file's gauge as a labelled
// outline. Throws ModuleError as paintGauge does.
PanelDrawing paintPanel(const Panel& panel, const PanelLayout& layout, Lighting lighting);
