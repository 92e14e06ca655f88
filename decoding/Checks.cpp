#include "decoding/Checks.h"

#include "decoding/Errors.h"
#include "decoding/Fields.h"
#include "decoding/StrToInt.h"

#include <cstdio>

namespace {

constexpr std::string_view SizeKey = " size=";
constexpr std::string_view PartCrcKey = " pcrc32=";

std::string Hex(std::uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

// "a", "a and b", "a, b and c", and past ListedItems "a, b, …, j and 5 more".
std::string ListText(const std::vector<std::string>& items, std::int64_t count) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            text += i + 1 == items.size() && static_cast<std::int64_t>(items.size()) == count
                        ? " and "
                        : ", ";
        text += items[i];
    }
    if (count > static_cast<std::int64_t>(items.size()))
        text += " and " + std::to_string(count - static_cast<std::int64_t>(items.size())) + " more";
    return text;
}

} // namespace

std::optional<std::uint32_t> ReadChecksum(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : text) {
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return std::nullopt;
        value = (value << 4) | digit; // the digits past the last 8 fall off the top
    }
    return value;
}

std::string CrcMismatchText(std::string_view what, std::uint32_t found, std::uint32_t expected) {
    return std::string(what) + " is " + Hex(found) + ", the trailer says " + Hex(expected);
}

std::vector<std::string> CheckSection(const TSectionFacts& facts) {
    std::vector<std::string> problems;
    if (!facts.Trailer) {
        problems.push_back("the trailer is missing: the article is cut off");
    } else {
        const std::string_view trailer = *facts.Trailer;
        if (const auto size = CheckField(trailer, SizeKey)) {
            const auto expected = TryStrToInt(*size);
            if (!expected)
                problems.push_back("the trailer's size " + QuoteInput(*size) + " is unreadable");
            else if (*expected != facts.DataSize)
                problems.push_back("size is " + std::to_string(facts.DataSize) +
                                   " bytes, the trailer says " + std::to_string(*expected));
        }
        // A part's own checksum is pcrc32=; its crc32= is the whole file's, checked once the run
        // has all of it.
        const auto crcKey = facts.IsPart ? PartCrcKey : FileCrcKey;
        if (const auto crc = CheckField(trailer, crcKey)) {
            const auto expected = ReadChecksum(*crc);
            if (!expected)
                problems.push_back("the trailer's CRC-32 " + QuoteInput(*crc) + " is unreadable");
            else if (*expected != facts.DataCrc)
                problems.push_back(CrcMismatchText("CRC-32", facts.DataCrc, *expected));
        }
        if (facts.IsPart)
            if (const auto crc = CheckField(trailer, FileCrcKey); crc && !ReadChecksum(*crc))
                problems.push_back("the trailer's CRC-32 of the whole file " + QuoteInput(*crc) +
                                   " is unreadable");
    }
    // From begin - 1, which is at least 0, so that only a last byte that has no position overflows.
    std::int64_t end;
    if (__builtin_add_overflow(facts.Begin - 1, facts.DataSize, &end))
        throw EConvertError(QuoteInput(std::to_string(facts.Begin)) +
                            " is not a valid integer value");
    if (facts.IsPart && facts.EndText) {
        const auto expected = TryStrToInt(*facts.EndText);
        if (!expected)
            problems.push_back("the part line's end " + QuoteInput(*facts.EndText) +
                               " is unreadable");
        else if (*expected != end)
            problems.push_back("it ends at byte " + std::to_string(end) + ", the part line says " +
                               std::to_string(*expected));
    }
    return problems;
}

std::string MissingText(const std::vector<std::pair<std::int64_t, std::int64_t>>& gaps,
                        std::int64_t size, const std::vector<std::int64_t>& missingParts,
                        std::int64_t missingPartCount, std::int64_t total) {
    std::vector<std::string> ranges;
    for (std::size_t i = 0; i < gaps.size() && i < ListedItems; ++i) {
        const auto [start, end] = gaps[i];
        ranges.push_back(end - start == 1 ? std::to_string(end)
                                          : std::to_string(start + 1) + "–" + std::to_string(end));
    }
    const bool oneByte = gaps.size() == 1 && gaps[0].second - gaps[0].first == 1;
    std::string text = (oneByte ? "byte " : "bytes ") +
                       ListText(ranges, static_cast<std::int64_t>(gaps.size())) + " of " +
                       std::to_string(size) + (oneByte ? " is missing" : " are missing");
    if (missingPartCount > 0) {
        std::vector<std::string> parts;
        for (const std::int64_t part : missingParts)
            parts.push_back(std::to_string(part));
        text += std::string(missingPartCount == 1 ? " (part " : " (parts ") +
                ListText(parts, missingPartCount) + " of " + std::to_string(total) + ")";
    }
    return text;
}
