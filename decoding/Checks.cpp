/*
 * Compares what was decoded with what the yEnc lines declared, and hands back the differences as
 * findings. CheckSection judges one section as its books are made, while CheckFile judges a whole
 * file after the run has completed it, from the facts the sections left in TFileFacts. The
 * functions between them work out from those facts which parts are missing, where the file ends
 * and how much its parts can hold. Nothing is kept between calls, and a disagreement is returned,
 * not thrown; only a position that overflows throws.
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

// At most this many missing part numbers are listed; the rest are counted.
constexpr std::size_t ListedItems = 10;

// The CRC of the whole file from its pieces, when they lie one after the other from 0 to size with
// nothing left out or written twice.
std::optional<std::uint32_t> WholeCrc(const std::set<TPiece>& pieces, std::int64_t size) {
    // Zero is the CRC-32 of no data, so the first combine gives the first piece's own CRC. Pieces
    // of 100 bytes at 0 and 50 at 100 move at to 100 and then 150, which must equal size; a second
    // piece at 90 or 110 ends the attempt.
    std::uint32_t crc = 0;
    std::int64_t at = 0;
    for (const TPiece& piece : pieces) {
        // An empty piece covers no byte, so its offset must not break the chain.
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

std::vector<TFinding> CheckSection(const TSectionFacts& facts) {
    std::vector<TFinding> problems;
    // Dereferences text unchecked, so each call stands behind a test of Unreadable().
    const auto unreadable = [&problems](TFact kind, const std::optional<std::string>& text) {
        problems.push_back({.Kind = kind, .Text = *text});
    };
    const auto mismatch = [&problems](TFact kind, std::int64_t found, std::int64_t expected) {
        problems.push_back({.Kind = kind, .Found = found, .Expected = expected});
    };
    if (!facts.Trailer) {
        problems.push_back({.Kind = TFact::TrailerMissing});
    } else {
        const TTrailer& trailer = *facts.Trailer;
        if (trailer.Size.Unreadable())
            unreadable(TFact::SizeUnreadable, trailer.Size.Text);
        else if (trailer.Size.Value && *trailer.Size.Value != facts.DataSize)
            mismatch(TFact::SizeMismatch, facts.DataSize, *trailer.Size.Value);
        // A part's own checksum is pcrc32=; its crc32= is the whole file's, checked once the run
        // has all of it.
        const TField<std::uint32_t>& crc = facts.IsPart ? trailer.PartCrc : trailer.FileCrc;
        if (crc.Unreadable())
            unreadable(TFact::CrcUnreadable, crc.Text);
        else if (crc.Value && *crc.Value != facts.DataCrc)
            mismatch(TFact::CrcMismatch, facts.DataCrc, *crc.Value);
        if (facts.IsPart && trailer.FileCrc.Unreadable())
            unreadable(TFact::FileCrcUnreadable, trailer.FileCrc.Text);
    }
    // From begin - 1, which is at least 0, so that only a last byte that has no position overflows.
    std::int64_t end;
    // Begin counts from 1 and end= is inclusive, so begin 101 with 100 bytes gives 100 + 100 =
    // 200, directly comparable with end=200.
    if (__builtin_add_overflow(facts.PartLine.Begin - 1, facts.DataSize, &end))
        throw EConvertError(
            TFinding{.Kind = TFact::NotInteger, .Text = std::to_string(facts.PartLine.Begin)});
    const TField<std::int64_t>& expected = facts.PartLine.End;
    if (facts.IsPart && expected.Unreadable())
        unreadable(TFact::EndUnreadable, expected.Text);
    else if (facts.IsPart && expected.Value && *expected.Value != end)
        mismatch(TFact::EndMismatch, end, *expected.Value);
    return problems;
}

bool TrailerProvesData(const TSectionFacts& facts) {
    // Asks only whether the values are present, not whether they match; Account joins it with an
    // empty problem list before relying on it.
    return facts.Trailer && facts.Trailer->Size.Value &&
           (facts.IsPart ? facts.Trailer->PartCrc : facts.Trailer->FileCrc).Value;
}

namespace {

std::int64_t LargestPart(const TFileFacts& file) {
    // Starts from the declared length and lets decoded pieces raise it, so a part whose end= gave
    // no length still counts by its data.
    std::int64_t largest = file.LargestPart;
    for (const TPiece& piece : file.Pieces)
        largest = std::max(largest, piece.Size);
    return largest;
}

} // namespace

std::pair<std::vector<std::int64_t>, std::int64_t> MissingParts(const TFileFacts& file) {
    std::vector<std::int64_t> listed;
    std::int64_t count = 0;
    // Without a positive total= the result is an empty list and 0, the same as when nothing is
    // missing, so callers that need the difference test Total themselves.
    if (file.Total && *file.Total > 0) {
        count = *file.Total;
        // Subtracting the parts seen avoids walking up to a huge total=. With total 5 and parts 1,
        // 3 and 7, the 7 is ignored and 5 - 2 = 3 are missing: 2, 4 and 5.
        for (const std::int64_t part : file.Parts)
            if (part >= 1 && part <= *file.Total)
                --count;
        // Stopping once count numbers are listed spares the rest of the range, and a count of 0
        // skips the loop.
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
    // A last part declared to end at 250 but decoded only to 200 still puts the end at 250. The
    // sum below cannot overflow for pieces Account added, as CheckSection threw first.
    std::int64_t end = file.LineEnd;
    for (const TPiece& piece : file.Pieces)
        end = std::max(end, piece.Offset + piece.Size);
    return end;
}

std::optional<std::int64_t> PartsHold(const TFileFacts& file) {
    std::int64_t room;
    // An overflowing product means no usable limit, the same answer as an unknown total.
    if (!file.Total || *file.Total <= 0 || file.Parts.empty() ||
        __builtin_mul_overflow(*file.Total, LargestPart(file), &room))
        return std::nullopt;
    return room;
}

std::int64_t PartCanHold(const TSectionHeader& header, const TPartLine& line, std::int64_t size) {
    std::int64_t room;
    // An end before begin would make the room zero or negative, so the declared size stands.
    if (!header.Total || !header.Part || !line.End.Value || *line.End.Value < line.Begin)
        return size;
    if (*header.Part == *header.Total)
        return std::min(size, *line.End.Value);
    // Part 1 of 3 with begin 1 and end 100 gives 3 * 100 = 300, capped by size.
    if (__builtin_mul_overflow(*header.Total, *line.End.Value - line.Begin + 1, &room))
        return size;
    return std::min(size, room);
}

std::vector<TFinding> CheckFile(const TFileFacts& file) {
    std::vector<TFinding> problems;
    const auto hold = PartsHold(file);
    // Reads Total unchecked, so it may be called only when hold has a value, which PartsHold gives
    // only with a total.
    const auto held = [&](TFinding finding) {
        finding.Total = *file.Total;
        finding.Largest = LargestPart(file);
        return finding;
    };
    if (file.DeclaredSize) {
        TFinding finding{
            .Kind = TFact::HeaderSizeMismatch, .Found = file.Size, .Expected = *file.DeclaredSize};
        // With 3 parts of at most 100 bytes, a declared 1000 exceeds 300, so the finding also
        // carries the total and the largest part.
        problems.push_back(hold && *file.DeclaredSize > *hold ? held(finding) : finding);
    } else if (hold && file.Size > *hold) {
        problems.push_back(held({.Kind = TFact::PartsCannotHold, .Found = file.Size}));
    }
    auto [missing, missingCount] = MissingParts(file);
    // What the disk had no room for is missing still.
    const std::int64_t size = file.Unreserved.value_or(file.Size);
    auto gaps = file.Written.Gaps(size);
    if (!gaps.empty()) {
        problems.push_back({.Kind = TFact::BytesMissing,
                            .Size = size,
                            .Total = file.Total.value_or(0),
                            .Gaps = std::move(gaps),
                            .Parts = std::move(missing),
                            .PartCount = missingCount});
    } else if (file.FileCrc && !file.Damaged) {
        // Pieces that overlap or fall short give no CRC, and then nothing is reported.
        if (const auto crc = WholeCrc(file.Pieces, file.Size); crc && *crc != *file.FileCrc)
            problems.push_back(
                {.Kind = TFact::FileCrcMismatch, .Found = *crc, .Expected = *file.FileCrc});
    }
    if (file.Unreserved)
        problems.push_back({.Kind = TFact::SizeNotReserved, .Found = file.Size, .Expected = size});
    return problems;
}
