// Recorded flights: one row of raw simulator values and panel events per update.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <istream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "panels/flight_columns.h"
#include "host/errors.h"
#include "host/files/files.h"

// Where a variable's values stand among a flight row's; a token the replay format
// lacks is an error, at compile time where the column is a constant.
constexpr size_t flightColumnOf(uint32_t token) {
    for (size_t i = 0; i < kFlightVariables.size(); ++i) {
        if (kFlightVariables[i].token == token) return i;
    }
    throw std::logic_error("no flight column for the token");
}

struct FlightEvent {
    enum class Kind { Attach, Click } kind;
    std::string gauge;  // clicks only
    int32_t x = 0;
    int32_t y = 0;
    int column = 0;  // where it was written, for messages
};

// A value of a token other than the nine, which a column names by the token's name.
struct TokenValue {
    uint32_t token = 0;
    double value = 0.0;
};

struct FlightRow {
    int line = 0;
    std::array<double, kFlightVariables.size()> values{};  // missing columns are 0
    std::vector<TokenValue> otherTokens;  // in the order of their columns
    std::vector<FlightEvent> events;
};

struct Flight {
    std::string source;  // the file name used in messages
    std::vector<FlightRow> rows;
};

// A field of a CSV record: `text` views the record, or `unquoted` for a quoted field.
struct CsvField {
    std::string_view text;
    std::string unquoted;
    bool quoted = false;
    int column = 0;  // 1-based
};

// Reads a flight's rows one at a time from a stream, so that what it holds does not
// grow with the flight. The header is read on construction. Throws InputError naming
// the place; a line longer than kMaxFlightLineBytes (an endless stream of bytes that
// is no flight) and a flight beyond kMaxFlightLines lines are errors too.
class FlightReader {
public:
    FlightReader(std::istream& in, std::string source);
    // The next row into `row`; false at the end of the flight.
    bool readRow(FlightRow& row);
    const std::string& source() const { return source_; }
    // The line last read.
    int line() const { return lineNo_; }
    // Whether the header names the variable of kFlightVariables[variable].
    bool hasColumn(size_t variable) const;
    // The rows read so far, and whether the tick differed between any two of them.
    long long rowsRead() const { return rowsRead_; }
    bool tickChanged() const { return tickChanged_; }

private:
    bool nextLine();

    std::istream& in_;
    std::string source_;
    std::vector<int> slotOf_;  // the variable, or the events, each field holds
    std::vector<uint32_t> otherTokens_;  // the tokens of the columns beyond the nine
    int lineNo_ = 0;
    long long rowsRead_ = 0;
    double firstTick_ = 0.0;
    bool tickChanged_ = false;
    std::string_view line_;  // in buffer_
    std::vector<char> buffer_;  // grown as lines need, to kMaxFlightLineBytes + 1
    std::vector<CsvField> fields_;  // the current record's, their strings kept for the next
};

inline constexpr size_t kMaxFlightLineBytes = size_t{1} << 20;
inline constexpr int kMaxFlightLines = 2'000'000'000;

// A flight file open for reading row by row; throws InputError naming the file
// when it cannot be opened.
class FlightFile {
public:
    explicit FlightFile(const std::filesystem::path& path);
    FlightReader& reader() { return reader_; }
    // How far into the file the reader has come, in bytes.
    long long position() const { return file_.position(); }

private:
    InputFile file_;
    FlightReader reader_;
};

// Parses a whole flight from CSV text; `source` names it in error messages.
Flight parseFlight(const std::string& text, const std::string& source);
Flight readFlight(const std::filesystem::path& path);

