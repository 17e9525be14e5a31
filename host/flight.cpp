/*
 * Turns CSV text into a Flight held in memory. The first row that is not blank gives each field
 * position a slot, either an index into kFlightVariables or the events marker; each later row is
 * split the same way and its fields go to the slots at their positions, as numbers or as events.
 * Blank rows are skipped but still counted, so the line numbers in messages match the text. The
 * first bad field ends the parse with an InputError naming its place, and no partial flight is
 * returned.
 */
#include "flight.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string_view>

#include "files.h"

namespace {

constexpr const char* kEventsColumn = "events";

struct Field {
    // The column counts fields, not characters: in a,,b the b is in column 3.
    std::string text;
    int column;  // 1-based
};

// Splits one CSV record; fields may be quoted, with "" standing for a quote.
std::vector<Field> splitRecord(const std::string& line, const std::string& source, int lineNo) {
    // A line with n commas outside quotes gives n + 1 fields, so even an empty line gives one
    // empty field. For example, a,"b,""c""" gives a and b,"c".
    std::vector<Field> fields;
    std::string current;
    bool quoted = false;
    bool wasQuoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c != '"') {
                current += c;
            } else if (i + 1 < line.size() && line[i + 1] == '"') {
                current += '"';
                ++i;
            } else {
                // Text between the closing quote and the next comma is still added, so "ab"c reads
                // as abc.
                quoted = false;
            }
        } else if (c == ',') {
            fields.push_back({current, static_cast<int>(fields.size()) + 1});
            current.clear();
            wasQuoted = false;
        } else if (c == '"' && current.empty() && !wasQuoted) {
            // A quote opens a quoted field just at the field's start. After a space or any other
            // character it is kept as ordinary text.
            quoted = true;
            wasQuoted = true;
        } else {
            current += c;
        }
    }
    // A record is one line, so a quoted field cannot run on into the next.
    if (quoted) {
        throw inputError(source, lineNo, static_cast<int>(fields.size()) + 1,
                         "unterminated quoted field");
    }
    fields.push_back({current, static_cast<int>(fields.size()) + 1});
    return fields;
}

std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Succeeds when the whole text is a number: "1.5x" and empty text fail.
bool parseNumber(const std::string& text, double& out) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars takes a minus sign but no plus, so a plus is stepped over here.
    if (begin != end && *begin == '+') ++begin;
    const auto [ptr, ec] = std::from_chars(begin, end, out);
    // Out-of-range magnitudes read as infinities or zeros, as the simulator would hold them.
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves its output unset when out of range, while strtod gives a value:
        // infinity for 1e999, zero for 1e-999.
        out = std::strtod(text.c_str(), nullptr);
        return ptr == end;
    }
    return ec == std::errc() && ptr == end && begin != end;
}

// Takes decimal digits with an optional minus. A plus, a space or a value beyond 32 bits makes it
// fail.
bool parseInt(const std::string& text, int32_t& out) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    const auto [ptr, ec] = std::from_chars(begin, end, out);
    return ec == std::errc() && ptr == end && begin != end;
}

std::string knownColumns() {
    std::string list;
    for (const auto& v : kFlightVariables) list += std::string(v.column) + " ";
    return list + kEventsColumn;
}

FlightEvent parseEvent(const std::string& word, const std::string& source, int line, int column) {
    if (word == "attach") return {FlightEvent::Kind::Attach, "", 0, 0, column};
    if (word.rfind("click:", 0) == 0) {
        // click:GAUGE:X:Y
        std::vector<std::string> parts;
        // Six is the length of "click:".
        std::istringstream rest(word.substr(6));
        for (std::string part; std::getline(rest, part, ':');) parts.push_back(part);
        FlightEvent event{FlightEvent::Kind::Click, "", 0, 0, column};
        // getline gives no empty part after a final colon, so click:ALT:3:4: would also split into
        // three parts; the test of the last character rejects it.
        if (parts.size() == 3 && !parts[0].empty() && word.back() != ':' &&
            parseInt(parts[1], event.x) && parseInt(parts[2], event.y)) {
            event.gauge = parts[0];
            return event;
        }
        throw inputError(source, line, column,
                         "malformed click " + quotedInput(word) +
                             " (expected click:GAUGE:X:Y)");
    }
    throw inputError(source, line, column,
                     "unknown event " + quotedInput(word) +
                         " (expected attach or click:GAUGE:X:Y)");
}

}  // namespace

std::string quotedInput(const std::string& text) {
    constexpr size_t kShown = 40;
    std::string out = "\"";
    for (size_t i = 0; i < text.size() && i < kShown; ++i) {
        // Unsigned, so that a byte from 0x80 up prints as two hex digits and not as a
        // sign-extended int.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            // Room for the backslash, the x, two digits and the terminating null.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    if (text.size() > kShown) out += "...";
    return out + "\"";
}

InputError inputError(const std::string& source, int line, int column, const std::string& what) {
    return InputError(source + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " +
                      what);
}

Flight parseFlight(const std::string& text, const std::string& source) {
    Flight flight{source, {}};
    // Spreadsheets often save CSV as UTF-8 with a byte-order mark in front.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // Left in place, the mark would become part of the first column's name and make it unknown.
    std::istringstream in(text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size()) : text);
    std::string line;
    int lineNo = 0;

    // Header: which variable, or the events, each field holds.
    constexpr int kEvents = -1;
    // Indexed by field position from 0. It stays empty until a header row is read, which is what
    // ends the loop below.
    std::vector<int> slotOf;
    while (slotOf.empty() && std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (trim(line).empty()) continue;
        // One flag per variable and a last one for the events column, whose slot of -1 cannot be
        // an index.
        std::vector<bool> seen(kFlightVariables.size() + 1, false);
        for (const Field& f : splitRecord(line, source, lineNo)) {
            const std::string name = trim(f.text);
            // -2 means no match yet, kept apart from the -1 of the events column.
            int slot = -2;
            for (size_t i = 0; i < kFlightVariables.size(); ++i) {
                if (name == kFlightVariables[i].column) slot = static_cast<int>(i);
            }
            if (name == kEventsColumn) slot = kEvents;
            if (slot == -2) {
                throw inputError(source, lineNo, f.column,
                                 "unknown column " + quotedInput(name) +
                                     " (known: " + knownColumns() + ")");
            }
            const size_t seenIndex = slot == kEvents ? kFlightVariables.size() : size_t(slot);
            if (seen[seenIndex]) {
                throw inputError(source, lineNo, f.column,
                                 "column " + quotedInput(name) + " given twice");
            }
            seen[seenIndex] = true;
            slotOf.push_back(slot);
        }
    }
    if (slotOf.empty()) throw inputError(source, 1, 1, "no header row");

    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (trim(line).empty()) continue;
        const std::vector<Field> fields = splitRecord(line, source, lineNo);
        if (fields.size() > slotOf.size()) {
            // Points at the first surplus field: with 3 columns and 5 fields, column 4.
            throw inputError(source, lineNo, static_cast<int>(slotOf.size()) + 1,
                             "too many fields: " + std::to_string(fields.size()) + " for " +
                                 std::to_string(slotOf.size()) + " columns");
        }
        if (fields.size() < slotOf.size()) {
            // Points at the last field present, as the missing one has no place in the line.
            throw inputError(source, lineNo, static_cast<int>(fields.size()),
                             "too few fields: " + std::to_string(fields.size()) + " for " +
                                 std::to_string(slotOf.size()) + " columns");
        }
        // A fresh row starts with zeros, which is what variables absent from the header keep.
        FlightRow row;
        row.line = lineNo;
        for (const Field& f : fields) {
            // In range, because the field count was just matched to the header's.
            const int slot = slotOf[static_cast<size_t>(f.column - 1)];
            const std::string value = trim(f.text);
            if (slot == kEvents) {
                std::istringstream words(value);
                std::string word;
                while (words >> word) row.events.push_back(parseEvent(word, source, lineNo, f.column));
                continue;
            }
            double number = 0.0;
            // An empty cell fails here too: a column named in the header needs a number in each
            // row.
            if (!parseNumber(value, number)) {
                throw inputError(source, lineNo, f.column,
                                 quotedInput(value) + " is not a number (column " +
                                     kFlightVariables[static_cast<size_t>(slot)].column + ")");
            }
            row.values[static_cast<size_t>(slot)] = number;
        }
        flight.rows.push_back(std::move(row));
    }
    return flight;
}

Flight readFlight(const std::filesystem::path& path) {
    return parseFlight(readTextFile(path, "flight file"), path.string());
}
