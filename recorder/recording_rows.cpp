#include "recording_rows.h"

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

// A whole number of up to kWords 16-bit words, least significant first: its
// products and quotients need nothing wider than 32 bits, which a 32-bit x86 does
// without a library's help.
struct Natural {
    // 2^1024 and 2^53 * 5^1074 are both below 2^2600.
    static constexpr int kWords = 164;
    uint16_t words[kWords];
    int count;

    void multiply(uint32_t factor) {  // factor at most 65535
        uint32_t carry = 0;
        for (int i = 0; i < count; ++i) {
            const uint32_t product = uint32_t{words[i]} * factor + carry;
            words[i] = static_cast<uint16_t>(product & 0xFFFF);
            carry = product >> 16;
        }
        if (carry != 0 && count < kWords) words[count++] = static_cast<uint16_t>(carry);
    }
    // Divides by divisor (at most 65535), returning the remainder.
    uint32_t divide(uint32_t divisor) {
        uint32_t rest = 0;
        for (int i = count - 1; i >= 0; --i) {
            const uint32_t part = (rest << 16) | words[i];
            words[i] = static_cast<uint16_t>(part / divisor);
            rest = part % divisor;
        }
        while (count > 0 && words[count - 1] == 0) --count;
        return rest;
    }
};

constexpr int kSignificantDigits = 17;  // enough for any double to read back exactly
constexpr int kMaxDigits = 800;         // of the exact value: 2^1024 has 309, 2^-1074 767 after the point

// As printf's "%.17g" writes a finite double: its exact decimal value rounded to 17
// significant digits, half to even, trailing zeros dropped, in exponent form below
// 1e-4 and from 1e17. Exact, in integers only, with no heap.
bool appendFinite(char*& at, char* end, double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
    int exponent = -1074;
    if (biased != 0) {
        fraction |= uint64_t{1} << 52;
        exponent = biased - 1075;
    }
    char text[32];
    int length = 0;
    if (negative) text[length++] = '-';
    if (fraction == 0) {
        text[length++] = '0';
    } else {
        // value = number * 10^point, number a whole number.
        Natural number{};
        for (int i = 0; i < 4; ++i) number.words[i] = static_cast<uint16_t>((fraction >> (16 * i)) & 0xFFFF);
        number.count = 4;
        while (number.count > 0 && number.words[number.count - 1] == 0) --number.count;
        int point = 0;
        if (exponent >= 0) {
            for (int left = exponent; left > 0; left -= 15) number.multiply(uint32_t{1} << (left < 15 ? left : 15));
        } else {
            // f / 2^k = f * 5^k / 10^k
            for (int left = -exponent; left > 0; left -= 6) {
                uint32_t five = 1;
                for (int i = 0; i < (left < 6 ? left : 6); ++i) five *= 5;
                number.multiply(five);
            }
            point = exponent;
        }
        // Its digits, four at a time from the least significant.
        char digits[kMaxDigits];
        int count = 0;
        while (number.count > 0 && count + 4 <= kMaxDigits) {
            uint32_t group = number.divide(10000);
            for (int i = 0; i < 4; ++i) {
                digits[kMaxDigits - 1 - count++] = static_cast<char>('0' + group % 10);
                group /= 10;
            }
        }
        const char* first = digits + kMaxDigits - count;
        while (count > 1 && *first == '0') {
            ++first;
            --count;
        }
        int decimalExponent = count - 1 + point;  // of the first digit
        // Rounded to 17 digits, half to even.
        char kept[kSignificantDigits + 1];
        int keep = count < kSignificantDigits ? count : kSignificantDigits;
        std::memcpy(kept, first, static_cast<size_t>(keep));
        if (count > kSignificantDigits) {
            const char next = first[kSignificantDigits];
            bool beyond = false;
            for (int i = kSignificantDigits + 1; i < count; ++i) beyond = beyond || first[i] != '0';
            const bool up = next > '5' || (next == '5' && (beyond || ((kept[keep - 1] - '0') % 2 == 1)));
            if (up) {
                int i = keep - 1;
                while (i >= 0 && kept[i] == '9') kept[i--] = '0';
                if (i >= 0) {
                    ++kept[i];
                } else {
                    kept[0] = '1';
                    ++decimalExponent;
                }
            }
        }
        while (keep > 1 && kept[keep - 1] == '0') --keep;
        if (decimalExponent < -4 || decimalExponent >= kSignificantDigits) {
            text[length++] = kept[0];
            if (keep > 1) {
                text[length++] = '.';
                for (int i = 1; i < keep; ++i) text[length++] = kept[i];
            }
            text[length++] = 'e';
            text[length++] = decimalExponent < 0 ? '-' : '+';
            const int magnitude = decimalExponent < 0 ? -decimalExponent : decimalExponent;
            if (magnitude >= 100) text[length++] = static_cast<char>('0' + magnitude / 100);
            text[length++] = static_cast<char>('0' + magnitude / 10 % 10);
            text[length++] = static_cast<char>('0' + magnitude % 10);
        } else if (decimalExponent >= 0) {
            for (int i = 0; i <= decimalExponent; ++i) text[length++] = i < keep ? kept[i] : '0';
            if (keep > decimalExponent + 1) {
                text[length++] = '.';
                for (int i = decimalExponent + 1; i < keep; ++i) text[length++] = kept[i];
            }
        } else {
            text[length++] = '0';
            text[length++] = '.';
            for (int i = 0; i < -decimalExponent - 1; ++i) text[length++] = '0';
            for (int i = 0; i < keep; ++i) text[length++] = kept[i];
        }
    }
    if (end - at < length) return false;
    std::memcpy(at, text, static_cast<size_t>(length));
    at += length;
    return true;
}

}  // namespace

// Non-finite values in the words the flight reader takes.
bool appendNumber(char*& at, char* end, double value) {
    if (std::isnan(value)) return appendText(at, end, "nan");
    if (std::isinf(value)) return appendText(at, end, value > 0 ? "inf" : "-inf");
    return appendFinite(at, end, value);
}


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
