/*
 * Changes the precision the x87 unit rounds to, keeps the earlier control word for restoring, and
 * reports the precision in force; on other processors setting does nothing and the report is 0.
 */
#include "x87_mode.h"

namespace {

#if defined(__i386__) || defined(__x86_64__)
constexpr bool kHaveX87 = true;

uint16_t controlWord() {
    uint16_t word;
    asm volatile("fnstcw %0" : "=m"(word) : : "memory");
    return word;
}

void setControlWord(uint16_t word) { asm volatile("fldcw %0" : : "m"(word) : "memory"); }
#else
constexpr bool kHaveX87 = false;
uint16_t controlWord() { return 0; }
void setControlWord(uint16_t) {}
#endif

// Precision control, bits 8 and 9 of the control word.
constexpr uint16_t kPrecisionMask = 0x0300;

uint16_t precisionBits(int bits) {
    switch (bits) {
        case 24: return 0x0000;
        case 53: return 0x0200;
        default: return 0x0300;
    }
}

}  // namespace

void X87PrecisionScope::set(int bits) {
    if (!kHaveX87) return;
    before_ = controlWord();
    // Only the two precision bits change; rounding and exception masks stay. With 0x037F before,
    // 53 bits gives 0x007F | 0x0200 = 0x027F.
    setControlWord(static_cast<uint16_t>((before_ & ~kPrecisionMask) | precisionBits(bits)));
    set_ = true;
}

void X87PrecisionScope::restore() { setControlWord(before_); }

int x87Precision() {
    if (!kHaveX87) return 0;
    switch (controlWord() & kPrecisionMask) {
        case 0x0000: return 24;
        case 0x0200: return 53;
        default: return 64;
    }
}
