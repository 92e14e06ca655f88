#pragma once

// Internal to the decoding library: what a section's trailer and part line are checked against, and
// the texts that say what is wrong.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The fields that the run reads itself: a part line's end, and the whole file's checksum in a
// part's trailer.
inline constexpr std::string_view EndKey = " end=";
inline constexpr std::string_view FileCrcKey = " crc32=";

// A trailer's checksum: hexadecimal in either case, leading zeros optional; longer than 8 digits,
// as some posters write it, it is read by its last 8. Absent when it is anything else.
std::optional<std::uint32_t> ReadChecksum(std::string_view text);

// What one section gave and what its lines said of it.
struct TSectionFacts {
    bool IsPart = false;
    std::int64_t Begin = 1;
    // The part line's end=, kept short: any readable value is far shorter.
    std::optional<std::string> EndText;
    // The trailer line, absent when the section ran into the next header or the input's end.
    std::optional<std::string_view> Trailer;
    std::int64_t DataSize = 0;
    std::uint32_t DataCrc = 0;
};

// The section's problems: a missing trailer, and size=, the checksum and end= against what was
// decoded. Fields that are absent are not checked.
std::vector<std::string> CheckSection(const TSectionFacts& facts);

// The text for the ranges [start, end) of a file of size bytes that no section wrote, and for the
// part numbers that are missing when total is known: "bytes 641–1280 of 3200 are missing (part 2
// of 5)".
std::string MissingText(const std::vector<std::pair<std::int64_t, std::int64_t>>& gaps,
                        std::int64_t size, const std::vector<std::int64_t>& missingParts,
                        std::int64_t missingPartCount, std::int64_t total);

// "CRC-32 is 1a2b3c4d, the trailer says aca76043", with what for the CRC's subject.
std::string CrcMismatchText(std::string_view what, std::uint32_t found, std::uint32_t expected);

// At most this many items of a list are named in one text; the rest are counted.
inline constexpr std::size_t ListedItems = 10;
