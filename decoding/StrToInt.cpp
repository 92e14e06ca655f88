/*
 * Parses the text in one pass, skipping spaces, taking one sign and then accumulating digits, with
 * every failure throwing the same quoted message.
 */
#include "decoding/StrToInt.h"

#include "decoding/Errors.h"

#include <string>

std::int32_t StrToInt(std::string_view text) {
    auto fail = [text] {
        return EConvertError("'" + std::string(text) + "' is not a valid integer value");
    };
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i == text.size())
        throw fail();
    // Accumulate as a negative number so that INT32_MIN fits.
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            throw fail();
        value = value * 10 - (c - '0');
        // Checking after each digit keeps value far inside 64 bits, so the next multiplication
        // cannot overflow however long the text is.
        if (value < INT32_MIN)
            throw fail();
    }
    if (!negative) {
        value = -value;
        // "2147483648" gets here as INT32_MIN and fails once negated, while "-2147483648" skips
        // this branch.
        if (value > INT32_MAX)
            throw fail();
    }
    return static_cast<std::int32_t>(value);
}
