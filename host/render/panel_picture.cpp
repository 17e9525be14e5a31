#include "panel_picture.h"

#include "host/flight.h"

Surface drawPanel(ElementPainter& painter, const PanelLayout& layout) {
    Surface picture(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, layout.width, layout.height));
    Context cr(cairo_create(picture.get()));
    const uint32_t paint = lit(kPanelPaint, lightOn(0, painter.lighting()));
    cairo_set_source_rgb(cr.get(), ((paint >> 16) & 0xFF) / 255.0, ((paint >> 8) & 0xFF) / 255.0,
                         (paint & 0xFF) / 255.0);
    cairo_paint(cr.get());
    for (const PlacedGauge& placed : layout.gauges) {
        const Surface gauge = painter.drawGauge(placed.gauge);
        const int width = cairo_image_surface_get_width(gauge.get());
        const int height = cairo_image_surface_get_height(gauge.get());
        cairo_save(cr.get());
        cairo_translate(cr.get(), placed.x, placed.y);
        cairo_scale(cr.get(), double(placed.width) / width, double(placed.height) / height);
        cairo_set_source_surface(cr.get(), gauge.get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_GOOD);
        cairo_paint(cr.get());
        cairo_restore(cr.get());
    }
    cairo_surface_flush(picture.get());
    return picture;
}

void writePng(cairo_surface_t* picture, const std::filesystem::path& path) {
    const cairo_status_t status = cairo_surface_write_to_png(picture, path.c_str());
    if (status != CAIRO_STATUS_SUCCESS) {
        throw InputError(path.string() + ": cannot write the picture (" +
                         cairo_status_to_string(status) + ")");
    }
}
