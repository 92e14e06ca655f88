/*
 * Tests StrToInt on both sides of what it accepts: decimal text with leading spaces and a sign,
 * within the 32-bit range, and text that must raise EConvertError with an exact message.
 */
#include "decoding/StrToInt.h"
#include "decoding/Errors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

TEST(StrToInt, ConvertsDecimalWithLeadingSpacesAndSign) {
    const struct {
        std::string text;
        std::int32_t value;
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
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
}

TEST(StrToInt, RejectsAnythingElseWithTheTextInTheMessage) {
    // 2147483648 and -2147483649 each lie one step outside the range. Trailing spaces and a
    // leading tab are refused, although leading spaces are accepted.
    const std::string cases[] = {
        "",     " ",   "+",   "-",          "12a",         "1 2",         "42 ",
        "0x1F", "$FF", "1e3", "2147483648", "-2147483649", "99999999999", "\t5",
    };
    for (const auto& text : cases) {
        try {
            StrToInt(text);
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const EConvertError& error) {
            EXPECT_EQ(std::string(error.what()), "'" + text + "' is not a valid integer value");
        }
    }
}
