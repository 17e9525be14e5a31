// The draw operations carried out with Cairo.
#include "drawing_executor.h"

#include <algorithm>
#include <map>
#include <vector>
#include <cstdio>
#include <string>

#include "fonts.h"
#include "host/errors.h"
#include "host/paint/gauge_painting.h"

namespace {

// The order is that of cairo_matrix_t's fields, column by column: x becomes xx * x + xy * y + x0,
// and y becomes yx * x + yy * y + y0.
cairo_matrix_t cairoMatrix(const Affine& a) { return {a.xx, a.yx, a.xy, a.yy, a.x0, a.y0}; }

// Cairo takes the channels unmultiplied here and applies the alpha itself, unlike the pixels
// litPicture writes.
void setSource(cairo_t* cr, Colour c) {
    cairo_set_source_rgba(cr, ((c.rgb >> 16) & 0xFF) / 255.0, ((c.rgb >> 8) & 0xFF) / 255.0,
                          (c.rgb & 0xFF) / 255.0, c.alpha);
}

cairo_filter_t cairoFilter(Filter filter) {
    switch (filter) {
        case Filter::Nearest: return CAIRO_FILTER_NEAREST;
        case Filter::Bilinear: return CAIRO_FILTER_BILINEAR;
        case Filter::Scaling: return CAIRO_FILTER_GOOD;
    }
    return CAIRO_FILTER_GOOD;
}

}  // namespace

// Premultiplied, as Cairo keeps its pixels: each channel lit, then times the alpha.
Surface DrawingExecutor::litPicture(const Bitmap& bitmap, bool transparentBlack, bool alpha, Light light) {
    // Without an alpha channel to honour, every pixel not left out as black is opaque.
    const bool partial = alpha && !bitmap.alpha.empty();
    Surface surface = imageSurface(CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height);
    // Cairo asks for a flush before its pixels are touched directly and for mark_dirty afterwards,
    // or it may go on using what it held before.
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int32_t y = 0; y < bitmap.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(stride));
        for (int32_t x = 0; x < bitmap.width; ++x) {
            const uint32_t rgb = bitmap.at(x, y);
            // Tested on the bitmap's own colour, before the light: a dark pixel that a dim light
            // turns black must stay opaque.
            if (transparentBlack && rgb == 0) {
                row[x] = 0;
                continue;
            }
            const uint32_t shown = lit(rgb, light);
            if (!partial) {
                row[x] = 0xFF000000u | shown;
                continue;
            }
            const uint32_t a = bitmap.alpha[size_t(y) * size_t(bitmap.width) + size_t(x)];
            // Rounded to nearest: channel 200 at alpha 128 gives (25600 + 127) / 255 = 100. A full
            // channel of 255 gives exactly the alpha, so no channel exceeds it, as premultiplied
            // pixels require.
            auto times = [a](uint32_t c) { return (c * a + 127) / 255; };
            row[x] = a << 24 | times(shown >> 16 & 0xFF) << 16 | times(shown >> 8 & 0xFF) << 8 | times(shown & 0xFF);
        }
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

// Full coverage where the mask is not pure black.
Surface DrawingExecutor::maskPicture(const Bitmap& bitmap) {
    Surface surface = imageSurface(CAIRO_FORMAT_A8, bitmap.width, bitmap.height);
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int32_t y = 0; y < bitmap.height; ++y) {
        for (int32_t x = 0; x < bitmap.width; ++x) {
            // One byte a pixel, but rows are padded, so they are stepped by the stride and not by
            // the width.
            data[static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x)] = bitmap.at(x, y) != 0 ? 0xFF : 0x00;
        }
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

namespace {

// Covers the whole picture, as the operations that clip undo their clip before they end.
void fill(cairo_t* cr, const FillOp& op) {
    setSource(cr, op.colour);
    cairo_paint(cr);
}

void rect(cairo_t* cr, const RectOp& op) {
    cairo_save(cr);
    cairo_rectangle(cr, op.rect.x, op.rect.y, op.rect.width, op.rect.height);
    if (op.fill) {
        setSource(cr, *op.fill);
        // The path is kept for the outline, which is drawn second and so lies over the fill's
        // edge.
        cairo_fill_preserve(cr);
    }
    if (op.stroke) {
        // An empty list turns dashing off and gives a solid line.
        cairo_set_dash(cr, op.stroke->dashes.data(), static_cast<int>(op.stroke->dashes.size()), 0);
        cairo_set_line_width(cr, op.stroke->width);
        setSource(cr, op.stroke->colour);
        cairo_stroke(cr);
    }
    // A fill without a stroke leaves the path behind, and cairo_restore does not bring back paths:
    // uncleared, the rectangle would join the next operation's path.
    cairo_new_path(cr);
    cairo_restore(cr);
}

void drawLabel(cairo_t* cr, const LabelOp& op) {
    cairo_save(cr);
    cairo_rectangle(cr, op.clip.x, op.clip.y, op.clip.width, op.clip.height);
    cairo_clip(cr);
    cairo_set_font_face(cr, fontFace(op.font.family, op.font.weight));
    cairo_set_font_size(cr, op.size);
    setSource(cr, op.colour);
    // The point is the left end of the text's baseline, not the top of its box.
    cairo_move_to(cr, op.x, op.y);
    cairo_show_text(cr, op.text.c_str());
    cairo_restore(cr);
}

// With start 10, room 100 and size 40, Centre gives 40 and End gives 70. A size beyond the room
// gives a place before the start for both, so the content sticks out and the caller's clip cuts
// it.
double aligned(Align align, double start, double room, double size) {
    switch (align) {
        case Align::Start: return start;
        case Align::Centre: return start + (room - size) / 2.0;
        case Align::End: return start + room - size;
    }
    return start;
}

// The mean advance of the printable ASCII characters of the face set, at 100 pixels:
// what the platform's fonts call their average character width. Measured once a
// face; faces live as long as the process.
double meanAdvanceAt100(cairo_t* cr) {
    // Needs the face set at size 100 by the caller: the result is stored by face alone, so a value
    // measured at another size would be kept for good.
    static std::map<cairo_font_face_t*, double> means;
    const auto [it, added] = means.try_emplace(cairo_get_font_face(cr), 0.0);
    if (!added) return it->second;
    double sum = 0;
    int count = 0;
    char c[2] = {' ', '\0'};
    // Runs from the space to 0x7E, 95 characters, so the count is not zero at the division.
    for (; c[0] < 0x7F; ++c[0], ++count) {
        cairo_text_extents_t extents;
        cairo_text_extents(cr, c, &extents);
        sum += extents.x_advance;
    }
    return it->second = sum / count;
}

// The font's size from the line's height (its ascent plus descent) or its em,
// narrowed where characters of the mean width, as many as the element holds, would
// not fit across; each line aligned across, all of them down, run after run.
void textBox(cairo_t* cr, const TextBoxOp& op) {
    const Rect& box = op.box;
    cairo_save(cr);
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    cairo_clip(cr);
    setSource(cr, op.background);
    // The clip confines the paint to the box.
    cairo_paint(cr);

    cairo_set_font_face(cr, fontFace(op.font));
    cairo_set_font_size(cr, 100.0);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    // At size 100 the metrics serve as percentages: an ascent of 90 and a descent of 22 with a
    // line height of 14 give 100 * 14 / 112 = 12.5.
    double size = op.emSize > 0 ? op.emSize : 100.0 * op.lineHeight / (font.ascent + font.descent);
    if (op.fitChars > 0) {
        const double mean = meanAdvanceAt100(cr);
        // Ten characters of mean advance 50 in a box 40 wide allow 100 * 40 / (10 * 50) = 8. The
        // limit can only make the text smaller.
        if (mean > 0) size = std::min(size, 100.0 * box.width / (op.fitChars * mean));
    }
    cairo_set_font_size(cr, size);
    // Read again, since the metrics held so far are those of size 100.
    cairo_font_extents(cr, &font);
    const double line = font.ascent + font.descent;
    const double top = aligned(op.down, box.y, box.height, line * double(op.lines.size()));
    for (size_t l = 0; l < op.lines.size(); ++l) {
        // The whole line is measured before any of it is drawn, as its start depends on its full
        // width; the advances are kept to step from run to run.
        std::vector<double> advances;
        double width = 0;
        for (const TextRun& run : op.lines[l]) {
            cairo_text_extents_t extents;
            cairo_text_extents(cr, run.text.c_str(), &extents);
            advances.push_back(extents.x_advance);
            width += extents.x_advance;
        }
        double x = aligned(op.across, box.x, box.width, width);
        const double baseline = top + line * double(l) + font.ascent;
        for (size_t r = 0; r < op.lines[l].size(); ++r) {
            const TextRun& run = op.lines[l][r];
            setSource(cr, run.colour);
            cairo_move_to(cr, x, baseline);
            cairo_show_text(cr, run.text.c_str());
            // The text leaves a current point behind; it is cleared so that the underline is
            // filled on its own.
            cairo_new_path(cr);
            if (run.underline) {
                cairo_rectangle(cr, x, baseline + size / 10, advances[r], size / 16);
                cairo_fill(cr);
            }
            x += advances[r];
        }
    }
    cairo_restore(cr);
}

}  // namespace

// The image's pixels are mapped through the inverse of its transform; only its
// part shows, and with a mask only where the mask covers.
void DrawingExecutor::drawImage(cairo_t* cr, const ImageOp& op, Frame& frame) {
    cairo_matrix_t toImage = cairoMatrix(op.transform);
    // A transform that flattens the image to nothing has no inverse: nothing is drawn, and no
    // picture is prepared for it.
    if (cairo_matrix_invert(&toImage) != CAIRO_STATUS_SUCCESS) return;
    cairo_surface_t* surface = prepared(op, frame);
    Pattern pattern(cairo_pattern_create_for_surface(surface));
    cairo_pattern_set_matrix(pattern.get(), &toImage);
    // Outside the image the pattern is transparent, so painting everywhere below changes only what
    // the image reaches.
    cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_NONE);
    cairo_pattern_set_filter(pattern.get(), cairoFilter(op.filter));
    // A whole image goes without a clip, so its edges are left to the filter.
    const bool whole = op.part == Rect{0, 0, double(op.width), double(op.height)};
    if (!whole) {
        cairo_save(cr);
        const cairo_matrix_t toPicture = cairoMatrix(op.transform);
        cairo_transform(cr, &toPicture);
        cairo_rectangle(cr, op.part.x, op.part.y, op.part.width, op.part.height);
        // The rectangle's corners were mapped as they were added, so the clip keeps its turned
        // shape. The matrix must be plain again before the source is set, or the transform would
        // apply to the pattern a second time.
        cairo_identity_matrix(cr);
        cairo_clip(cr);
    }
    cairo_set_source(cr, pattern.get());
    if (op.mask) {
        cairo_matrix_t toMask = cairoMatrix(op.mask->transform);
        // A mask flattened to nothing covers nothing, so the image is not painted at all.
        if (cairo_matrix_invert(&toMask) == CAIRO_STATUS_SUCCESS) {
            Pattern mask(cairo_pattern_create_for_surface(preparedMask(op.mask->image, frame)));
            cairo_pattern_set_matrix(mask.get(), &toMask);
            cairo_mask(cr, mask.get());
        }
    } else {
        cairo_paint(cr);
    }
    if (!whole) cairo_restore(cr);
}

// A gauge's own picture, drawn from its operations, set into the panel.
void DrawingExecutor::placeGauge(cairo_t* cr, const PlaceGaugeOp& op, Frame& frame) {
    if (frame.gaugeDrawings == nullptr || op.gauge >= frame.gaugeDrawings->size()) {
        throw std::runtime_error("a gauge placed that the drawing does not hold");
    }
    cairo_matrix_t toGauge = cairoMatrix(op.transform);
    // Checked before the gauge is drawn, which would be wasted work here.
    if (cairo_matrix_invert(&toGauge) != CAIRO_STATUS_SUCCESS) return;
    // Drawn anew for each placement; what lasts between frames is the prepared bitmaps. The nested
    // draw has a frame without gauge drawings, so a gauge that tries to place another throws above
    // instead of recursing.
    const Surface gauge = draw((*frame.gaugeDrawings)[op.gauge]);
    Pattern pattern(cairo_pattern_create_for_surface(gauge.get()));
    cairo_pattern_set_matrix(pattern.get(), &toGauge);
    cairo_pattern_set_filter(pattern.get(), cairoFilter(op.filter));
    cairo_set_source(cr, pattern.get());
    cairo_paint(cr);
}

// Carried out in the order of the list, so a later operation covers an earlier one.
void DrawingExecutor::run(cairo_t* cr, const std::vector<DrawOp>& ops, Frame& frame) {
    for (const DrawOp& op : ops) {
        std::visit(Overloaded{[&](const FillOp& o) { fill(cr, o); },
                              [&](const ImageOp& o) { drawImage(cr, o, frame); },
                              [&](const TextBoxOp& o) { textBox(cr, o); },
                              [&](const LabelOp& o) { drawLabel(cr, o); },
                              [&](const RectOp& o) { rect(cr, o); },
                              [&](const PlaceGaugeOp& o) { placeGauge(cr, o, frame); }},
                   op);
    }
}

Surface DrawingExecutor::draw(const GaugeDrawing& drawing) {
    Surface picture = imageSurface(CAIRO_FORMAT_ARGB32, drawing.width, drawing.height);
    Context cr(cairo_create(picture.get()));
    setPlainFontOptions(cr.get());
    Frame frame{drawing.width, drawing.height};
    run(cr.get(), drawing.ops, frame);
    // The context holds on to its first error, so this one check after the run speaks for all the
    // gauge's operations.
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
        throw ModuleError("gauge " + drawing.gauge + ": drawing failed: " +
                          cairo_status_to_string(cairo_status(cr.get())));
    }
    cairo_surface_flush(picture.get());
    return picture;
}

Surface DrawingExecutor::draw(const PanelDrawing& drawing,
                              const std::shared_ptr<const Bitmap>& background) {
    // Must come before the run: prepared() compares image, light and flags but not the bitmap, and
    // would hand out the former background's picture.
    keepBackground(background);
    Surface picture = imageSurface(CAIRO_FORMAT_ARGB32, drawing.width, drawing.height);
    Context cr(cairo_create(picture.get()));
    setPlainFontOptions(cr.get());
    // The frame borrows the background and the drawings; the caller's references keep both alive
    // until the run is over.
    Frame frame{drawing.width, drawing.height, background.get(), &drawing.gauges};
    run(cr.get(), drawing.ops, frame);
    checkDrawn(cr.get());
    cairo_surface_flush(picture.get());
    return picture;
}
