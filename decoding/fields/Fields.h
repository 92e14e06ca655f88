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
    // part= and total=, up to the next space; absent when the header has none or they are not
    // numbers.
    std::optional<std::int64_t> Part;
    std::optional<std::int64_t> Total;
};

// A field of a part line or a trailer that the checks compare: absent, or as written with its
// value, which is absent when the text is not one.
template <class T> struct TField {
    // As written, cut to what a message quotes of it; absent when the line has no such field.
    std::optional<std::string> Text;
    std::optional<T> Value;

    bool Present() const { return Text.has_value(); }
    bool Unreadable() const { return Text && !Value; }
};

// What a part line says: where the part starts, one-based, and where it ends.
struct TPartLine {
    std::int64_t Begin = 1;
    TField<std::int64_t> End;
};

// What a trailer says of the section it ends: its size, and its checksums, pcrc32= of a part and
// crc32=, the whole file's (a single section's own, as it is the whole file).
struct TTrailer {
    TField<std::int64_t> Size;
    TField<std::uint32_t> PartCrc;
    TField<std::uint32_t> FileCrc;
};

// A header line starts with "=ybegin".
bool IsHeader(std::string_view line);
// A trailer line holds "=yend" anywhere.
bool IsTrailer(std::string_view line);

// Reads a header line. The name runs to the end of the line and may hold any text, so part=,
// total= and size= count only before it. Throws EFormatError when the header has no name.
TSectionHeader ReadHeader(std::string_view line);

// Reads a part line. Throws EFormatError when the line has no begin= or the position is below 1,
// and EConvertError when it is not a number.
TPartLine ReadPartLine(std::string_view line);

// Reads a trailer line; it never fails, as what it holds is only checked.
TTrailer ReadTrailer(std::string_view line);

// A trailer's checksum: hexadecimal in either case, leading zeros optional; longer than 8 digits,
// as some posters write it, it is read by its last 8. Absent when it is anything else.
std::optional<std::uint32_t> ReadChecksum(std::string_view text);
