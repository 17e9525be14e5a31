// Draw operations carried out with GDI+, the Windows host's executor beside the Cairo
// one (drawing_executor.h), with the same interface: the painter decides what a
// picture shows (host/paint), the executor only draws it. Each bitmap is made a
// picture once for each light it is drawn under (through a colour matrix, its pure
// black keyed out where asked), each mask once, and kept for the next frames: the
// module's for as long as the executor, a panel's background while it is the one
// drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "gdiplus_handles.h"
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
        Light light{};
        Surface picture;
    };
    struct Frame;

    const Bitmap& loadedBitmap(const ImageRef& image, Frame& frame);
    Gdiplus::Bitmap* prepared(const ImageOp& op, Frame& frame);
    Gdiplus::Bitmap* preparedMask(const ImageRef& mask, Frame& frame);
    Gdiplus::Bitmap* layer(int width, int height);
    void run(Gdiplus::Graphics& g, const std::vector<DrawOp>& ops, Frame& frame);
    void drawImage(Gdiplus::Graphics& g, const ImageOp& op, Frame& frame);
    void placeGauge(Gdiplus::Graphics& g, const PlaceGaugeOp& op, Frame& frame);

    const Panel& panel_;
    static uint64_t key(const ImageRef& image) { return uint64_t(image.module) << 32 | image.id; }
    std::unordered_map<uint64_t, const Bitmap*> moduleBitmaps_;
    std::vector<Prepared> prepared_;
    std::unordered_map<uint64_t, Surface> masks_;  // of module bitmaps
    std::weak_ptr<const Bitmap> background_;
    std::vector<Prepared> preparedBackground_;
    Surface layer_;  // where a masked image is drawn before it is set in
};
