// Draw operations carried out: the painter decides what a picture shows
// (host/paint), the executor only draws it, with Cairo (drawing_executor_cairo.cpp)
// or on Windows with GDI+ (drawing_executor_gdiplus.cpp). Each bitmap is made a
// picture once for each light it is drawn under, each mask once, and kept for the
// next frames: the module's for as long as the executor, a panel's background while
// it is the one drawn (drawing_executor.cpp, for both).
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#ifdef _WIN32
#include "gdiplus_handles.h"
#else
#include "cairo_handles.h"
#endif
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
#ifdef _WIN32
    using Target = Gdiplus::Graphics&;
#else
    using Target = cairo_t*;
#endif
    struct Prepared {
        ImageRef image;
        bool transparentBlack = false;
        bool alpha = false;
        Light light{};
        Surface surface;
    };
    // What a frame's operations refer to beyond themselves: the picture's size, the
    // panel's background bitmap and the drawings of the gauges it places.
    struct Frame {
        int width = 0;
        int height = 0;
        const Bitmap* background = nullptr;
        const std::vector<GaugeDrawing>* gaugeDrawings = nullptr;
    };

    // The executor's own: a bitmap as a picture under that light, pure black left
    // out and its alpha channel honoured where asked; a mask as the executor takes it.
    static Surface litPicture(const Bitmap& bitmap, bool transparentBlack, bool alpha, Light light);
    static Surface maskPicture(const Bitmap& mask);

    const Bitmap& loadedBitmap(const ImageRef& image, Frame& frame);
    Surface::pointer prepared(const ImageOp& op, Frame& frame);
    Surface::pointer preparedMask(const ImageRef& mask, Frame& frame);
    // Forgets the last background's pictures unless it is drawn again.
    void keepBackground(const std::shared_ptr<const Bitmap>& background);
    void run(Target target, const std::vector<DrawOp>& ops, Frame& frame);
    void drawImage(Target target, const ImageOp& op, Frame& frame);
    void placeGauge(Target target, const PlaceGaugeOp& op, Frame& frame);

    const Panel& panel_;
    // A module's place and a resource id as one key.
    static uint64_t key(const ImageRef& image) { return uint64_t(image.module) << 32 | image.id; }
    std::unordered_map<uint64_t, const Bitmap*> moduleBitmaps_;
    std::vector<Prepared> prepared_;
    std::unordered_map<uint64_t, Surface> masks_;  // of module bitmaps
    // The background last drawn, and its pictures while it is drawn again.
    std::weak_ptr<const Bitmap> background_;
    std::vector<Prepared> preparedBackground_;
#ifdef _WIN32
    Surface::pointer layer(int width, int height);
    Surface layer_;  // where a masked image is drawn before it is set in
#endif
};
