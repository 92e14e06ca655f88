#pragma once

#include <cstdint>
#include <string_view>

// Converts leading spaces, an optional sign and decimal digits to a signed 32-bit value.
// Anything else, an empty text or a value out of range throws EConvertError.
std::int32_t StrToInt(std::string_view text);
