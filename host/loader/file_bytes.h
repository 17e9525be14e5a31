// Reading a module's file or a section of it as bytes: bounds first, then values
// copied out of place (the file's records need not be aligned in memory).
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

// Whether `length` bytes from `offset` lie inside `size` bytes.
constexpr bool fits(uint64_t offset, uint64_t length, uint64_t size) {
    return offset <= size && length <= size - offset;
}

// The value at `at`, in the host's byte order (little-endian, as the files are); the
// caller has checked that it fits.
template <typename T>
T readAt(std::span<const uint8_t> bytes, uint64_t at) {
    T value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}
