/*
 * Turns a file's record into a compact string of bytes and back, and keeps it in an extended
 * attribute. A book takes pieces and part numbers as they come and holds them in order, merged
 * where they meet, so that a stored form needs no rebuilding from scratch. Writing tries ever less
 * detailed forms until one fits the limit. Decoding accepts only the canonical layout and gives
 * nothing at the first field that breaks a rule, so the encoder and the decoder have to change
 * together.
 */
#include "decoding/files/FileRecord.h"

#include "decoding/files/FileCalls.h"
#include "decoding/kernels/Crc32.h"

#include <algorithm>
#include <cerrno>
#include <limits>

namespace {

constexpr unsigned char Version = 1;
// Bits of the second stored byte, each telling that an optional field follows. KnownFlags is their
// sum, 1 + 2 + 4 + 8, and DecodeRecord refuses a bit outside it, so a new flag must be added there
// too.
enum : unsigned char {
    HasLength = 1,
    HasFileCrc = 2,
    HasTotal = 4,
    HasVerified = 8,
    KnownFlags = 15
};

// Seven bits a byte, the lowest first, with the high bit set on all but the last byte: 300 is
// stored as AC 02.
void PutNumber(std::string& out, std::uint64_t value) {
    while (value >= 0x80) {
        out += static_cast<char>(0x80 | (value & 0x7F));
        value >>= 7;
    }
    out += static_cast<char>(value);
}

// Must count exactly the bytes PutNumber writes: 127 takes one and 128 takes two.
// TRecordBook::Encode refuses a record on the strength of this count.
std::size_t NumberLength(std::uint64_t value) {
    std::size_t length = 1;
    for (; value >= 0x80; value >>= 7)
        ++length;
    return length;
}

// How long a piece is stored, after one at offset from.
std::size_t PieceLength(std::int64_t from, const TPiece& piece) {
    return NumberLength(static_cast<std::uint64_t>(piece.Offset - from)) +
           NumberLength(static_cast<std::uint64_t>(piece.Size)) + 4;
}

// The low byte goes first, so 0x12345678 is stored as 78 56 34 12; TRecordReader::Crc reads it in
// that order.
void PutCrc(std::string& out, std::uint32_t crc) {
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>(crc >> shift);
}

class TRecordReader {
  public:
    explicit TRecordReader(std::string_view bytes) : FBytes(bytes) {}

    bool AtEnd() const { return FAt == FBytes.size(); }
    bool Byte(unsigned char& value) {
        if (AtEnd())
            return false;
        value = static_cast<unsigned char>(FBytes[FAt++]);
        return true;
    }
    // A number from 0 to the largest std::int64_t, in its shortest form only.
    bool Number(std::int64_t& value) {
        std::uint64_t result = 0;
        for (int shift = 0;; shift += 7) {
            unsigned char byte;
            // Shift 63 is the tenth byte, where a data bit would no longer fit a signed 64-bit
            // value, so the result stays within 63 bits and the cast below cannot turn it
            // negative.
            if (shift > 63 || !Byte(byte))
                return false;
            const std::uint64_t bits = byte & 0x7F;
            if (shift == 63 && bits > 0)
                return false;
            result |= bits << shift;
            if ((byte & 0x80) == 0) {
                // A last byte of 0 after others adds nothing: 80 00 would be a second way to write
                // 0. Refusing it leaves one stored form for each value.
                if (byte == 0 && shift > 0)
                    return false;
                break;
            }
        }
        value = static_cast<std::int64_t>(result);
        return true;
    }
    bool Crc(std::uint32_t& crc) {
        crc = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            unsigned char byte;
            if (!Byte(byte))
                return false;
            crc |= static_cast<std::uint32_t>(byte) << shift;
        }
        return true;
    }

  private:
    std::string_view FBytes;
    std::size_t FAt = 0;
};

// Sorting by offset, then size, then CRC brings equal pieces side by side, which std::unique needs
// to drop them.
std::vector<TPiece> Canonical(std::vector<TPiece> pieces) {
    std::erase_if(pieces, [](const TPiece& piece) { return piece.Size <= 0; });
    std::sort(pieces.begin(), pieces.end());
    pieces.erase(std::unique(pieces.begin(), pieces.end()), pieces.end());
    return pieces;
}

// Appends pieces, each as its offset from the one before, so that the offsets of many parts stay
// short; false as soon as out is longer than limit.
template <class TRange, class TGet>
bool PutPieces(std::string& out, const TRange& pieces, std::size_t count, TGet get,
               std::size_t limit) {
    // The count comes first, as the decoder needs it to know where the pieces stop. Pieces at 0,
    // 1000 and 2000 store the offsets 0, 1000 and 1000. With no pieces the limit is not looked at
    // here, so Encode checks it again at its end.
    PutNumber(out, count);
    std::int64_t at = 0;
    for (const auto& item : pieces) {
        const TPiece& piece = get(item);
        PutNumber(out, static_cast<std::uint64_t>(piece.Offset - at));
        PutNumber(out, static_cast<std::uint64_t>(piece.Size));
        PutCrc(out, piece.Crc);
        at = piece.Offset;
        if (out.size() > limit)
            return false;
    }
    return true;
}

} // namespace

TRecordBook::TRecordBook(const TFileRecord& record)
    : Size(record.Size), Length(record.Length), FileCrc(record.FileCrc), Total(record.Total),
      Verified(record.Verified) {
    // Goes through AddPiece and AddPart so that the stored length, the merged pieces and the runs
    // are built along with the set.
    for (const TPiece& piece : record.Pieces)
        AddPiece(piece);
    for (const std::int64_t part : record.Parts)
        AddPart(part);
}

void TRecordBook::AddPiece(const TPiece& piece) {
    if (piece.Size <= 0)
        return;
    // An identical piece is not inserted, and returning then keeps its room from being counted
    // twice in FPiecesLength.
    const auto [at, added] = FPieces.insert(piece);
    if (!added)
        return;
    // The piece after it is now stored from this one's offset.
    const std::int64_t from = at == FPieces.begin() ? 0 : std::prev(at)->Offset;
    FPiecesLength += PieceLength(from, piece);
    // With pieces at 0 and 1000, the second one's gap takes two bytes. Adding one at 950 leaves it
    // a gap of 50, which takes one, so its old length is taken off and its new one added.
    if (const auto after = std::next(at); after != FPieces.end())
        FPiecesLength =
            FPiecesLength + PieceLength(piece.Offset, *after) - PieceLength(from, *after);
    if (FOverlap)
        return;
    std::int64_t end = 0;
    // The merged pieces lie apart, so only two can touch the new one: the last that starts at or
    // before its offset, and the first that starts after it.
    auto next = FMerged.upper_bound(piece.Offset);
    const auto before = next == FMerged.begin() ? FMerged.end() : std::prev(next);
    // Meeting is not overlapping: after 0 to 100, a piece at 100 passes, but one at 99 sets the
    // flag. A negative offset or an end past the 64-bit range sets it too, so FMerged never holds
    // such a piece.
    FOverlap = piece.Offset < 0 || __builtin_add_overflow(piece.Offset, piece.Size, &end) ||
               (next != FMerged.end() && next->first < end) ||
               (before != FMerged.end() && before->first + before->second.Size > piece.Offset);
    // The flag is never cleared again; from here on Encode merges from FPieces, which still holds
    // all of them.
    if (FOverlap) {
        FMerged.clear();
        return;
    }
    TPiece joined = piece;
    // Crc32Combine takes the CRC of the earlier bytes first, then that of the later ones and their
    // length, so the order matters. Adding 100 to 150 between 0 to 100 and 150 to 200 joins on
    // both sides and leaves one entry, 0 to 200.
    if (before != FMerged.end() && before->first + before->second.Size == piece.Offset) {
        joined = before->second;
        joined.Crc = Crc32Combine(joined.Crc, piece.Crc, static_cast<std::uint64_t>(piece.Size));
        joined.Size += piece.Size;
        FMerged.erase(before);
    }
    if (next != FMerged.end() && next->first == end) {
        joined.Crc = Crc32Combine(joined.Crc, next->second.Crc,
                                  static_cast<std::uint64_t>(next->second.Size));
        joined.Size += next->second.Size;
        next = FMerged.erase(next);
    }
    FMerged.emplace_hint(next, joined.Offset, joined);
}

void TRecordBook::AddPart(std::int64_t part) {
    if (part < 1)
        return;
    auto next = FRuns.upper_bound(part);
    if (next != FRuns.begin()) {
        const auto before = std::prev(next);
        // The part lies inside a run already, so a repeated number changes nothing.
        if (before->first + before->second > part)
            return;
        if (before->first + before->second == part) {
            ++before->second;
            // The part may close the gap between two runs: with 1 to 3 and 5 to 6 held, adding 4
            // makes the first run 4 long, then 6, and the second one goes.
            if (next != FRuns.end() && next->first == part + 1) {
                before->second += next->second;
                FRuns.erase(next);
            }
            return;
        }
    }
    std::int64_t length = 1;
    // A run is keyed by its first part, so one that grows downwards is erased and put back under
    // the new key.
    if (next != FRuns.end() && next->first == part + 1) {
        length += next->second;
        next = FRuns.erase(next);
    }
    FRuns.emplace_hint(next, part, length);
}

std::optional<std::string> TRecordBook::Encode(bool merged, std::size_t limit,
                                               bool verified) const {
    // DecodeRecord refuses a verified count of 0, so the flag is set only when there are ranges to
    // store.
    verified = verified && !Verified.empty();
    std::string out(1, static_cast<char>(Version));
    out += static_cast<char>((Length ? HasLength : 0) | (FileCrc ? HasFileCrc : 0) |
                             (Total ? HasTotal : 0) | (verified ? HasVerified : 0));
    // Negative sizes are stored as 0: as unsigned numbers they would exceed what
    // TRecordReader::Number accepts, and the record could not be read back.
    PutNumber(out, static_cast<std::uint64_t>(std::max<std::int64_t>(Size, 0)));
    if (Length)
        PutNumber(out, static_cast<std::uint64_t>(std::max<std::int64_t>(*Length, 0)));
    if (FileCrc)
        PutCrc(out, *FileCrc);
    if (Total)
        PutNumber(out, static_cast<std::uint64_t>(std::max<std::int64_t>(*Total, 0)));
    const auto itself = [](const TPiece& piece) -> const TPiece& { return piece; };
    bool fits;
    // Most pieces of a large file take more room than there is, which is known without them.
    if (!merged && out.size() + NumberLength(FPieces.size()) + FPiecesLength > limit)
        return std::nullopt;
    if (!merged) {
        fits = PutPieces(out, FPieces, FPieces.size(), itself, limit);
    } else if (!FOverlap) {
        fits = PutPieces(
            out, FMerged, FMerged.size(),
            [](const auto& entry) -> const TPiece& { return entry.second; }, limit);
    } else {
        const std::vector<TPiece> pieces =
            MergePieces(std::vector<TPiece>(FPieces.begin(), FPieces.end()));
        fits = PutPieces(out, pieces, pieces.size(), itself, limit);
    }
    if (!fits)
        return std::nullopt;
    // The part numbers as runs: the gap since the last run's end, then the run's length.
    PutNumber(out, FRuns.size());
    // Starts at 1, the lowest part number AddPart takes. Parts 1 to 3 and 5 to 6 are stored as the
    // count 2, then 0, 3 and 1, 2.
    std::int64_t end = 1;
    for (const auto& [first, length] : FRuns) {
        PutNumber(out, static_cast<std::uint64_t>(first - end));
        PutNumber(out, static_cast<std::uint64_t>(length));
        end = first + length;
        if (out.size() > limit)
            return std::nullopt;
    }
    // The verified ranges: the gap since the last one's end, then the range's length.
    if (verified) {
        PutNumber(out, Verified.size());
        // The ranges 0 to 100 and 150 to 200 are stored as 0, 100 and 50, 50.
        std::int64_t last = 0;
        for (const auto& [start, stop] : Verified) {
            PutNumber(out, static_cast<std::uint64_t>(start - last));
            PutNumber(out, static_cast<std::uint64_t>(stop - start));
            last = stop;
            if (out.size() > limit)
                return std::nullopt;
        }
    }
    // Catches what the loops did not measure, such as a record without pieces, parts or ranges
    // whose first fields alone pass the limit.
    if (out.size() > limit)
        return std::nullopt;
    return out;
}

// Gives up detail in steps: first the bounds between pieces that meet, then the verified ranges.
// Nothing comes back when the last form is too long as well.
std::optional<std::string> TRecordBook::Fit(std::size_t limit) const {
    if (std::optional<std::string> whole = Encode(false, limit))
        return whole;
    if (std::optional<std::string> merged = Encode(true, limit))
        return merged;
    // Without them a copy is written as any section is.
    return Encode(true, limit, false);
}

// Without a limit Encode has no reason to give nothing, so the result can be dereferenced
// unchecked.
std::string EncodeRecord(const TFileRecord& record) {
    return *TRecordBook(record).Encode(false);
}

std::optional<TFileRecord> DecodeRecord(std::string_view bytes) {
    TRecordReader in(bytes);
    TFileRecord record;
    unsigned char version, flags;
    if (!in.Byte(version) || version != Version || !in.Byte(flags) || (flags & ~KnownFlags) != 0)
        return std::nullopt;
    if (!in.Number(record.Size))
        return std::nullopt;
    std::int64_t number;
    std::uint32_t crc;
    if (flags & HasLength) {
        if (!in.Number(number))
            return std::nullopt;
        record.Length = number;
    }
    if (flags & HasFileCrc) {
        if (!in.Crc(crc))
            return std::nullopt;
        record.FileCrc = crc;
    }
    if (flags & HasTotal) {
        if (!in.Number(number))
            return std::nullopt;
        record.Total = number;
    }
    std::int64_t count;
    // A stored item takes more than one byte, so a count above the number of bytes cannot be true;
    // this bounds the loop before it starts.
    if (!in.Number(count) || count > static_cast<std::int64_t>(bytes.size()))
        return std::nullopt;
    std::int64_t at = 0;
    // at moves to each piece's start, not its end, so overlapping pieces can be read back. end is
    // worked out only to refuse a piece that would reach past the 64-bit range.
    for (std::int64_t i = 0; i < count; ++i) {
        std::int64_t gap, size, end;
        if (!in.Number(gap) || !in.Number(size) || !in.Crc(crc) || size == 0 ||
            __builtin_add_overflow(at, gap, &at) || __builtin_add_overflow(at, size, &end))
            return std::nullopt;
        const TPiece piece{at, size, crc};
        // In order and each once, as they were written.
        if (!record.Pieces.empty() && !(record.Pieces.back() < piece))
            return std::nullopt;
        record.Pieces.push_back(piece);
    }
    if (!in.Number(count) || count > static_cast<std::int64_t>(bytes.size()))
        return std::nullopt;
    std::int64_t end = 1, parts = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        std::int64_t gap, length, first;
        // The total of parts is checked before a run is expanded, as a few bytes can claim a run
        // of billions and each part becomes an entry in the set.
        if (!in.Number(gap) || !in.Number(length) || length == 0 ||
            (i > 0 && gap == 0) || // runs that meet are one run
            __builtin_add_overflow(end, gap, &first) ||
            __builtin_add_overflow(parts, length, &parts) || parts > MaxRecordParts ||
            __builtin_add_overflow(first, length, &end))
            return std::nullopt;
        for (std::int64_t part = first; part < end; ++part)
            record.Parts.insert(record.Parts.end(), part);
    }
    if (flags & HasVerified) {
        if (!in.Number(count) || count == 0 || count > static_cast<std::int64_t>(bytes.size()))
            return std::nullopt;
        // Where the pieces lie, in order: a verified range lies in one of them.
        std::vector<std::pair<std::int64_t, std::int64_t>> written;
        // Joins pieces that meet or overlap, whatever their CRCs: 0 to 100, 100 to 150 and 140 to
        // 200 become 0 to 200.
        for (const TPiece& piece : record.Pieces) {
            if (!written.empty() && piece.Offset <= written.back().second)
                written.back().second = std::max(written.back().second, piece.Offset + piece.Size);
            else
                written.emplace_back(piece.Offset, piece.Offset + piece.Size);
        }
        auto holder = written.begin();
        std::int64_t last = 0;
        for (std::int64_t i = 0; i < count; ++i) {
            std::int64_t gap, length, start;
            if (!in.Number(gap) || !in.Number(length) || length == 0 ||
                (i > 0 && gap == 0) || // ranges that meet are one range
                __builtin_add_overflow(last, gap, &start) ||
                __builtin_add_overflow(start, length, &last))
                return std::nullopt;
            // The ranges ascend, so holder never has to go back. With 0 to 100 and 200 to 300
            // written, the range 210 to 250 skips the first and lies in the second; 90 to 110 also
            // skips the first, but starts before the second and is refused.
            while (holder != written.end() && holder->second < last)
                ++holder;
            if (holder == written.end() || holder->first > start)
                return std::nullopt;
            record.Verified.emplace_back(start, last);
        }
    }
    // Bytes left over mean that this is not a whole record and nothing else.
    if (!in.AtEnd())
        return std::nullopt;
    return record;
}

std::vector<TPiece> MergePieces(std::vector<TPiece> pieces) {
    pieces = Canonical(std::move(pieces));
    std::vector<TPiece> merged;
    for (const TPiece& piece : pieces) {
        // Only the last merged piece is compared. Sizes of 100 at 0 and at 100 become one piece of
        // 200, while sizes of 100 at 0 and at 50 overlap and stay two, as CRCs combine only end to
        // end.
        if (!merged.empty() && merged.back().Offset + merged.back().Size == piece.Offset) {
            TPiece& last = merged.back();
            last.Crc = Crc32Combine(last.Crc, piece.Crc, static_cast<std::uint64_t>(piece.Size));
            last.Size += piece.Size;
        } else {
            merged.push_back(piece);
        }
    }
    return merged;
}

std::optional<std::string> FitRecord(const TFileRecord& record, std::size_t limit) {
    return TRecordBook(record).Fit(limit);
}

TStoredRecord ReadRecord(int fd) {
    TStoredRecord stored;
    std::string bytes(MaxRecordBytes + 1, '\0');
    const ssize_t size = FileCalls.GetAttribute(fd, RecordAttribute, bytes.data(), bytes.size());
    // A file without the attribute ends here too, with Supported still true and no record; bytes
    // that do not decode give the same result further down.
    if (size < 0) {
        // ERANGE: longer than any record this program writes.
        stored.Supported = errno != ENOTSUP && errno != EOPNOTSUPP;
        return stored;
    }
    // Cut to what was read, since DecodeRecord refuses the zeros that would follow.
    bytes.resize(static_cast<std::size_t>(size));
    stored.Record = DecodeRecord(bytes);
    return stored;
}

void WriteRecord(int fd, const TRecordBook& record) {
    const std::optional<std::string> bytes = record.Fit();
    if (bytes && FileCalls.SetAttribute(fd, RecordAttribute, bytes->data(), bytes->size(), 0) == 0)
        return;
    // Nothing to remove on a file system that keeps no such attributes. errno is still that of the
    // failed call, as nothing has run in between.
    if (bytes && (errno == ENOTSUP || errno == EOPNOTSUPP))
        return;
    // The limit is one byte below the form just refused, so only a shorter one is tried; if that
    // form was already merged, Encode gives nothing and the old record is removed.
    if (bytes && (errno == E2BIG || errno == ENOSPC || errno == ERANGE)) {
        // The file system has less room than the usual block: the pieces merged may fit.
        const std::optional<std::string> smaller = record.Encode(true, bytes->size() - 1);
        if (smaller &&
            FileCalls.SetAttribute(fd, RecordAttribute, smaller->data(), smaller->size(), 0) == 0)
            return;
    }
    // An older record would speak of less than the file now holds.
    FileCalls.RemoveAttribute(fd, RecordAttribute);
}

void WriteRecord(int fd, const TFileRecord& record) {
    WriteRecord(fd, TRecordBook(record));
}
