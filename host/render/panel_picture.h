// The panel as one picture: its gauges drawn over the panel's surface. The same on
// both executors: Cairo's (cairo_pictures.cpp), GDI+'s on Windows (gdiplus_pictures.cpp).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "element_painter.h"
#include "host/layout/panel_layout.h"
#include "host/paint/panel_painting.h"

#ifndef _WIN32
// Fills the picture with the panel's paint under that lighting.
void paintPanelSurface(cairo_t* cr, Lighting lighting);
#endif

// The section's background (its bitmap, its colour or the panel's paint), then
// each gauge drawn at its root bitmap's size and set into its place, scaled to its
// width and height; another file's gauge is drawn as a labelled outline.
Surface drawPanel(ElementPainter& painter, const PanelLayout& layout);
// The same as a frame of the panel system: its gauges told, generate and draw
// (services 8 to 11) around the drawing.
Surface drawPanelFrame(Panel& panel, ElementPainter& painter, const PanelLayout& layout);

// A caption in pieces, each ending in its own punctuation, set on as few lines as fit
// across `width`: "After 100 updates, magnetic heading 75:", "DMK course 30, …;".
using Caption = std::vector<std::string>;
// The lines, by the width `across` gives a line (its margins included).
std::vector<std::string> captionLines(const Caption& caption, int width,
                                      const std::function<int(const std::string&)>& across);
// Pictures stacked on the panel's paint, each under its caption, in Liberation Sans.
inline constexpr int kCaptionHeight = 30;      // of a caption of one line
inline constexpr int kCaptionLineHeight = 18;  // each line more
inline constexpr double kCaptionSize = 14;
Surface captioned(const std::vector<std::pair<Caption, const Surface*>>& parts, Lighting lighting);

// Throws InputError naming the file when it cannot be written.
void writePng(Surface::pointer picture, const std::filesystem::path& path);
