/*
 * Draws a laid-out panel through the painter's executor, alone or inside a frame of the panel
 * system, and breaks captions into lines, filling each before starting the next.
 */
#include "panel_picture.h"


Surface drawPanel(ElementPainter& painter, const PanelLayout& layout) {
    return painter.executor().draw(paintPanel(painter.panel(), layout, painter.lighting()),
                                   layout.background);
}

Surface drawPanelFrame(Panel& panel, ElementPainter& painter, const PanelLayout& layout) {
    Surface picture;
    panel.drawFrame([&] { picture = drawPanel(painter, layout); });
    return picture;
}

std::vector<std::string> captionLines(const Caption& caption, int width,
                                      const std::function<int(const std::string&)>& across) {
    std::vector<std::string> lines;
    for (const std::string& piece : caption) {
        // A piece wider than `width` still gets a line to itself, so a returned line can exceed
        // `width`.
        if (!lines.empty() && across(lines.back() + " " + piece) <= width) {
            lines.back() += " " + piece;
        } else {
            lines.push_back(piece);
        }
    }
    return lines;
}
