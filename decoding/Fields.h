#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What a section's header line says about the file it carries.
struct TSectionHeader {
    // The output name, at most 22222 bytes, with "\" and "/" replaced by "-".
    std::string Name;
    // The text of size= up to the next space; empty when the header has none.
    std::string SizeText;
    // Whether a part line with begin= follows the header.
    bool IsPart = false;
};

// A header line starts with "=ybegin".
bool IsHeader(std::string_view line);
// A trailer line holds "=yend" anywhere.
bool IsTrailer(std::string_view line);

// Reads a header line. The name runs to the end of the line and may hold any text, so part= and
// size= count only before it. Throws EFormatError when the header has no name.
TSectionHeader ReadHeader(std::string_view line);

// Reads the one-based start position from a part line. Throws EFormatError when the line has no
// begin= or the position is below 1, and EConvertError when it is not a number.
std::int32_t ReadBegin(std::string_view line);
