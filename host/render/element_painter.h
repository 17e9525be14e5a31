// Draws gauges from their element trees, as the simulator's panel system does: the
// painter walks a tree once into its draw operations (host/paint), and the
// executor carries them out: with Cairo, or on Windows with GDI+.
#pragma once

#include "drawing_executor.h"
#include "host/paint/gauge_painting.h"
#include "host/paint/lighting.h"
#include "host/panel/panel.h"

class ElementPainter {
public:
    // Reads the panel's trees, images and values; changes nothing of it.
    explicit ElementPainter(const Panel& panel, Lighting lighting = Lighting::Day);
    ElementPainter(const ElementPainter&) = delete;
    ElementPainter& operator=(const ElementPainter&) = delete;

    const Panel& panel() const { return panel_; }
    Lighting lighting() const { return lighting_; }
    void setLighting(Lighting lighting) { lighting_ = lighting; }

    // The gauge at the size of its root bitmap, transparent where nothing is drawn,
    // from its element tree. Throws ModuleError when its root element has no bitmap.
    Surface drawGauge(const GaugeHeader* gauge);
    // The size of the gauge's root bitmap.
    PixelSize gaugeSize(const GaugeHeader* gauge) const;

    // Carries out drawings of this panel, keeping its prepared bitmaps between frames.
    DrawingExecutor& executor() { return executor_; }

private:
    const Panel& panel_;
    Lighting lighting_;
    DrawingExecutor executor_;
};
