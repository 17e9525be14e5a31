/*
 * Draws a gauge by painting its element tree under the current lighting and running the operations
 * on one long-lived executor.
 */
#include "element_painter.h"

ElementPainter::ElementPainter(const Panel& panel, Lighting lighting)
    : panel_(panel), lighting_(lighting), executor_(panel) {}

PixelSize ElementPainter::gaugeSize(const GaugeHeader* gauge) const {
    return ::gaugeSize(panel_, gauge);
}

Surface ElementPainter::drawGauge(const GaugeHeader* gauge) {
    return executor_.draw(paintGauge(panel_, gauge, lighting_));
}
