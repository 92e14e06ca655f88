#include "decoding/fields/StrToInt.h"
#include "decoding/Errors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

std::string ConvertErrorOf(const std::string& text) {
    try {
        StrToInt(text);
    } catch (const EConvertError& error) {
        return error.what();
    }
    return "accepted";
}

} // namespace

TEST(StrToInt, ConvertsDecimalWithLeadingSpacesAndSign) {
    const struct {
        std::string text;
        std::int64_t value;
    } cases[] = {
        {"0", 0},
        {"768000", 768000},
        {"+12", 12},
        {"-1", -1},
        {"   42", 42},
        {"  -7", -7},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"4700000000", 4'700'000'000}, // a DVD image in one post
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
        EXPECT_EQ(TryStrToInt(c.text), c.value) << c.text;
    }
}

TEST(StrToInt, RejectsAnythingElseWithTheTextInTheMessage) {
    const std::string cases[] = {
        "",
        " ",
        "+",
        "-",
        "12a",
        "1 2",
        "42 ",
        "0x1F",
        "$FF",
        "1e3",
        "\t5",
        "9223372036854775808",
        "-9223372036854775809",
        "99999999999999999999",
    };
    for (const auto& text : cases) {
        EXPECT_EQ(ConvertErrorOf(text), "'" + text + "' is not a valid integer value");
        EXPECT_FALSE(TryStrToInt(text)) << text;
    }
}

TEST(StrToInt, QuotesOnlyTheStartOfAHugeValue) {
    // A 2 MB field must not make a 2 MB message; 64 bytes are still quoted whole.
    const std::string huge = "1" + std::string(2'000'000, '2') + "x";
    EXPECT_EQ(ConvertErrorOf(huge), "'" + huge.substr(0, 64) + "…' is not a valid integer value");
    const std::string edge(64, 'z');
    EXPECT_EQ(ConvertErrorOf(edge), "'" + edge + "' is not a valid integer value");
    // The cut never splits a UTF-8 character: "é" takes bytes 64 and 65 here.
    const std::string accented = std::string(63, 'a') + "\xc3\xa9" + "tail";
    EXPECT_EQ(ConvertErrorOf(accented),
              "'" + std::string(63, 'a') + "…' is not a valid integer value");
}
