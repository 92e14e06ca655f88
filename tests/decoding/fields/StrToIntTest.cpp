/*
 * Fixes which texts convert to a 64-bit integer and exactly how a rejected text is quoted in the
 * error message. Accepted and rejected inputs go through both StrToInt, which throws, and
 * TryStrToInt, which reports failure in its result, so the two must follow the same grammar. The
 * remaining tests look only at the message: where a long value is cut, and how bytes that are not
 * UTF-8 are shown. They all obtain it through one helper that turns the exception into a string.
 */
#include "decoding/fields/StrToInt.h"
#include "decoding/Errors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace {

// Returns the message, or "accepted" when nothing is thrown, which matches no expected message and
// so fails the comparison. Any other exception type passes through and fails the test.
std::string ConvertErrorOf(const std::string& text) {
    try {
        StrToInt(text);
    } catch (const EConvertError& error) {
        return error.what();
    }
    return "accepted";
}

// The string constructor can repeat only a single byte; expected texts such as 64 copies of "©"
// need a multi-byte piece repeated.
std::string Repeated(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

} // namespace

// Leading zeros do not switch to octal, so "007" is 7. Both ends of the 64-bit range convert,
// including the negative end, whose magnitude is one larger than the positive maximum.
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

// Only leading spaces are skipped: a leading tab or a trailing space is refused. Values one past
// either end of the range are errors and do not wrap around.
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
    // Exactly 64 bytes is the longest value quoted without the ellipsis.
    const std::string edge(64, 'z');
    EXPECT_EQ(ConvertErrorOf(edge), "'" + edge + "' is not a valid integer value");
    // The cut never splits a UTF-8 character: "é" takes bytes 64 and 65 here.
    const std::string accented = std::string(63, 'a') + "\xc3\xa9" + "tail";
    EXPECT_EQ(ConvertErrorOf(accented),
              "'" + std::string(63, 'a') + "…' is not a valid integer value");
}

// The limit of 64 counts input bytes, not shown ones: 100 bytes of A9 give 64 signs, which take
// 128 bytes. In UTF-8 text the cut moves back to a character boundary, so 62 letters and a
// three-byte "€" keep only the letters. In other text each byte is its own character and the cut
// stays at 64: after FF and 62 letters, the C3 of "é" is byte 64 and shows as "Ã".
TEST(StrToInt, QuotesTheValueAsNamesAreShown) {
    const struct {
        const char* what;
        // The row with a NUL passes its length, 3, because a plain literal would end at the NUL.
        // Its literal is split so that the '2' is not read as part of the octal escape.
        std::string text;
        std::string quoted;
    } cases[] = {
        {"a long ASCII value", std::string(65, '7') + "x", std::string(64, '7') + "…"},
        {"a long value of one byte from 0x80 to 0xBF", std::string(100, '\xa9'),
         Repeated("©", 64) + "…"},
        {"a long value of the lowest and highest of them", Repeated("\x80\xbf", 50),
         Repeated("€¿", 32) + "…"},
        {"a long value of them after UTF-8", "1\xc3\xa9" + std::string(70, '\x9f'),
         "1Ã©" + Repeated("Ÿ", 61) + "…"},
        {"UTF-8 cut before a character of three bytes at byte 64",
         std::string(62, 'a') + "€" + "tail", std::string(62, 'a') + "…"},
        {"UTF-8 cut before a character of four bytes at byte 64",
         std::string(61, 'a') + "\xf0\x9f\x98\x80" + "tail", std::string(61, 'a') + "…"},
        {"UTF-8 cut before U+0800, the lowest of three bytes, at byte 64",
         std::string(62, 'a') + "\xe0\xa0\x80" + "tail", std::string(62, 'a') + "…"},
        {"UTF-8 cut before a character of three bytes with another after it",
         std::string(62, 'a') + "€é", std::string(62, 'a') + "…"},
        {"UTF-8 cut before a character of four bytes with another after it",
         std::string(61, 'a') + "\xf0\x9f\x98\x80" + "é", std::string(61, 'a') + "…"},
        {"UTF-8 with a character that ends at byte 64", std::string(62, 'a') + "é" + "tail",
         std::string(62, 'a') + "é…"},
        {"UTF-8 with a character of three bytes that ends at byte 64",
         std::string(61, 'a') + "€" + "tail", std::string(61, 'a') + "€…"},
        {"UTF-8 with a character of four bytes that ends at byte 64",
         std::string(60, 'a') + "\xf0\x9f\x98\x80" + "tail",
         std::string(60, 'a') + "\xf0\x9f\x98\x80…"},
        {"a character at byte 64 after bytes that are not UTF-8",
         "\xff" + std::string(62, 'a') + "é" + "tail", "ÿ" + std::string(62, 'a') + "Ã…"},
        {"a short value that is not UTF-8", "12\xe9\x80", "12é€"},
        {"a short value of 64 bytes that is not UTF-8", std::string(64, '\x80'), Repeated("€", 64)},
        {"a short UTF-8 value", "1\xc3\xa9", "1é"},
        {"a NUL, which would end the message",
         std::string("1\0"
                     "2",
                     3),
         "1\uFFFD2"},
        {"a NUL in a long value", std::string(70, '\0'), Repeated("\uFFFD", 64) + "…"},
    };
    // The quotes and the ellipsis come on top of the 64 bytes and do not count towards them.
    for (const auto& c : cases)
        EXPECT_EQ(ConvertErrorOf(c.text), "'" + c.quoted + "' is not a valid integer value")
            << c.what;
}
