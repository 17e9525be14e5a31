// The panel as one picture: its gauges drawn over the panel's surface.
#pragma once

#include <filesystem>

#include "element_painter.h"
#include "host/layout/panel_layout.h"
#include "host/paint/panel_painting.h"

// Fills the picture with the panel's paint under that lighting.
void paintPanelSurface(cairo_t* cr, Lighting lighting);

// The section's background (its bitmap, its colour or the panel's paint), then
// each gauge drawn at its root bitmap's size and set into its place, scaled to its
// width and height; another file's gauge is drawn as a labelled outline.
Surface drawPanel(ElementPainter& painter, const PanelLayout& layout);
// The same as a frame of the panel system: its gauges told, generate and draw
// (services 8 to 11) around the drawing.
Surface drawPanelFrame(Panel& panel, ElementPainter& painter, const PanelLayout& layout);

// Throws InputError naming the file when it cannot be written.
void writePng(cairo_surface_t* picture, const std::filesystem::path& path);
