// The host's JSON as a strict reader reads it: numbers back exactly in their shortest
// digits, text that is not UTF-8 with each bad byte as U+FFFD.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "host/json_writer.h"

namespace {

std::string written(double v) {
    JsonWriter j;
    j.number(v);
    return j.text;
}

TEST(HostJson, NumbersAreTheShortestDigitsThatReadBackExactly) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.1, "0.1"}, {1.0 / 3, "0.3333333333333333"}, {359.99999999999994, "359.99999999999994"},
        {-0.0, "-0"}, {1e21, "1e+21"}, {5e-324, "5e-324"}, {123, "123"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(written(c.value), c.text);
        EXPECT_EQ(nlohmann::json::parse(written(c.value)).get<double>(), c.value) << c.text;
    }
    EXPECT_EQ(written(std::numeric_limits<double>::quiet_NaN()), "null");
    EXPECT_EQ(written(-std::numeric_limits<double>::infinity()), "null");
    JsonWriter j;
    j.number(int64_t{-9007199254740993}).raw(",").number(uint32_t{4294967295u});
    EXPECT_EQ(j.text, "-9007199254740993,4294967295");
}

TEST(HostJson, TextIsEscapedAndEachByteNotUtf8IsReplaced) {
    const struct {
        std::string given;
        std::string read;
    } cases[] = {
        {"plain", "plain"},
        {"\"q\" \\ \t\x01", "\"q\" \\ \t\x01"},
        {"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x99\x82", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x99\x82"},
        {"cut \xE2\x82 here", "cut \xEF\xBF\xBD\xEF\xBF\xBD here"},               // a sequence cut short
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                                 // overlong
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                 // a surrogate
        {"end \xF0\x9F", "end \xEF\xBF\xBD\xEF\xBF\xBD"},                          // cut at the end
    };
    for (const auto& c : cases) {
        JsonWriter j;
        j.raw("{").key("text").quoted(c.given).key("n").number(1).raw("}");
        const auto read = nlohmann::json::parse(j.text);  // throws on text that is not UTF-8
        EXPECT_EQ(read["text"], c.read);
        EXPECT_EQ(read["n"], 1);
    }
}

}  // namespace
