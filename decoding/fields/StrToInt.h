#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Converts leading spaces, an optional sign and decimal digits to a signed 64-bit value.
// Anything else, an empty text or a value out of range throws EConvertError.
std::int64_t StrToInt(std::string_view text);

// The same conversion for fields that are only checked: absent instead of an error.
std::optional<std::int64_t> TryStrToInt(std::string_view text);
