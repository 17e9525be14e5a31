// The memory a loaded module occupies: the address ranges of its image and what
// each allows (read, write, run). The checks of a module's records read it only
// through these ranges, and the host follows a module's pointers only where the
// checks found them inside.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

// What a range of the image allows, as bits.
inline constexpr unsigned kImageRead = 0x1;
inline constexpr unsigned kImageWrite = 0x2;
inline constexpr unsigned kImageExecute = 0x4;

struct ImageRange {
    uintptr_t begin{};
    uintptr_t end{};  // one past the last byte
    unsigned access{};
};

class ModuleImage {
public:
    ModuleImage() = default;
    // Empty or reversed ranges are dropped; the rest are kept in address order.
    explicit ModuleImage(std::vector<ImageRange> ranges);

    // Whether `bytes` bytes from `address` lie inside the image, in ranges that all
    // allow `access`. A record may cross from one range into the next adjoining one.
    bool holds(const void* address, uintptr_t bytes, unsigned access = kImageRead) const;

    // A copy of the record at `address` when the image holds it readable.
    template <typename T>
    std::optional<T> read(const void* address) const {
        if (!holds(address, sizeof(T), kImageRead)) return std::nullopt;
        T value;
        std::memcpy(static_cast<void*>(&value), address, sizeof value);
        return value;
    }

    const std::vector<ImageRange>& ranges() const { return ranges_; }

private:
    std::vector<ImageRange> ranges_;
};

// The image of the loaded object (the program or a library) that holds `address`,
// by the platform's own account of what it mapped: its PT_LOAD segments on POSIX,
// its sections up to SizeOfImage on Windows. Empty when no loaded object holds it.
ModuleImage loadedImageHolding(const void* address);
