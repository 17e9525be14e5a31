// Pictures compared with their references pixel by pixel. A picture that differs is
// written with a diff beside it under the build's golden-failures/ folder;
// UPDATE_GOLDEN=1 rewrites the references instead.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/drawn_panel.h"
#include "host/render/panel_picture.h"

namespace golden {

namespace fs = std::filesystem;

// Per channel, of 255: room for rounding in the filtering, none for a moved mark.
inline constexpr int kTolerance = 3;

// A pixel counts as differing when one of its channels is off by more than kTolerance. The worst
// difference is taken over all pixels, so it can be 3 while none differs.
struct Comparison {
    int differing = 0;
    int worst = 0;
};

// Walks the size of the actual picture and reads the reference at the same places, so both must
// have the same size; expectGolden() checks that first. The diff reaches the disk only if some
// pixel differs.
inline Comparison compare(const Picture& actual, const Picture& reference, const fs::path& diffPath) {
    Comparison c;
    const int w = actual.width(), h = actual.height();
    Surface diff(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
    auto* out = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(diff.get()));
    // Cairo gives the stride in bytes and may pad rows; a quarter of it steps the 32-bit pixels.
    const int stride = cairo_image_surface_get_stride(diff.get()) / 4;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Rgba a = actual.at(x, y), r = reference.at(x, y);
            const int d = std::max({std::abs(a.r - r.r), std::abs(a.g - r.g), std::abs(a.b - r.b),
                                    std::abs(a.a - r.a)});
            c.worst = std::max(c.worst, d);
            // The reference faded to grey, differences in red.
            const uint32_t grey = uint32_t((r.r + r.g + r.b) * r.a / (3 * 255) / 3);
            // Opaque white fades to 765 * 255 / 765 / 3 = 85, the brightest grey there is, so the
            // red of a difference, 132 or more, stands out.
            uint32_t pixel = grey << 16 | grey << 8 | grey;
            if (d > kTolerance) {
                ++c.differing;
                pixel = uint32_t(std::min(255, 128 + d)) << 16;
            }
            out[y * stride + x] = pixel;
        }
    }
    // The pixels were written behind Cairo's back; it has to be told before it reads the surface
    // again.
    cairo_surface_mark_dirty(diff.get());
    if (c.differing > 0) cairo_surface_write_to_png(diff.get(), diffPath.c_str());
    return c;
}

// The picture against GOLDEN_DIR/NAME.png.
inline void expectGolden(const Picture& actual, const std::string& name) {
    const fs::path reference = fs::path(GOLDEN_DIR) / (name + ".png");

    // Being set is enough, whatever the value: UPDATE_GOLDEN=0 rewrites too. The skip returns from
    // this function, not from the test that called it.
    if (std::getenv("UPDATE_GOLDEN") != nullptr) {
        writePng(actual.surface(), reference);
        GTEST_SKIP() << "wrote " << reference;
    }
    const fs::path failures = GOLDEN_FAILURES_DIR;
    fs::create_directories(failures);
    const fs::path actualPath = failures / (name + ".actual.png");
    const fs::path diffPath = failures / (name + ".diff.png");
    // Pictures of an earlier run go first, so that what lies here after a pass or a failure is
    // this run's. Removing a file that is not there is no error.
    fs::remove(actualPath);
    fs::remove(diffPath);

    // On failure Cairo returns a surface in an error state, not null, hence the status check
    // before its size or pixels are used.
    Surface loaded(cairo_image_surface_create_from_png(reference.c_str()));
    if (cairo_surface_status(loaded.get()) != CAIRO_STATUS_SUCCESS) {
        writePng(actual.surface(), actualPath);
        FAIL() << reference << ": cannot read the reference; this run's picture is " << actualPath;
    }
    const Picture expected(std::move(loaded));
    if (expected.width() != actual.width() || expected.height() != actual.height()) {
        writePng(actual.surface(), actualPath);
        FAIL() << name << ": " << actual.width() << " x " << actual.height() << " where "
               << reference << " is " << expected.width() << " x " << expected.height();
    }
    const Comparison result = compare(actual, expected, diffPath);
    if (result.differing > 0) writePng(actual.surface(), actualPath);
    EXPECT_EQ(result.differing, 0) << name << ": pixels off by up to " << result.worst
                                   << "; see " << actualPath << " and " << diffPath;
}

}  // namespace golden
