// A panel window walked once into its draw operations: the background, each gauge
// of the loaded module drawn from its tree and set into its place, other makers'
// gauges as labelled outlines.
#pragma once

#include <cstdint>
#include <vector>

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

// The window's drawing in layers, for a page that draws what does not change once and
// each frame only the rest: under it, the background and the outlines of other
// makers' gauges that nothing drawn later comes before and overlaps; over it, those
// that nothing drawn earlier comes after and overlaps; between, the module's gauges
// and the outlines caught among them, in their order. Laid one on the other they make
// paintPanel's picture.
enum class DrawingLayer : uint8_t { Under, Moving, Above };

// Each of the layout's gauges' layer.
std::vector<DrawingLayer> drawingLayers(const PanelLayout& layout);

// The gauges of one layer among `count` of the layout's from `first` (a layer drawn
// once may be drawn in parts); the background with the part of the layer under from 0.
PanelDrawing paintPanelLayer(const Panel& panel, const PanelLayout& layout, Lighting lighting,
                             const std::vector<DrawingLayer>& layers, DrawingLayer layer,
                             size_t first = 0, size_t count = SIZE_MAX);
