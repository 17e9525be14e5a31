/*
 * Checks how parseFlight turns the text of a flight file into rows, and how it words the
 * InputError thrown for text it refuses. The tests of good text read back a row's line number, its
 * values by fixed index, its events, and the tokens that have no index of their own. The table of
 * bad texts runs through one parameterized test that compares the whole message. Texts are built
 * in memory, and the file name passed along comes back at the head of the message. No state is
 * shared: each test parses text of its own.
 */
#include "host/flight/flight.h"
#include "host/panel/platform_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Covers the looser forms in one text: CRLF line ends, spaces round a column name, quoted fields,
// and four of the ten known columns out of order.
TEST(FlightFile, TakesColumnsInAnyOrderAndAnySubset) {
    const Flight f = parseFlight(
        "mag_heading,tick, events ,latitude\r\n"
        "90,1,attach,10001750\r\n"
        "\r\n"
        "\"91.5\",2,\"click:DMK:100:300 click:DGMK_SoglKey:-3:7\",nan\r\n",
        "f.csv");
    // ASSERT, not EXPECT: a wrong count ends the test here, before the rows are indexed.
    ASSERT_EQ(f.rows.size(), 2u);
    const FlightRow& a = f.rows[0];
    EXPECT_EQ(a.line, 2);
    // The index is the column's place in the known list quoted by the unknown-column message, tick
    // at 0 to mag_heading at 8, wherever the header puts it. Here mag_heading comes first and
    // still lands in 8.
    EXPECT_EQ(a.values[8], 90.0);   // mag_heading
    EXPECT_EQ(a.values[0], 1.0);    // tick
    EXPECT_EQ(a.values[7], 10001750.0);
    EXPECT_EQ(a.values[1], 0.0) << "a missing column is 0";
    ASSERT_EQ(a.events.size(), 1u);
    EXPECT_EQ(a.events[0].kind, FlightEvent::Kind::Attach);

    const FlightRow& b = f.rows[1];
    EXPECT_EQ(b.line, 4);
    EXPECT_EQ(b.values[8], 91.5);
    // NaN is accepted as a number. It compares unequal even to itself, so EXPECT_EQ could not
    // check it.
    EXPECT_TRUE(std::isnan(b.values[7]));
    // A space separates events inside one field, and colons separate the gauge, x and y of a
    // click.
    ASSERT_EQ(b.events.size(), 2u);
    EXPECT_EQ(b.events[0].gauge, "DMK");
    EXPECT_EQ(b.events[0].x, 100);
    EXPECT_EQ(b.events[0].y, 300);
    EXPECT_EQ(b.events[1].gauge, "DGMK_SoglKey");
    EXPECT_EQ(b.events[1].x, -3);
    EXPECT_EQ(b.events[1].y, 7);
}

// A column may name any token of the platform's list; the nine's own names stay, as
// aliases of their tokens.
TEST(FlightFile, AColumnNamesAnyTokenByItsNameAndTheNinesNamesAreAliases) {
    const Flight f = parseFlight("PLANE_ALTITUDE,PLANE_HEADING_DEGREES_TRUE,tick,ENGINE1_THROTTLE_LEVER_POS\n"
                                 "1500,120,7,2200\n",
                                 "f.csv");
    ASSERT_EQ(f.rows.size(), 1u);
    const FlightRow& r = f.rows[0];
    EXPECT_EQ(r.values[6], 120.0) << "heading, by its token's name";
    EXPECT_EQ(r.values[0], 7.0);
    // Four columns, but two entries: tick and the alias of heading go to their slots in values,
    // and the other two are kept here in header order.
    ASSERT_EQ(r.otherTokens.size(), 2u);
    EXPECT_EQ(r.otherTokens[0].token, *tokenByName("PLANE_ALTITUDE"));
    EXPECT_EQ(r.otherTokens[0].value, 1500.0);
    EXPECT_EQ(r.otherTokens[1].token, *tokenByName("ENGINE1_THROTTLE_LEVER_POS"));
    EXPECT_EQ(r.otherTokens[1].value, 2200.0);
}

// The three bytes EF BB BF are the UTF-8 mark. Left in place they would become part of the first
// column's name, and tick would be unknown.
TEST(FlightFile, ByteOrderMarkOfASpreadsheetIsPassedOver) {
    const Flight f = parseFlight("\xEF\xBB\xBFtick,bank\r\n7,5\r\n", "f.csv");
    ASSERT_EQ(f.rows.size(), 1u);
    EXPECT_EQ(f.rows[0].values[0], 7.0);
    EXPECT_EQ(f.rows[0].values[3], 5.0);
}

TEST(FlightFile, ValuesReadBackExactly) {
    const Flight f = parseFlight("time,bank\n0.1,-1e-310\n1e400,+2.5\n", "f.csv");
    EXPECT_EQ(f.rows[0].values[1], 0.1);
    // This is below the smallest normal double, about 2.2e-308, so it must survive as a subnormal
    // and not become 0.
    EXPECT_EQ(f.rows[0].values[3], -1e-310);
    // Too large for a double, whose limit is about 1.8e308: it reads as infinity and is not an
    // error.
    EXPECT_EQ(f.rows[1].values[1], HUGE_VAL);
    EXPECT_EQ(f.rows[1].values[3], 2.5);
}

struct BadCase {
    // A std::string because some cases hold zero bytes, where a C string would end early; those
    // are built with an explicit length.
    std::string text;
    const char* message;  // the whole message, place first
};

class BadFlightFile : public testing::TestWithParam<BadCase> {};

// The place is file:line:field, so the last number counts fields, not characters: altitude in
// "tick,altitude" is at 1:2.
TEST_P(BadFlightFile, NamesFileLineAndColumn) {
    try {
        parseFlight(GetParam().text, "bad.csv");
        // Without this, text wrongly accepted would throw nothing and the test would pass.
        FAIL() << "accepted: " << GetParam().text;
    } catch (const InputError& e) {
        // STREQ compares the characters; EXPECT_EQ on two char pointers would compare addresses.
        EXPECT_STREQ(e.what(), GetParam().message);
    }
}

// Some cases turn on small details. A column and its token's name count as the same column, so the
// second of the two is the duplicate. In "click:DMK:1,1" the comma ends the field, leaving the
// click without its y. The literals split after \x7f and \0 keep the next character out of the
// escape, since E is a hex digit and 2 an octal one. An overlong line is refused for its length
// even as the header.
INSTANTIATE_TEST_SUITE_P(
    Errors, BadFlightFile,
    testing::Values(
        BadCase{"", "bad.csv:1:1: no header row"},
        BadCase{"tick,altitude\n", "bad.csv:1:2: unknown column \"altitude\" (known: tick time "
                                   "turn_rate bank speed_lon speed_lat heading latitude "
                                   "mag_heading events, or a token's name, such as PLANE_ALTITUDE)"},
        BadCase{"tick,tick\n", "bad.csv:1:2: column \"tick\" given twice"},
        BadCase{"heading,PLANE_HEADING_DEGREES_TRUE\n",
                "bad.csv:1:2: column \"PLANE_HEADING_DEGREES_TRUE\" given twice"},
        BadCase{"PLANE_ALTITUDE,PLANE_ALTITUDE\n", "bad.csv:1:2: column \"PLANE_ALTITUDE\" given twice"},
        BadCase{"PLANE_ALTITUDE\nhigh\n", "bad.csv:2:1: \"high\" is not a number (column PLANE_ALTITUDE)"},
        BadCase{"MODULE_VAR_NONE\n", "bad.csv:1:1: unknown column \"MODULE_VAR_NONE\" (known: tick time "
                                   "turn_rate bank speed_lon speed_lat heading latitude "
                                   "mag_heading events, or a token's name, such as PLANE_ALTITUDE)"},
        BadCase{"tick,time\n1,2\n3,fast\n",
                "bad.csv:3:2: \"fast\" is not a number (column time)"},
        BadCase{"tick,time\n1,\n", "bad.csv:2:2: \"\" is not a number (column time)"},
        BadCase{"tick,time\n1,2,3\n", "bad.csv:2:3: too many fields: 3 for 2 columns"},
        BadCase{"tick,time\n1\n", "bad.csv:2:1: too few fields: 1 for 2 columns"},
        BadCase{"tick\n1,2\n", "bad.csv:2:2: too many fields: 2 for 1 column"},
        BadCase{"tick,events\n1,attach jump\n",
                "bad.csv:2:2: unknown event \"jump\" (expected attach or click:GAUGE:X:Y)"},
        BadCase{"events,tick\nclick:DMK:1,1\n",
                "bad.csv:2:1: malformed click \"click:DMK:1\" (expected click:GAUGE:X:Y)"},
        BadCase{"events\nclick:DMK:1:y\n",
                "bad.csv:2:1: malformed click \"click:DMK:1:y\" (expected click:GAUGE:X:Y)"},
        BadCase{"events\nclick::1:2\n",
                "bad.csv:2:1: malformed click \"click::1:2\" (expected click:GAUGE:X:Y)"},
        BadCase{"events\nclick:DMK:1:2:3\n",
                "bad.csv:2:1: malformed click \"click:DMK:1:2:3\" (expected click:GAUGE:X:Y)"},
        BadCase{"tick\n\"12\n", "bad.csv:2:1: unterminated quoted field"},
        // What a message quotes from the file is shown in printable characters and
        // cut short: binary bytes, quotes and backslashes escaped, long fields ended.
        BadCase{std::string("\x7f" "ELF\x02\x01\x01\0\0\0\xff\n", 12),
                "bad.csv:1:1: unknown column \"\\x7FELF\\x02\\x01\\x01\\x00\\x00\\x00\\xFF\" "
                "(known: tick time turn_rate bank speed_lon speed_lat heading latitude "
                "mag_heading events, or a token's name, such as PLANE_ALTITUDE)"},
        BadCase{std::string("tick\n1\0" "2\n", 9),
                "bad.csv:2:1: \"1\\x002\" is not a number (column tick)"},
        BadCase{"tick\n\"a\"\"b\\\"\n",
                "bad.csv:2:1: \"a\\\"b\\\\\" is not a number (column tick)"},
        BadCase{"tick\n" + std::string(100, '9') + "x\n",
                "bad.csv:2:1: \"9999999999999999999999999999999999999999...\" is not a number "
                "(column tick)"},
        // One sign at most.
        BadCase{"tick,bank\n1,+-5\n", "bad.csv:2:2: \"+-5\" is not a number (column bank)"},
        BadCase{"tick,bank\n1,++5\n", "bad.csv:2:2: \"++5\" is not a number (column bank)"},
        BadCase{"tick,bank\n1,-+5\n", "bad.csv:2:2: \"-+5\" is not a number (column bank)"},
        // A stream of bytes without an end of line (/dev/zero) is not read into memory.
        BadCase{"tick\n1\n" + std::string(kMaxFlightLineBytes + 1, '\0'),
                "bad.csv:3:1: a line longer than 1048576 bytes (not a flight file?)"},
        BadCase{std::string(kMaxFlightLineBytes + 1, '1'),
                "bad.csv:1:1: a line longer than 1048576 bytes (not a flight file?)"}));

// The other side of the length limit: 1048573 spaces and "42" make 1048575 bytes, 1048576 with the
// line end. The spaces before the number are passed over, and the last row needs no line end.
TEST(FlightFile, LongestLineIsRead) {
    const Flight f = parseFlight("tick\n" + std::string(kMaxFlightLineBytes - 3, ' ') + "42\n1", "f.csv");
    ASSERT_EQ(f.rows.size(), 2u);
    EXPECT_EQ(f.rows[0].values[0], 42.0);
    EXPECT_EQ(f.rows[1].values[0], 1.0);
}

}  // namespace
