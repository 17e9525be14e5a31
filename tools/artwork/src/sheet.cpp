// The sheet shows the palette images exactly as written: pure black is drawn
// as the checkerboard behind it. The assembled previews put card, needle,
// index and readout over each face the way the panel draws them.
#include "sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <stdexcept>

namespace artwork {
namespace {

using namespace geometry;

constexpr int kWidth = 1340;
constexpr int kMargin = 24;
constexpr int kLabelHeight = 34;

double rad(double degrees) { return degrees * std::numbers::pi / 180.0; }

// Opaque premultiplied surface of the palette image; black becomes clear.
cairo_surface_t* toSurface(const IndexedImage& image, int scale = 1) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width * scale, image.height * scale);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < image.height * scale; ++y)
        for (int x = 0; x < image.width * scale; ++x) {
            // Integer division repeats each source pixel scale times in both directions: at scale
            // 2, x = 6 and x = 7 both read column 3.
            const Rgb c = image.palette[image.pixels[static_cast<size_t>(y / scale) * image.width + x / scale]];
            const bool clear = c == Rgb{0, 0, 0};
            auto* p = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride) + x;
            *p = clear ? 0u : (0xFFu << 24) | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
        }
    // The pixels were written behind cairo's back, so it must be told before the surface is used
    // as a source.
    cairo_surface_mark_dirty(s);
    return s;
}

// The last squares may stick out past the area, so the clip trims them: a width of 20 draws
// columns at 0, 8 and 16, the last cut at 20. The restore removes the clip again.
void checkerboard(cairo_t* cr, double x, double y, double w, double h) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    for (int j = 0; j * 8 < h; ++j)
        for (int i = 0; i * 8 < w; ++i) {
            const double v = (i + j) % 2 ? 0.58 : 0.76;
            cairo_set_source_rgb(cr, v, v, v);
            cairo_rectangle(cr, x + i * 8, y + j * 8, 8, 8);
            cairo_fill(cr);
        }
    cairo_restore(cr);
}

// The baselines at 13 and 28 keep both lines inside the kLabelHeight strip that tiles leaves above
// each bitmap.
void label(cairo_t* cr, const Fonts& fonts, double x, double y, const std::string& line1, const std::string& line2) {
    cairo_set_font_face(cr, fonts.sans);
    cairo_set_source_rgb(cr, 0.92, 0.92, 0.9);
    cairo_set_font_size(cr, 13);
    cairo_move_to(cr, x, y + 13);
    cairo_show_text(cr, line1.c_str());
    cairo_set_source_rgb(cr, 0.7, 0.7, 0.7);
    cairo_set_font_size(cr, 11);
    cairo_move_to(cr, x, y + 28);
    cairo_show_text(cr, line2.c_str());
}

std::string hexId(uint32_t id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(id));
    return text;
}

// Lays tiles out left to right in rows. x and y mark where the next tile goes, and rowHeight is
// the tallest tile in the current row so far.
struct Flow {
    double x = kMargin, y = 0, rowHeight = 0;
    // Position of the next tile of the given size, wrapping at the sheet edge.
    std::pair<double, double> place(double w, double h) {
        // The usable right edge is 1340 - 24 = 1316, so a 300 wide tile at x = 1020 wraps. A tile
        // already at the left margin stays put even if too wide, since a new row would give it no
        // more room.
        if (x + w > kWidth - kMargin && x > kMargin) {
            x = kMargin;
            y += rowHeight + 18;
            rowHeight = 0;
        }
        const auto at = std::make_pair(x, y);
        // Narrow tiles still advance by 150 plus the margin, which leaves room for the label above
        // them: a 32 wide tile moves x by 174.
        x += std::max(w, 150.0) + kMargin;
        rowHeight = std::max(rowHeight, h);
        return at;
    }
    double end() const { return y + rowHeight; }
};

// Returns the y at which the content under the heading starts.
double heading(cairo_t* cr, const Fonts& fonts, double y, const char* text) {
    cairo_set_font_face(cr, fonts.sans);
    cairo_set_font_size(cr, 17);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, kMargin, y + 20);
    cairo_show_text(cr, text);
    return y + 34;
}

// Draws on a borrowed cairo context; the fonts and items are held by reference and must outlive
// the object. It owns the cached surfaces, so it must not be copied, or both copies would destroy
// them.
class Sheet {
public:
    Sheet(cairo_t* cr, const Fonts& fonts, const std::map<uint32_t, SheetItem>& items)
        : cr_(cr), fonts_(fonts), items_(items) {}

    // Converts a bitmap on first use and hands out the same surface afterwards. The cache keeps
    // ownership, so callers must not destroy the result. An id that is not among the items throws.
    cairo_surface_t* surface(uint32_t id) {
        auto it = items_.find(id);
        if (it == items_.end()) throw std::runtime_error("contact sheet: no bitmap " + hexId(id));
        auto& s = cache_[id];
        if (!s) s = toSurface(*it->second.image);
        return s;
    }

    ~Sheet() {
        for (auto& [id, s] : cache_) cairo_surface_destroy(s);
    }

    double tiles(double y, const std::vector<uint32_t>& ids, int scale) {
        Flow flow;
        flow.y = y;
        for (uint32_t id : ids) {
            const SheetItem& item = items_.at(id);
            const double w = item.image->width * scale, h = item.image->height * scale;
            // The label strip counts towards the tile's height, so the next row clears both label
            // and bitmap.
            const auto [x, ty] = flow.place(w, h + kLabelHeight);
            label(cr_, fonts_, x, ty, hexId(id) + "  " + item.file,
                  std::to_string(item.image->width) + " x " + std::to_string(item.image->height) + ", " +
                      std::to_string(item.image->bits) + " bpp" + (scale > 1 ? ", shown at 200%" : ""));
            checkerboard(cr_, x, ty + kLabelHeight, w, h);
            // Full-size surfaces come from the cache, while enlarged ones are made for this tile
            // alone and released below.
            cairo_surface_t* s = scale == 1 ? surface(id) : toSurface(*item.image, scale);
            cairo_set_source_surface(cr_, s, x, ty + kLabelHeight);
            cairo_paint(cr_);
            if (scale != 1) cairo_surface_destroy(s);
        }
        return flow.end();
    }

    // Draws one assembled dial with its top left corner at x, y. Layers go bottom to top: face,
    // card, needle, index, readout. Changing that order would hide one part behind another.
    void dial(double x, double y, uint32_t faceId, double course, double headingDeg, bool readout) {
        cairo_save(cr_);
        cairo_translate(cr_, x, y);
        cairo_set_source_surface(cr_, surface(faceId), 0, 0);
        cairo_paint(cr_);

        // The turned card is drawn into a group of its own so that it can be masked as a whole.
        // The group also saves the state, so the translation and rotation end at cairo_pop_group.
        cairo_push_group(cr_);
        cairo_translate(cr_, kDialX, kDialY);
        // Positive angles turn clockwise on the sheet, so a course of 30 turns the card 30 degrees
        // anticlockwise.
        cairo_rotate(cr_, rad(-course));
        cairo_set_source_surface(cr_, surface(0x1020), -128, -128);
        // The filter belongs to the source pattern, so it has to be set again after each new
        // source.
        cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_BILINEAR);
        cairo_paint(cr_);
        cairo_pattern_t* card = cairo_pop_group(cr_);
        cairo_set_source(cr_, card);
        // The mask stays unrotated. The card shows where bitmap 0x1021 is not pure black, because
        // toSurface makes black clear and the rest opaque.
        cairo_mask_surface(cr_, surface(0x1021), 0, 0);
        cairo_pattern_destroy(card);

        cairo_save(cr_);
        cairo_translate(cr_, kDialX, kDialY);
        // At equal heading and course the angle is -90, which points the bitmap's x axis straight
        // up. Heading 75 on course 030 gives -45, or 45 degrees clockwise from the top.
        cairo_rotate(cr_, rad(headingDeg - course - 90));
        // Offsetting by the hub puts the needle's pivot on the origin, which is the dial centre
        // here.
        cairo_set_source_surface(cr_, surface(0x1030), -kNeedleHubX, -kNeedleHubY);
        cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_BILINEAR);
        cairo_paint(cr_);
        cairo_restore(cr_);

        cairo_set_source_surface(cr_, surface(0x1040), kIndexX, kIndexY);
        cairo_paint(cr_);

        if (readout) {
            cairo_set_source_rgb(cr_, 40 / 255.0, 40 / 255.0, 40 / 255.0);
            cairo_rectangle(cr_, kReadoutX, kReadoutY, kReadoutW, kReadoutH);
            cairo_fill(cr_);
            char text[8];
            // The course is cut to whole degrees and padded to three digits, so 30 reads 030.
            std::snprintf(text, sizeof text, "%03d", static_cast<int>(course));
            cairo_set_font_face(cr_, fonts_.mono);
            cairo_set_font_size(cr_, 30);
            cairo_text_extents_t e;
            cairo_text_extents(cr_, text, &e);
            cairo_set_source_rgb(cr_, 210 / 255.0, 210 / 255.0, 210 / 255.0);
            // y_bearing is the distance from baseline to the top of the text, negative when
            // upwards. Subtracting it turns the centred top edge into the baseline that
            // cairo_show_text expects.
            cairo_move_to(cr_, kReadoutX + (kReadoutW - e.x_advance) / 2,
                          kReadoutY + (kReadoutH - e.height) / 2 - e.y_bearing);
            cairo_show_text(cr_, text);
        }
        cairo_restore(cr_);
    }

    // Paints the bitmaps at the same spot in the order given, so later ids cover earlier ones
    // wherever they are not black.
    void overlay(double x, double y, std::initializer_list<uint32_t> ids) {
        for (uint32_t id : ids) {
            cairo_set_source_surface(cr_, surface(id), x, y);
            cairo_paint(cr_);
        }
    }

private:
    cairo_t* cr_;
    const Fonts& fonts_;
    const std::map<uint32_t, SheetItem>& items_;
    std::map<uint32_t, cairo_surface_t*> cache_;
};

void drawSheet(cairo_t* cr, const Fonts& fonts, const std::map<uint32_t, SheetItem>& items, double& bottom) {
    Sheet sheet(cr, fonts, items);
    // The map is ordered by id, so the tiles appear in id order whatever the order of the list.
    std::vector<uint32_t> all;
    for (const auto& [id, item] : items) all.push_back(id);

    double y = heading(cr, fonts, 12, "Compass gauge bitmaps, 100% (pure black shown as checkerboard)");
    y = sheet.tiles(y, all, 1) + 20;
    y = heading(cr, fonts, y, "Small bitmaps, 200%");
    y = sheet.tiles(y, {0x1030, 0x1040, 0x1060, 0x1065, 0x1070}, 2) + 20;
    y = heading(cr, fonts, y, "Assembled on a panel, 100%");

    const double panelY = y;
    cairo_set_source_rgb(cr, 0.22, 0.25, 0.27);
    cairo_rectangle(cr, kMargin, panelY, kWidth - 2 * kMargin, 400);
    cairo_fill(cr);
    // The ids used from here on are fixed, so the items must include them; a missing one makes
    // surface throw.
    sheet.dial(kMargin + 20, panelY + 25, 0x1000, 30, 75, true);
    sheet.dial(kMargin + 360, panelY + 25, 0x1010, 300, 282, false);
    sheet.overlay(kMargin + 700, panelY + 60, {0x1060});
    sheet.overlay(kMargin + 780, panelY + 50, {0x1065});
    sheet.overlay(kMargin + 860, panelY + 50, {0x1065, 0x1070});
    label(cr, fonts, kMargin + 700, panelY + 130, "sync key; lamp unlit and lit",
          "DMK: course 030, heading 075, readout shown; DGMK: course 300, heading 282");
    // Reports the panel's lower edge, from which the caller works out the height of the finished
    // image.
    bottom = panelY + 400;
}

}  // namespace

void writeContactSheet(const std::vector<SheetItem>& list, const Fonts& fonts, const std::string& path) {
    std::map<uint32_t, SheetItem> items;
    // emplace keeps the first item if an id occurs twice.
    for (const SheetItem& item : list) items.emplace(item.id, item);

    // Lay out once on a tall scratch surface, then crop to what was used.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, 2400);
    cairo_t* cr = cairo_create(scratch);
    cairo_set_source_rgb(cr, 0.16, 0.17, 0.18);
    cairo_paint(cr);
    double bottom = 0;
    drawSheet(cr, fonts, items, bottom);
    cairo_destroy(cr);

    // One margin is left below the panel. The scratch surface is 2400 pixels tall, so the layout
    // has to end above that.
    const int height = static_cast<int>(std::ceil(bottom)) + kMargin;
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, height);
    cr = cairo_create(out);
    cairo_set_source_surface(cr, scratch, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    // The status is kept so that the surface can be released before a failure is thrown.
    const cairo_status_t status = cairo_surface_write_to_png(out, path.c_str());
    cairo_surface_destroy(out);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + path + ": " + cairo_status_to_string(status));
}

}  // namespace artwork
