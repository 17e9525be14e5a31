// The x87 unit's precision control. A Direct3D host such as the simulator may leave
// it at 24 bits for every gauge it calls; the panel can do the same while it drives
// the module.
#pragma once

#include <cstdint>

// While it lives, the x87 unit computes with `bits` of precision (24, 53 or 64);
// 0 leaves the mode as it is. The mode before is restored at the end. Where there
// is no x87 unit it does nothing.
class X87PrecisionScope {
public:
    explicit X87PrecisionScope(int bits) {
        if (bits != 0) set(bits);
    }
    ~X87PrecisionScope() {
        if (set_) restore();
    }
    X87PrecisionScope(const X87PrecisionScope&) = delete;
    X87PrecisionScope& operator=(const X87PrecisionScope&) = delete;

private:
    void set(int bits);
    void restore();
    bool set_ = false;
    uint16_t before_ = 0;
};

// The precision the x87 unit computes with now: 24, 53 or 64 bits (0 where there is
// no x87 unit).
int x87Precision();
