// Draw operations carried out with Cairo: the painter decides what a picture shows
// (host/paint), the executor only draws it. Each bitmap is made a Cairo surface
// once for each light it is drawn under, and kept for the next frames: the
// module's for as long as the executor, a panel's background while it is the one
// drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "cairo_handles.h"
#include "host/paint/draw_ops.h"
#include "host/panel/panel.h"

class DrawingExecutor {
public:
    // Module bitmaps are the ones the panel loaded for its gauges' elements.
    explicit DrawingExecutor(const Panel& panel);
    DrawingExecutor(const DrawingExecutor&) = delete;
    DrawingExecutor& operator=(const DrawingExecutor&) = delete;

    // The gauge's picture, transparent where nothing is drawn. Throws ModuleError
    // naming the gauge when drawing fails.
    Surface draw(const GaugeDrawing& drawing);
    // The panel's picture; `background` is the bitmap its PanelBackground names.
    Surface draw(const PanelDrawing& drawing, const std::shared_ptr<const Bitmap>& background);

private:
    struct Prepared {
        ImageRef image;
        bool transparentBlack = false;
        bool alpha = false;
        Light light{};
        Surface surface;
    };
    struct Frame;

    const Bitmap& loadedBitmap(const ImageRef& image, Frame& frame);
    cairo_surface_t* prepared(const ImageOp& op, Frame& frame);
    cairo_surface_t* preparedMask(const ImageRef& mask, Frame& frame);
    void run(cairo_t* cr, const std::vector<DrawOp>& ops, Frame& frame);
    void drawImage(cairo_t* cr, const ImageOp& op, Frame& frame);
    void placeGauge(cairo_t* cr, const PlaceGaugeOp& op, Frame& frame);

    const Panel& panel_;
    // A module's place and a resource id as one key.
    static uint64_t key(const ImageRef& image) { return uint64_t(image.module) << 32 | image.id; }
    std::unordered_map<uint64_t, const Bitmap*> moduleBitmaps_;
    std::vector<Prepared> prepared_;
    std::unordered_map<uint64_t, Surface> masks_;  // of module bitmaps
    // The background last drawn, and its surfaces while it is drawn again.
    std::weak_ptr<const Bitmap> background_;
    std::vector<Prepared> preparedBackground_;
};
