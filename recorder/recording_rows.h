// A recording's rows in the replay format, formatted into a fixed buffer: no heap,
// no file. Numbers are written as printf's "%.17g" writes them, which reads back to
// the same double, non-finite ones as `nan`, `inf` and `-inf`.
#pragma once

#include <cstddef>
#include <cstdint>

#include "panels/flight_columns.h"

inline constexpr size_t kFlightColumnCount = kFlightVariables.size();
// Tokens a recording may hold beside the nine: those its gauge's parameters name.
inline constexpr size_t kMaxOtherTokens = 8;

// The other tokens' columns, by the tokens' names.
struct OtherColumns {
    const char* names[kMaxOtherTokens];
    size_t count;
};

// The longest row: each number at most 24 characters ("-2.2250738585072014e-308")
// and its comma, then the events and the line end.
inline constexpr size_t kMaxRowBytes = (kFlightColumnCount + kMaxOtherTokens) * 25 + 16;

// The rows waiting to be written, in whole lines.
struct RowBuffer {
    static constexpr size_t kCapacity = 32 * 1024;
    char bytes[kCapacity];
    size_t used;
};
static_assert(RowBuffer::kCapacity >= 4 * kMaxRowBytes);

// Whether another row fits.
inline bool hasRoomForRow(const RowBuffer& buffer) {
    return RowBuffer::kCapacity - buffer.used >= kMaxRowBytes;
}

// The header row, naming the columns: the nine, the other tokens', the events. False
// when it does not fit.
bool appendHeader(RowBuffer& buffer, const OtherColumns& others = {});

// One row: the served values in the columns' order, the other tokens' (as many as
// the header named) and, where `attach`, that event. False when it does not fit (the
// buffer is then as it was).
bool appendRow(RowBuffer& buffer, const double (&values)[kFlightColumnCount], bool attach,
               const double* others = nullptr, size_t otherCount = 0);

// One number as a row holds it; false when it does not fit between at and end.
bool appendNumber(char*& at, char* end, double value);
