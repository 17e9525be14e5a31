/*
 * Builds each new map by composing one step with the map it is called on, which stays unchanged.
 * The step goes first, so translated(10, 0) on a doubling map gives x0 = 10 * 2 = 20.
 */
#include "draw_ops.h"

#include <cmath>

namespace {

// `first` then `then`, as Cairo composes its matrices.
Affine compose(const Affine& first, const Affine& then) {
    return {first.xx * then.xx + first.yx * then.xy,
            first.xx * then.yx + first.yx * then.yy,
            first.xy * then.xx + first.yy * then.xy,
            first.xy * then.yx + first.yy * then.yy,
            first.x0 * then.xx + first.y0 * then.xy + then.x0,
            first.x0 * then.yx + first.y0 * then.yy + then.y0};
}

}  // namespace

Affine Affine::translated(double x, double y) const { return compose(translation(x, y), *this); }

Affine Affine::scaled(double x, double y) const { return compose({x, 0, 0, y, 0, 0}, *this); }

Affine Affine::rotated(double radians) const {
    const double s = std::sin(radians), c = std::cos(radians);
    // A quarter turn sends (1, 0) to (0, 1), which is downwards on a picture.
    return compose({c, s, -s, c, 0, 0}, *this);
}
