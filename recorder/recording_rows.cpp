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
    // A whole part below 2^1024; a fraction's bits below 2^1074, times 10^4.
    static constexpr int kWords = 72;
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
constexpr int kMaxDigits = 340;         // of a whole part (2^1024 has 309), and a fraction's few more

// The significant digits of a positive value, most significant first, the decimal
// exponent of the first, and whether nonzero digits follow those given.
struct Digits {
    char text[kMaxDigits];
    int count;
    int exponent;
    bool beyond;
};

// The digits of a whole number, four at a time from the least significant.
void appendWholeDigits(Natural& number, Digits& out) {
    char reversed[kMaxDigits];
    int n = 0;
    while (number.count > 0 && n + 4 <= kMaxDigits) {
        uint32_t group = number.divide(10000);
        for (int i = 0; i < 4; ++i) {
            reversed[n++] = static_cast<char>('0' + group % 10);
            group /= 10;
        }
    }
    while (n > 0 && reversed[n - 1] == '0') --n;
    for (int i = n - 1; i >= 0; --i) out.text[out.count++] = reversed[i];
}

// fraction * 2^exponent, fraction below 2^53 and above 0, exactly: a whole part's
// digits by division, a fraction's by multiplying it by 10^4 until the digits
// needed are there (at most the 2^-k's k digits).
void significantDigits(uint64_t fraction, int exponent, Digits& out) {
    out.count = 0;
    out.beyond = false;
    Natural number{};
    const int shift = exponent < 0 ? -exponent : 0;
    const uint64_t whole = shift >= 53 ? 0 : fraction >> shift;
    for (int i = 0; i < 4; ++i) number.words[i] = static_cast<uint16_t>((whole >> (16 * i)) & 0xFFFF);
    number.count = 4;
    while (number.count > 0 && number.words[number.count - 1] == 0) --number.count;
    for (int left = exponent; left > 0; left -= 15) number.multiply(uint32_t{1} << (left < 15 ? left : 15));
    appendWholeDigits(number, out);
    out.exponent = out.count - 1;
    if (shift == 0) return;

    // The fraction's bits below 2^shift, over 2^shift.
    Natural rest{};
    const uint64_t below = shift >= 53 ? fraction : fraction & ((uint64_t{1} << shift) - 1);
    for (int i = 0; i < 4; ++i) rest.words[i] = static_cast<uint16_t>((below >> (16 * i)) & 0xFFFF);
    rest.count = 4;
    while (rest.count > 0 && rest.words[rest.count - 1] == 0) --rest.count;
    const int word = shift / 16, bit = shift % 16;
    int leadingZeros = 0;
    while (rest.count > 0 && out.count <= kSignificantDigits) {
        rest.multiply(10000);
        // The four digits now above the point, and the rest below it.
        uint32_t group = 0;
        if (rest.count > word) {
            group = uint32_t{rest.words[word]} >> bit;
            if (rest.count > word + 1) group |= uint32_t{rest.words[word + 1]} << (16 - bit);
            rest.words[word] = static_cast<uint16_t>(rest.words[word] & ((1u << bit) - 1));
            for (int i = word + 1; i < rest.count; ++i) rest.words[i] = 0;
            rest.count = word + 1;
            while (rest.count > 0 && rest.words[rest.count - 1] == 0) --rest.count;
        }
        const char digits[4] = {static_cast<char>('0' + group / 1000), static_cast<char>('0' + group / 100 % 10),
                                static_cast<char>('0' + group / 10 % 10), static_cast<char>('0' + group % 10)};
        for (const char d : digits) {
            if (out.count == 0 && d == '0') {
                ++leadingZeros;
            } else {
                out.text[out.count++] = d;
            }
        }
    }
    out.beyond = rest.count > 0;
    if (whole == 0) out.exponent = -leadingZeros - 1;
}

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
        Digits digits;
        significantDigits(fraction, exponent, digits);
        const char* first = digits.text;
        const int count = digits.count;
        int decimalExponent = digits.exponent;
        // Rounded to 17 digits, half to even.
        char kept[kSignificantDigits + 1];
        int keep = count < kSignificantDigits ? count : kSignificantDigits;
        std::memcpy(kept, first, static_cast<size_t>(keep));
        if (count > kSignificantDigits) {
            const char next = first[kSignificantDigits];
            bool beyond = digits.beyond;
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


bool appendHeader(RowBuffer& buffer, const OtherColumns& others) {
    char* at = buffer.bytes + buffer.used;
    char* const end = buffer.bytes + RowBuffer::kCapacity;
    for (const FlightVariable& v : kFlightVariables) {
        if (!appendText(at, end, v.column) || !appendText(at, end, ",")) return false;
    }
    for (size_t i = 0; i < others.count && i < kMaxOtherTokens; ++i) {
        if (!appendText(at, end, others.names[i]) || !appendText(at, end, ",")) return false;
    }
    if (!appendText(at, end, kFlightEventsColumn) || !appendText(at, end, "\n")) return false;
    buffer.used = static_cast<size_t>(at - buffer.bytes);
    return true;
}

bool appendRow(RowBuffer& buffer, const double (&values)[kFlightColumnCount], bool attach,
               const double* others, size_t otherCount) {
    char* at = buffer.bytes + buffer.used;
    char* const end = buffer.bytes + RowBuffer::kCapacity;
    for (const double value : values) {
        if (!appendNumber(at, end, value) || !appendText(at, end, ",")) return false;
    }
    for (size_t i = 0; i < otherCount && i < kMaxOtherTokens; ++i) {
        if (!appendNumber(at, end, others[i]) || !appendText(at, end, ",")) return false;
    }
    if (attach && !appendText(at, end, kFlightAttachEvent)) return false;
    if (!appendText(at, end, "\n")) return false;
    buffer.used = static_cast<size_t>(at - buffer.bytes);
    return true;
}
