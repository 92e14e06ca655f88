/*
 * Reads a field's text as a signed 64-bit number in one pass; the throwing form only wraps the
 * optional one, so both accept exactly the same texts.
 */
#include "decoding/fields/StrToInt.h"

#include "decoding/Errors.h"
#include "decoding/fields/Names.h"

std::optional<std::int64_t> TryStrToInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i == text.size())
        return std::nullopt;
    // Accumulate as a negative number so that INT64_MIN fits.
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9' || __builtin_mul_overflow(value, 10, &value) ||
            __builtin_sub_overflow(value, c - '0', &value))
            return std::nullopt;
    }
    // INT64_MIN alone has no positive counterpart, so "9223372036854775808" fails here while
    // "-9223372036854775808" passes.
    if (!negative && __builtin_sub_overflow(std::int64_t{0}, value, &value))
        return std::nullopt;
    return value;
}

std::int64_t StrToInt(std::string_view text) {
    if (const auto value = TryStrToInt(text))
        return *value;
    throw EConvertError(TFinding{.Kind = TFact::NotInteger, .Text = std::string(text)});
}
