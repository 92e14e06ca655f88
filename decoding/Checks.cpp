/*
 * Turns the facts gathered while decoding into problem texts, where an empty list means nothing
 * was found wrong. CheckSection judges one section against its trailer and part line, and
 * CheckFile judges the finished file from its sections' pieces, written ranges and part numbers.
 * The split matters because gaps and the whole file's CRC can be known only after the sections are
 * in. The functions keep no state between calls; the helpers word the numbers, lists and
 * checksums.
 */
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

// Pads to eight digits, so 0x1a2b gives "00001a2b" and two checksums in one message line up digit
// for digit. The buffer holds exactly those eight and the terminating null.
std::string Hex(std::uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

// "a", "a and b", "a, b and c", and past ListedItems "a, b, …, j and 5 more".
std::string ListText(const std::vector<std::string>& items, std::int64_t count) {
    // count is the length of the full list and items may be only its beginning. The last comma
    // becomes "and" only when nothing is left out, since otherwise the closing "and 5 more"
    // supplies it.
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

// An empty number function is allowed and gives plain ungrouped digits.
std::string Bytes(const TNumberText& number, std::int64_t count) {
    return number ? number(count) : std::to_string(count);
}

std::string CrcMismatchText(std::string_view what, std::uint32_t found, std::uint32_t expected) {
    return std::string(what) + " is " + Hex(found) + ", the trailer says " + Hex(expected);
}

// The text for the ranges [start, end) of a file of size bytes that no section wrote, and for the
// part numbers that are missing when total is known: "bytes 641–1280 of 3200 are missing (part 2
// of 5)".
std::string MissingText(const std::vector<std::pair<std::int64_t, std::int64_t>>& gaps,
                        std::int64_t size, const std::vector<std::int64_t>& missingParts,
                        std::int64_t missingPartCount, std::int64_t total,
                        const TNumberText& number) {
    std::vector<std::string> ranges;
    // Stops at ListedItems, while ListText below still gets the full gaps.size(), so 12 gaps show
    // ten ranges "and 2 more".
    for (std::size_t i = 0; i < gaps.size() && i < ListedItems; ++i) {
        const auto [start, end] = gaps[i];
        // Gaps count from 0 and exclude their end; the text counts from 1 and includes it. So
        // [640, 1280) reads 641–1280, and the one-byte gap [640, 641) reads 641, which is end
        // itself.
        ranges.push_back(end - start == 1 ? Bytes(number, end)
                                          : Bytes(number, start + 1) + "–" + Bytes(number, end));
    }
    const bool oneByte = gaps.size() == 1 && gaps[0].second - gaps[0].first == 1;
    std::string text = (oneByte ? "byte " : "bytes ") +
                       ListText(ranges, static_cast<std::int64_t>(gaps.size())) + " of " +
                       Bytes(number, size) + (oneByte ? " is missing" : " are missing");
    // The count is zero when the total is unknown or no part number is absent, and the text then
    // names the byte ranges alone.
    if (missingPartCount > 0) {
        std::vector<std::string> parts;
        for (const std::int64_t part : missingParts)
            parts.push_back(std::to_string(part));
        text += std::string(missingPartCount == 1 ? " (part " : " (parts ") +
                ListText(parts, missingPartCount) + " of " + std::to_string(total) + ")";
    }
    return text;
}

// The CRC of the whole file from its pieces, when they lie one after the other from 0 to size with
// nothing left out or written twice; pieces that are the same piece decoded again count once.
std::optional<std::uint32_t> WholeCrc(std::vector<TPiece> pieces, std::int64_t size) {
    // Sorting puts the pieces in file order and equal ones side by side, which unique needs. Two
    // pieces at one offset that differ both stay, and the offset test below then gives up on the
    // second.
    std::sort(pieces.begin(), pieces.end());
    pieces.erase(std::unique(pieces.begin(), pieces.end()), pieces.end());
    std::uint32_t crc = 0;
    std::int64_t at = 0;
    for (const TPiece& piece : pieces) {
        // An empty piece adds nothing to the CRC and must not count as a gap or an overlap,
        // wherever it lies.
        if (piece.Size == 0)
            continue;
        if (piece.Offset != at)
            return std::nullopt;
        // Joins the checksums without reading the data again: crc covers [0, at), and the piece's
        // size says how far to shift it. Pieces of 640 and 640 bytes take at from 0 to 640 to
        // 1280.
        crc = Crc32Combine(crc, piece.Crc, static_cast<std::uint64_t>(piece.Size));
        at += piece.Size;
    }
    if (at != size)
        return std::nullopt;
    return crc;
}

} // namespace

// A field that is neither unreadable nor has a value adds no problem. Problems accumulate, so one
// section can report a wrong size, CRC and end together, and a missing trailer still leaves the
// part line to be checked.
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
        // Only readability is judged here. The test is limited to parts because for a whole file
        // this same field was already reported above.
        if (facts.IsPart && trailer.FileCrc.Unreadable())
            problems.push_back("the trailer's CRC-32 of the whole file " +
                               QuoteInput(*trailer.FileCrc.Text) + " is unreadable");
    }
    // From begin - 1, which is at least 0, so that only a last byte that has no position overflows.
    std::int64_t end;
    // The sum is both the offset just past the data and the position, counted from 1, of its last
    // byte: begin 641 with 640 bytes gives 1280, directly comparable with the part line's end. An
    // overflow throws, dropping the problems found so far.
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

// Tests only that the trailer gives a readable size and the CRC covering this data, not that they
// match; the matching is CheckSection's. A CRC of zero still counts as given.
bool TrailerProvesData(const TSectionFacts& facts) {
    return facts.Trailer && facts.Trailer->Size.Value &&
           (facts.IsPart ? facts.Trailer->PartCrc : facts.Trailer->FileCrc).Value;
}

std::vector<std::string> CheckFile(const TFileFacts& file, const TNumberText& number) {
    std::vector<std::string> problems;
    // Nothing is compared here: a DeclaredSize that is set is reported as a mismatch, so it must
    // be set only when it differs from Size.
    if (file.DeclaredSize)
        problems.push_back("size is " + Bytes(number, file.Size) + " bytes, the header says " +
                           Bytes(number, *file.DeclaredSize));
    if (file.Total && *file.Total > 0 && !file.Parts.empty() && !file.Pieces.empty()) {
        std::int64_t largest = 0, room;
        for (const TPiece& piece : file.Pieces)
            largest = std::max(largest, piece.Size);
        // The largest piece bounds what the declared parts can hold: 5 parts of at most 640 bytes
        // hold 3200, so a file of 3300 is reported. If the product overflows, no file size can
        // exceed it and the test is skipped.
        if (!__builtin_mul_overflow(*file.Total, largest, &room) && file.Size > room)
            problems.push_back("size is " + Bytes(number, file.Size) + " bytes, more than " +
                               std::to_string(*file.Total) + " parts of at most " +
                               Bytes(number, largest) + " bytes hold");
    }
    const auto gaps = file.Written.Gaps(file.Size);
    if (!gaps.empty()) {
        std::vector<std::int64_t> missing;
        std::int64_t missingCount = 0;
        if (file.Total && *file.Total > 0) {
            missingCount = *file.Total;
            // Part numbers outside 1 to the total are not subtracted, as they fill none of the
            // declared places.
            for (const std::int64_t part : file.Parts)
                if (part >= 1 && part <= *file.Total)
                    --missingCount;
            // Ends once ten numbers are listed or all the missing ones are found, so a huge
            // declared total does not make the loop run through it.
            for (std::int64_t part = 1; part <= *file.Total && missing.size() < ListedItems &&
                                        static_cast<std::int64_t>(missing.size()) < missingCount;
                 ++part)
                if (!file.Parts.contains(part))
                    missing.push_back(part);
        }
        problems.push_back(
            MissingText(gaps, file.Size, missing, missingCount, file.Total.value_or(0), number));
    } else if (file.FileCrc && !file.Damaged) {
        // Reached only when no gap exists and the file is not marked damaged. When the pieces
        // overlap or do not add up to the size, WholeCrc gives no value and nothing is reported.
        if (const auto crc = WholeCrc(file.Pieces, file.Size); crc && *crc != *file.FileCrc)
            problems.push_back(CrcMismatchText("CRC-32 of the whole file", *crc, *file.FileCrc));
    }
    return problems;
}
