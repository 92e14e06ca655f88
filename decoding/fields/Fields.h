#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What a section's header line says about the file it carries.
struct TSectionHeader {
    // The output name as the desktop shows it (see DesktopName): at most 22222 bytes were read,
    // and "\" and "/" are replaced by "-".
    std::string Name;
    // The text of size= up to the next space; empty when the header has none.
    std::string SizeText;
    // Whether a part line with begin= follows the header.
    bool IsPart = false;
    // part= and total=, up to the next space; absent when the header has none.
    std::optional<std::string> PartText;
    std::optional<std::string> TotalText;
};

// A header line starts with "=ybegin".
bool IsHeader(std::string_view line);
// A trailer line holds "=yend" anywhere.
bool IsTrailer(std::string_view line);

// Reads a header line. The name runs to the end of the line and may hold any text, so part=,
// total= and size= count only before it. Throws EFormatError when the header has no name.
TSectionHeader ReadHeader(std::string_view line);

// Reads the one-based start position from a part line. Throws EFormatError when the line has no
// begin= or the position is below 1, and EConvertError when it is not a number.
std::int64_t ReadBegin(std::string_view line);

// The value of a field that the checks read, the first key= with a space before it, up to the next
// space or the end of the line; absent when the line has no such key. Keys: " end=" of a part line,
// " size=", " pcrc32=" and " crc32=" of a trailer.
std::optional<std::string_view> CheckField(std::string_view line, std::string_view key);
