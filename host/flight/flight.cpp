/*
 * Reads recorded flights from CSV, one row at a time through FlightReader or whole through
 * parseFlight and readFlight. The reader's constructor takes the header and gives each field a
 * slot; readRow then uses those slots to put the fields of a later line where they belong. Both
 * get their line from nextLine and cut it with splitRecord. The line and its fields are views into
 * buffers the reader reuses, so they hold only until the next line is read. Input that does not
 * fit throws an InputError whose column is the field's number, counted from 1, not a character
 * position.
 */
#include "flight.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <sstream>
#include <string_view>

#include "host/panel/platform_tables.h"
#include "host/text.h"

namespace {

constexpr const char* kEventsColumn = kFlightEventsColumn;
constexpr int kEvents = -1;  // the slot of the events column
// Slots 0 to 8 index kFlightVariables and a row's values; 100 and up, less 100, index
// otherTokens_. The gap keeps the two ranges apart.
constexpr int kFirstOtherToken = 100;  // the slot of the first column of another token
// readRow takes values[0] as the tick, so reordering the table would break it.
static_assert(kFlightVariables[0].token == kTokenTick, "the tick is the first variable");

// Quoted fields' text views their own string, once the vector holding them is done growing.
size_t viewUnquoted(std::vector<CsvField>& fields, size_t count) {
    // Done last because growing the vector moves its strings, and a short string's bytes move with
    // it, which would leave earlier views dangling.
    for (size_t k = 0; k < count; ++k) {
        if (fields[k].quoted) fields[k].text = fields[k].unquoted;
    }
    return count;
}

// Splits one CSV record into `fields`, whose strings are kept from record to record;
// returns how many it holds. Fields may be quoted, with "" standing for a quote.
size_t splitRecord(std::string_view line, const std::string& source, int lineNo,
                   std::vector<CsvField>& fields) {
    size_t count = 0;
    size_t i = 0;
    for (;;) {
        if (count == fields.size()) fields.emplace_back();
        CsvField& f = fields[count++];
        f.column = static_cast<int>(count);
        // A quote opens a quoted field only as its very first byte; after a space it is plain
        // text. A comma at the end of the line gives one more, empty field: "a,b," holds three.
        if (i >= line.size() || line[i] != '"') {
            const size_t comma = line.find(',', i);
            const size_t end = comma == std::string_view::npos ? line.size() : comma;
            f.text = line.substr(i, end - i);
            f.quoted = false;
            if (comma == std::string_view::npos) return viewUnquoted(fields, count);
            i = comma + 1;
            continue;
        }
        f.unquoted.clear();
        for (++i;;) {
            const size_t quote = line.find('"', i);
            if (quote == std::string_view::npos) {
                throw inputError(source, lineNo, f.column, "unterminated quoted field");
            }
            f.unquoted.append(line.substr(i, quote - i));
            i = quote + 1;
            // A doubled quote adds one quote and the search goes on. For "a""b" in quotes, the
            // first pass appends a and a quote, the second appends b and leaves the loop.
            if (i < line.size() && line[i] == '"') {
                f.unquoted += '"';
                ++i;
                continue;
            }
            break;
        }
        // After a quoted part, the rest up to the comma is taken as it stands.
        const size_t comma = line.find(',', i);
        const size_t end = comma == std::string_view::npos ? line.size() : comma;
        f.unquoted.append(line.substr(i, end - i));
        f.quoted = true;
        if (comma == std::string_view::npos) return viewUnquoted(fields, count);
        i = comma + 1;
    }
}

// Strips spaces and tabs only and returns a view into the same text; a blank text gives an empty
// view.
std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The whole text must be a number: "5x" and an empty text fail. from_chars also takes inf and nan,
// but not hexadecimal, since "0x10" stops at the x.
bool parseNumber(std::string_view text, double& out) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    // One sign at most: "+-5" is no number.
    if (begin != end && *begin == '+') {
        // from_chars accepts a leading minus but no plus, so the plus is stepped over here.
        ++begin;
        if (begin != end && *begin == '-') return false;
    }
    const auto [ptr, ec] = std::from_chars(begin, end, out);
    // Out-of-range magnitudes read as infinities or zeros, as the simulator would hold them.
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves the output untouched when out of range, so strtod supplies the value:
        // 1e999 becomes infinity, 1e-999 zero or next to it.
        out = std::strtod(std::string(text).c_str(), nullptr);
        return ptr == end;
    }
    return ec == std::errc() && ptr == end && begin != end;
}

// Stricter than parseNumber: a leading plus is refused, and so is a value that does not fit 32
// bits.
bool parseInt(const std::string& text, int32_t& out) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    const auto [ptr, ec] = std::from_chars(begin, end, out);
    return ec == std::errc() && ptr == end && begin != end;
}

std::string knownColumns() {
    std::string list;
    for (const auto& v : kFlightVariables) list += std::string(v.column) + " ";
    return list + kEventsColumn + ", or a token's name, such as PLANE_ALTITUDE";
}

FlightEvent parseEvent(const std::string& word, const std::string& source, int line, int column) {
    if (word == kFlightAttachEvent) return {FlightEvent::Kind::Attach, "", 0, 0, column};
    if (word.rfind("click:", 0) == 0) {
        // click:GAUGE:X:Y
        std::vector<std::string> parts;
        std::istringstream rest(word.substr(6));
        for (std::string part; std::getline(rest, part, ':');) parts.push_back(part);
        FlightEvent event{FlightEvent::Kind::Click, "", 0, 0, column};
        // getline yields no empty part after a final colon, so "click:G:1:2:" also splits into
        // three parts; the test of the last character is what refuses it.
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

// A first line as a scenario begins: `key = value`, a [table] or a # comment.
bool looksLikeScenario(std::string_view line) {
    if (line.starts_with('[') || line.starts_with('#')) return true;
    const size_t equals = line.find('=');
    // With no comma, find returns npos, which is larger than any position, so "a = 1" passes. In
    // "tick,a=b" the comma comes first, so it does not.
    return equals != std::string_view::npos && equals > 0 && line.find(',') > equals;
}

}  // namespace

FlightReader::FlightReader(std::istream& in, std::string source)
    : in_(in), source_(std::move(source)),
      buffer_(4096) {
    // Header: which variable, or the events, each field holds.
    while (slotOf_.empty() && nextLine()) {
        if (lineNo_ == 1) {
            // Spreadsheets often save CSV as UTF-8 with a byte-order mark in front.
            constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
            if (line_.starts_with(kByteOrderMark)) line_.remove_prefix(kByteOrderMark.size());
        }
        // Blank lines before the header are skipped but still counted, so messages keep the file's
        // own line numbers.
        if (trim(line_).empty()) continue;
        std::set<int64_t> seen;  // the tokens given, and the events as -1
        const size_t count = splitRecord(line_, source_, lineNo_, fields_);
        for (size_t k = 0; k < count; ++k) {
            const CsvField& f = fields_[k];
            const std::string name(trim(f.text));
            // -2 means no column matched yet. It must differ from kEvents, which is -1.
            int slot = -2;
            int64_t token = -1;
            for (size_t i = 0; i < kFlightVariables.size(); ++i) {
                if (name == kFlightVariables[i].column) slot = static_cast<int>(i);
            }
            if (name == kEventsColumn) slot = kEvents;
            // Any token by its name; one of the nine is that variable's column.
            if (slot == -2) {
                // Token 0 is refused like an unknown name.
                if (const std::optional<uint32_t> t = tokenByName(name); t && *t != 0) {
                    for (size_t i = 0; i < kFlightVariables.size(); ++i) {
                        // A variable given by its token's name shares the slot of its short
                        // column, so naming both is caught below as given twice.
                        if (kFlightVariables[i].token == *t) slot = static_cast<int>(i);
                    }
                    if (slot == -2) {
                        slot = kFirstOtherToken + static_cast<int>(otherTokens_.size());
                        otherTokens_.push_back(*t);
                    }
                }
            }
            // Asked only once the first field has matched no column, so a valid header is never
            // taken for a scenario.
            if (slot == -2 && k == 0 && looksLikeScenario(trim(line_))) {
                throw inputError(source_, lineNo_, 1,
                                 "a scenario (TOML), not a flight (CSV): panelhost fly " + source_ +
                                     " flies it");
            }
            if (slot == -2) {
                throw inputError(source_, lineNo_, f.column,
                                 "unknown column " + quotedInput(name) +
                                     " (known: " + knownColumns() + ")");
            }
            if (slot >= kFirstOtherToken) {
                // A slot this high was handed out in this same pass, so its token is the last one
                // added.
                token = otherTokens_.back();
            } else if (slot >= 0) {
                token = kFlightVariables[static_cast<size_t>(slot)].token;
            }
            // Compares tokens, not names; the events column keeps the -1 set above, which no token
            // can equal.
            if (!seen.insert(token).second) {
                throw inputError(source_, lineNo_, f.column,
                                 "column " + quotedInput(name) + " given twice");
            }
            slotOf_.push_back(slot);
        }
    }
    if (slotOf_.empty()) throw inputError(source_, 1, 1, "no header row");
}

bool FlightReader::hasColumn(size_t variable) const {
    return std::find(slotOf_.begin(), slotOf_.end(), static_cast<int>(variable)) != slotOf_.end();
}

// Puts the next line, without its ending, into line_ and counts it. Returns false at the end of
// the input; a read error throws instead, so a broken read does not pass for a short flight.
bool FlightReader::nextLine() {
    if (!in_.good()) {
        if (in_.bad()) throw inputError(source_, lineNo_ + 1, 1, "cannot read the flight file");
        return false;
    }
    if (lineNo_ == kMaxFlightLines) {
        throw inputError(source_, lineNo_, 1,
                         "more than " + std::to_string(kMaxFlightLines) + " lines");
    }
    // The buffer grows as long lines need, up to the longest line allowed.
    size_t used = 0;
    size_t length = 0;
    for (;;) {
        const size_t room = buffer_.size() - used;
        in_.getline(buffer_.data() + used, static_cast<std::streamsize>(room));
        const auto got = static_cast<size_t>(in_.gcount());
        if (in_.bad()) throw inputError(source_, lineNo_ + 1, 1, "cannot read the flight file");
        // getline stores at most room - 1 characters and a final null, and sets failbit when they
        // run out before the newline. From 4096 bytes, got is 4095, used becomes 4095 and the
        // buffer 8192, so the next piece overwrites the null.
        if (in_.fail() && !in_.eof() && got == room - 1) {
            // The buffer filled before the line ended.
            if (buffer_.size() > kMaxFlightLineBytes) {
                throw inputError(source_, lineNo_ + 1, 1,
                                 "a line longer than " + std::to_string(kMaxFlightLineBytes) +
                                     " bytes (not a flight file?)");
            }
            used += got;
            // The cap is the longest line plus one byte for the null; a buffer already that large
            // and full again is what raises the error above.
            buffer_.resize(std::min(buffer_.size() * 2, kMaxFlightLineBytes + 1));
            // With failbit still set, the next getline would extract nothing.
            in_.clear();
            continue;
        }
        // A last line without a newline ends here, and gcount then holds only its characters.
        // Nothing read at all means the input is over.
        if (in_.eof()) {
            length = used + got;
            if (length == 0) return false;
        } else if (in_.fail()) {
            return false;
        } else {
            // For "ab" and its newline, got is 3 and the length 2.
            length = used + got - 1;  // the newline was counted, not kept
        }
        break;
    }
    ++lineNo_;
    line_ = std::string_view(buffer_.data(), length);
    // Lines ending in CR LF keep the CR after getline; left in, it would make the last field's
    // number fail to parse.
    if (!line_.empty() && line_.back() == '\r') line_.remove_suffix(1);
    return true;
}

// Fills ROW from the next line that is not blank, resetting everything in it first, so a caller
// can pass the same row again. Returns false when no line is left.
bool FlightReader::readRow(FlightRow& row) {
    while (nextLine()) {
        if (trim(line_).empty()) continue;
        const size_t count = splitRecord(line_, source_, lineNo_, fields_);
        if (count > slotOf_.size()) {
            // Points at the first field too many: with 3 columns and 5 fields, at 4. When fields
            // are missing, the message below points at the last one there.
            throw inputError(source_, lineNo_, static_cast<int>(slotOf_.size()) + 1,
                             "too many fields: " + std::to_string(count) + " for " +
                                 counted(static_cast<long long>(slotOf_.size()), "column"));
        }
        if (count < slotOf_.size()) {
            throw inputError(source_, lineNo_, static_cast<int>(count),
                             "too few fields: " + std::to_string(count) + " for " +
                                 counted(static_cast<long long>(slotOf_.size()), "column"));
        }
        row.line = lineNo_;
        row.values.fill(0.0);
        row.events.clear();
        row.otherTokens.resize(otherTokens_.size());
        // Same order as otherTokens_, so a slot less kFirstOtherToken finds both the token and its
        // value.
        for (size_t i = 0; i < otherTokens_.size(); ++i) row.otherTokens[i] = {otherTokens_[i], 0.0};
        for (size_t k = 0; k < count; ++k) {
            const CsvField& f = fields_[k];
            const int slot = slotOf_[k];
            const std::string_view value = trim(f.text);
            if (slot == kEvents) {
                constexpr std::string_view kSpace = " \t\n\v\f\r";
                // One field may hold several events. In "attach click:G:1:2" the words are 0 to 6
                // and 7 to 18; the min turns the last npos into the length, and the next search
                // finds nothing and ends the loop. An empty field gives no events.
                for (size_t at = value.find_first_not_of(kSpace); at != std::string_view::npos;) {
                    const size_t end = std::min(value.find_first_of(kSpace, at), value.size());
                    row.events.push_back(
                        parseEvent(std::string(value.substr(at, end - at)), source_, lineNo_, f.column));
                    at = value.find_first_not_of(kSpace, end);
                }
                continue;
            }
            double number = 0.0;
            // An empty field is an error here, not a 0; only a column absent from the header
            // leaves its value at 0.
            if (!parseNumber(value, number)) {
                const char* column = slot >= kFirstOtherToken
                                         ? tokenName(otherTokens_[static_cast<size_t>(slot - kFirstOtherToken)])
                                         : kFlightVariables[static_cast<size_t>(slot)].column;
                throw inputError(source_, lineNo_, f.column,
                                 quotedInput(std::string(value)) + " is not a number (column " +
                                     column + ")");
            }
            if (slot >= kFirstOtherToken) {
                row.otherTokens[static_cast<size_t>(slot - kFirstOtherToken)].value = number;
            } else {
                row.values[static_cast<size_t>(slot)] = number;
            }
        }
        // Without a tick column this is 0 on each row, so tickChanged_ is not set. Once set, it
        // stays set here.
        const double tick = row.values[0];
        if (rowsRead_ == 0) {
            firstTick_ = tick;
        } else if (tick != firstTick_) {
            tickChanged_ = true;
        }
        ++rowsRead_;
        return true;
    }
    return false;
}

// The reader's constructor already reads the header from the file's stream, so file_ must be
// constructed before reader_ and live as long.
FlightFile::FlightFile(const std::filesystem::path& path)
    : file_(path, "flight file"), reader_(file_.stream(), shownName(path.string())) {}

Flight parseFlight(const std::string& text, const std::string& source) {
    std::istringstream in(text);
    FlightReader reader(in, source);
    Flight flight{source, {}};
    // One row is reused as scratch, and push_back copies it into the flight.
    for (FlightRow row; reader.readRow(row);) flight.rows.push_back(row);
    return flight;
}

Flight readFlight(const std::filesystem::path& path) {
    FlightFile file(path);
    Flight flight{path.string(), {}};
    for (FlightRow row; file.reader().readRow(row);) flight.rows.push_back(row);
    return flight;
}
