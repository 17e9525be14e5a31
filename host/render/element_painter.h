// Draws gauges from their element trees, as the simulator's panel system does:
// each element's bitmap, turned or chosen by the value its callback returned at the
// last update, children over their parents, under the panel's lighting.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "cairo_handles.h"
#include "host/panel/panel.h"
#include "host/paint/lighting.h"

class ElementPainter {
public:
    // Reads the panel's trees, images and values; changes nothing of it.
    explicit ElementPainter(const Panel& panel, Lighting lighting = Lighting::Day);
    ElementPainter(const ElementPainter&) = delete;
    ElementPainter& operator=(const ElementPainter&) = delete;

    Lighting lighting() const { return lighting_; }
    void setLighting(Lighting lighting) { lighting_ = lighting; }

    // The gauge at the size of its root bitmap, transparent where nothing is drawn,
    // from its element tree. Throws ModuleError when its root element has no bitmap.
    Surface drawGauge(const GaugeHeader* gauge);
    // The size of the gauge's root bitmap.
    PixelSize gaugeSize(const GaugeHeader* gauge) const;

private:
    // An element's bitmap ready to draw: lit, pure black transparent where the
    // element asks for it; a sprite's mask as coverage.
    struct Prepared {
        uint32_t key = 0;
        Surface image;
        Surface mask;
    };
    const Prepared* prepared(const ElementHeader* element);
    // Prepares the images of the tree's elements for the current lighting.
    void prepareTree(ElementHeader* first);

    void drawTree(const ElementHeader* element);
    void drawImage(const ElementHeader* element);
    void drawIcon(const ElementHeader* element);
    void drawSprite(const ElementHeader* element);
    void drawNeedle(const ElementHeader* element);
    void drawString(const ElementHeader* element);
    void paintTurned(const ElementHeader* element, cairo_surface_t* image,
                     const cairo_matrix_t& toGauge, cairo_surface_t* mask);

    const Panel& panel_;
    Lighting lighting_;
    cairo_t* target_ = nullptr;  // the picture being drawn, during drawGauge
    std::unordered_map<const ElementHeader*, Prepared> prepared_;
};
