/*
 * Finds the bitmaps that draw operations refer to and keeps the pictures made from them, whichever
 * library draws. An image or mask is looked for in a cache first; on a miss its loaded bitmap is
 * found and litPicture or maskPicture makes the picture. The pointers handed out stay owned by the
 * caches. keepBackground must run before a panel's operations, since a cached background picture
 * does not record which bitmap it came from.
 */
#include "drawing_executor.h"

#include <cstdio>
#include <string>

#include "host/errors.h"
#include "host/paint/gauge_painting.h"

DrawingExecutor::DrawingExecutor(const Panel& panel) : panel_(panel) {}

const Bitmap& DrawingExecutor::loadedBitmap(const ImageRef& image, Frame& frame) {
    if (image.source == ImageSource::PanelBackground) {
        if (frame.background == nullptr) {
            throw std::runtime_error("the panel has no background bitmap");
        }
        return *frame.background;
    }
    auto found = moduleBitmaps_.find(key(image));
    // Filled on a miss rather than once, so bitmaps the panel has come to list since are found
    // too; emplace leaves known keys as they are.
    if (found == moduleBitmaps_.end()) {
        for (const NamedBitmap& named : namedBitmaps(panel_)) {
            moduleBitmaps_.emplace(key(named.image), named.bitmap);
        }
        found = moduleBitmaps_.find(key(image));
    }
    if (found == moduleBitmaps_.end()) {
        char name[16];
        std::snprintf(name, sizeof name, "0x%04X", image.id);
        throw ModuleError("bitmap " + std::string(name) + " of module " +
                          std::to_string(image.module) + ": not loaded for any element");
    }
    return *found->second;
}

Surface::pointer DrawingExecutor::prepared(const ImageOp& op, Frame& frame) {
    const bool background = op.image.source == ImageSource::PanelBackground;
    std::vector<Prepared>& cache = background ? preparedBackground_ : prepared_;
    for (const Prepared& p : cache) {
        if (p.image == op.image && p.transparentBlack == op.transparentBlack && p.alpha == op.alpha &&
            p.light == op.light) {
            return p.surface.get();
        }
    }
    Surface surface = litPicture(loadedBitmap(op.image, frame), op.transparentBlack, op.alpha, op.light);
    cache.push_back({op.image, op.transparentBlack, op.alpha, op.light, std::move(surface)});
    // The entry may move when the vector grows, but the surface it owns does not, so the pointer
    // stays good.
    return cache.back().surface.get();
}

Surface::pointer DrawingExecutor::preparedMask(const ImageRef& mask, Frame& frame) {
    if (mask.source == ImageSource::ModuleBitmap) {
        // A new key starts with an empty handle; if making the picture throws, it stays empty and
        // the next use tries again.
        Surface& s = masks_[key(mask)];
        if (!s) s = maskPicture(loadedBitmap(mask, frame));
        return s.get();
    }
    throw std::runtime_error("only a module's bitmap can be a mask");
}

// A background is prepared once for each light and kept while it is the one drawn:
// a frame of a large one would otherwise cost seconds. The weak pointer cannot
// mistake another bitmap for it, even one made where it stood.
void DrawingExecutor::keepBackground(const std::shared_ptr<const Bitmap>& background) {
    if (const auto last = background_.lock(); last != background || last == nullptr) {
        preparedBackground_.clear();
        background_ = background;
    }
}
