#include "decoding/Checks.h"

#include "decoding/Errors.h"
#include "decoding/fields/Fields.h"
#include "decoding/fields/Names.h"
#include "decoding/fields/StrToInt.h"

#include "decoding/kernels/Crc32.h"

#include <algorithm>
#include <cstdio>

namespace {

// At most this many items of a list are named in one text; the rest are counted.
constexpr std::size_t ListedItems = 10;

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

std::string Bytes(const TNumberText& number, std::int64_t count) {
    return number ? number(count) : std::to_string(count);
}

std::string CrcMismatchText(std::string_view what, std::uint32_t found, std::uint32_t expected) {
    return std::string(what) + " is " + Hex(found) + ", the trailer says " + Hex(expected);
}

// "part 2 of 5", "parts 2, 3 and 4 of 5".
std::string PartsText(const std::vector<std::int64_t>& missingParts, std::int64_t missingPartCount,
                      std::int64_t total) {
    std::vector<std::string> parts;
    for (const std::int64_t part : missingParts)
        parts.push_back(std::to_string(part));
    return std::string(missingPartCount == 1 ? "part " : "parts ") +
           ListText(parts, missingPartCount) + " of " + std::to_string(total);
}

// The text for the ranges [start, end) of a file of size bytes that no section wrote, and for the
// part numbers that are missing when total is known: "bytes 641–1280 of 3200 are missing (part 2
// of 5)".
std::string MissingText(const std::vector<std::pair<std::int64_t, std::int64_t>>& gaps,
                        std::int64_t size, const std::vector<std::int64_t>& missingParts,
                        std::int64_t missingPartCount, std::int64_t total,
                        const TNumberText& number) {
    std::vector<std::string> ranges;
    for (std::size_t i = 0; i < gaps.size() && i < ListedItems; ++i) {
        const auto [start, end] = gaps[i];
        ranges.push_back(end - start == 1 ? Bytes(number, end)
                                          : Bytes(number, start + 1) + "–" + Bytes(number, end));
    }
    const bool oneByte = gaps.size() == 1 && gaps[0].second - gaps[0].first == 1;
    std::string text = (oneByte ? "byte " : "bytes ") +
                       ListText(ranges, static_cast<std::int64_t>(gaps.size())) + " of " +
                       Bytes(number, size) + (oneByte ? " is missing" : " are missing");
    if (missingPartCount > 0)
        text += " (" + PartsText(missingParts, missingPartCount, total) + ")";
    return text;
}

// The CRC of the whole file from its pieces, when they lie one after the other from 0 to size with
// nothing left out or written twice.
std::optional<std::uint32_t> WholeCrc(const std::set<TPiece>& pieces, std::int64_t size) {
    std::uint32_t crc = 0;
    std::int64_t at = 0;
    for (const TPiece& piece : pieces) {
        if (piece.Size == 0)
            continue;
        if (piece.Offset != at)
            return std::nullopt;
        crc = Crc32Combine(crc, piece.Crc, static_cast<std::uint64_t>(piece.Size));
        at += piece.Size;
    }
    if (at != size)
        return std::nullopt;
    return crc;
}

} // namespace

std::vector<std::string> CheckSection(const TSectionFacts& facts, const TNumberText& number) {
    std::vector<std::string> problems;
    if (!facts.Trailer) {
        problems.push_back("the trailer is missing: the article is cut off");
    } else {
        const TTrailer& trailer = *facts.Trailer;
        if (trailer.Size.Unreadable())
            problems.push_back("the trailer's size " + QuoteInput(*trailer.Size.Text) +
                               " is unreadable");
        else if (trailer.Size.Value && *trailer.Size.Value != facts.DataSize)
            problems.push_back("size is " + Bytes(number, facts.DataSize) +
                               " bytes, the trailer says " + Bytes(number, *trailer.Size.Value));
        // A part's own checksum is pcrc32=; its crc32= is the whole file's, checked once the run
        // has all of it.
        const TField<std::uint32_t>& crc = facts.IsPart ? trailer.PartCrc : trailer.FileCrc;
        if (crc.Unreadable())
            problems.push_back("the trailer's CRC-32 " + QuoteInput(*crc.Text) + " is unreadable");
        else if (crc.Value && *crc.Value != facts.DataCrc)
            problems.push_back(CrcMismatchText("CRC-32", facts.DataCrc, *crc.Value));
        if (facts.IsPart && trailer.FileCrc.Unreadable())
            problems.push_back("the trailer's CRC-32 of the whole file " +
                               QuoteInput(*trailer.FileCrc.Text) + " is unreadable");
    }
    // From begin - 1, which is at least 0, so that only a last byte that has no position overflows.
    std::int64_t end;
    if (__builtin_add_overflow(facts.PartLine.Begin - 1, facts.DataSize, &end))
        throw EConvertError(QuoteInput(std::to_string(facts.PartLine.Begin)) +
                            " is not a valid integer value");
    const TField<std::int64_t>& expected = facts.PartLine.End;
    if (facts.IsPart && expected.Unreadable())
        problems.push_back("the part line's end " + QuoteInput(*expected.Text) + " is unreadable");
    else if (facts.IsPart && expected.Value && *expected.Value != end)
        problems.push_back("it ends at byte " + Bytes(number, end) + ", the part line says " +
                           Bytes(number, *expected.Value));
    return problems;
}

bool TrailerProvesData(const TSectionFacts& facts) {
    return facts.Trailer && facts.Trailer->Size.Value &&
           (facts.IsPart ? facts.Trailer->PartCrc : facts.Trailer->FileCrc).Value;
}

namespace {

std::int64_t LargestPart(const TFileFacts& file) {
    std::int64_t largest = file.LargestPart;
    for (const TPiece& piece : file.Pieces)
        largest = std::max(largest, piece.Size);
    return largest;
}

} // namespace

std::pair<std::vector<std::int64_t>, std::int64_t> MissingParts(const TFileFacts& file) {
    std::vector<std::int64_t> listed;
    std::int64_t count = 0;
    if (file.Total && *file.Total > 0) {
        count = *file.Total;
        for (const std::int64_t part : file.Parts)
            if (part >= 1 && part <= *file.Total)
                --count;
        for (std::int64_t part = 1; part <= *file.Total && listed.size() < ListedItems &&
                                    static_cast<std::int64_t>(listed.size()) < count;
             ++part)
            if (!file.Parts.contains(part))
                listed.push_back(part);
    }
    return {listed, count};
}

bool WrittenWhole(const TFileFacts& file) {
    return file.Written.Gaps(file.Unreserved.value_or(file.Size)).empty();
}

std::optional<std::int64_t> PartsEnd(const TFileFacts& file) {
    if (!file.Total || *file.Total <= 0 ||
        !(file.Parts.contains(*file.Total) || MissingParts(file).second == 0))
        return std::nullopt;
    std::int64_t end = file.LineEnd;
    for (const TPiece& piece : file.Pieces)
        end = std::max(end, piece.Offset + piece.Size);
    return end;
}

std::optional<std::int64_t> PartsHold(const TFileFacts& file) {
    std::int64_t room;
    if (!file.Total || *file.Total <= 0 || file.Parts.empty() ||
        __builtin_mul_overflow(*file.Total, LargestPart(file), &room))
        return std::nullopt;
    return room;
}

std::int64_t PartCanHold(const TSectionHeader& header, const TPartLine& line, std::int64_t size) {
    std::int64_t room;
    if (!header.Total || !header.Part || !line.End.Value || *line.End.Value < line.Begin)
        return size;
    if (*header.Part == *header.Total)
        return std::min(size, *line.End.Value);
    if (__builtin_mul_overflow(*header.Total, *line.End.Value - line.Begin + 1, &room))
        return size;
    return std::min(size, room);
}

std::vector<std::string> CheckFile(const TFileFacts& file, const TNumberText& number) {
    std::vector<std::string> problems;
    const auto hold = PartsHold(file);
    const auto holdText = [&] {
        return "more than " + std::to_string(*file.Total) +
               (*file.Total == 1 ? " part" : " parts") + " of at most " +
               Bytes(number, LargestPart(file)) + " bytes hold";
    };
    if (file.DeclaredSize) {
        std::string text = "size is " + Bytes(number, file.Size) + " bytes, the header says " +
                           Bytes(number, *file.DeclaredSize);
        if (hold && *file.DeclaredSize > *hold)
            text += ", " + holdText();
        problems.push_back(text);
    } else if (hold && file.Size > *hold) {
        problems.push_back("size is " + Bytes(number, file.Size) + " bytes, " + holdText());
    }
    const auto [missing, missingCount] = MissingParts(file);
    // What the disk had no room for is missing still.
    const std::int64_t size = file.Unreserved.value_or(file.Size);
    const auto gaps = file.Written.Gaps(size);
    if (!gaps.empty()) {
        problems.push_back(
            MissingText(gaps, size, missing, missingCount, file.Total.value_or(0), number));
    } else if (file.FileCrc && !file.Damaged) {
        if (const auto crc = WholeCrc(file.Pieces, file.Size); crc && *crc != *file.FileCrc)
            problems.push_back(CrcMismatchText("CRC-32 of the whole file", *crc, *file.FileCrc));
    }
    if (file.Unreserved)
        problems.push_back("the declared size of " + Bytes(number, size) +
                           " bytes could not be reserved on the disk; the file holds the " +
                           Bytes(number, file.Size) + (file.Size == 1 ? " byte" : " bytes") +
                           " written");
    return problems;
}
