#include "recording_rows.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

bool appendText(char*& at, char* end, const char* text) {
    const size_t length = std::strlen(text);
    if (static_cast<size_t>(end - at) < length) return false;
    std::memcpy(at, text, length);
    at += length;
    return true;
}

// std::to_chars writes the shortest digits that read back exactly; the words for
// the non-finite values are the ones the flight reader takes.
bool appendNumber(char*& at, char* end, double value) {
    if (std::isnan(value)) return appendText(at, end, "nan");
    if (std::isinf(value)) return appendText(at, end, value > 0 ? "inf" : "-inf");
    const std::to_chars_result written = std::to_chars(at, end, value);
    if (written.ec != std::errc()) return false;
    at = written.ptr;
    return true;
}

}  // namespace

bool appendHeader(RowBuffer& buffer) {
    char* at = buffer.bytes + buffer.used;
    char* const end = buffer.bytes + RowBuffer::kCapacity;
    for (const FlightVariable& v : kFlightVariables) {
        if (!appendText(at, end, v.column) || !appendText(at, end, ",")) return false;
    }
    if (!appendText(at, end, kFlightEventsColumn) || !appendText(at, end, "\n")) return false;
    buffer.used = static_cast<size_t>(at - buffer.bytes);
    return true;
}

bool appendRow(RowBuffer& buffer, const double (&values)[kFlightColumnCount], bool attach) {
    char* at = buffer.bytes + buffer.used;
    char* const end = buffer.bytes + RowBuffer::kCapacity;
    for (const double value : values) {
        if (!appendNumber(at, end, value) || !appendText(at, end, ",")) return false;
    }
    if (attach && !appendText(at, end, kFlightAttachEvent)) return false;
    if (!appendText(at, end, "\n")) return false;
    buffer.used = static_cast<size_t>(at - buffer.bytes);
    return true;
}
