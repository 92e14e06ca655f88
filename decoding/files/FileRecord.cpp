#include "decoding/files/FileRecord.h"

#include "decoding/files/FileCalls.h"
#include "decoding/kernels/Crc32.h"

#include <algorithm>
#include <cerrno>
#include <limits>

namespace {

constexpr unsigned char Version = 1;
enum : unsigned char { HasLength = 1, HasFileCrc = 2, HasTotal = 4, KnownFlags = 7 };

void PutNumber(std::string& out, std::uint64_t value) {
    while (value >= 0x80) {
        out += static_cast<char>(0x80 | (value & 0x7F));
        value >>= 7;
    }
    out += static_cast<char>(value);
}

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
            if (shift > 63 || !Byte(byte))
                return false;
            const std::uint64_t bits = byte & 0x7F;
            if (shift == 63 && bits > 0)
                return false;
            result |= bits << shift;
            if ((byte & 0x80) == 0) {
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

std::vector<TPiece> Canonical(std::vector<TPiece> pieces) {
    std::erase_if(pieces, [](const TPiece& piece) { return piece.Size <= 0; });
    std::sort(pieces.begin(), pieces.end());
    pieces.erase(std::unique(pieces.begin(), pieces.end()), pieces.end());
    return pieces;
}

} // namespace

std::string EncodeRecord(TFileRecord record) {
    record.Pieces = Canonical(std::move(record.Pieces));
    std::string out(1, static_cast<char>(Version));
    out += static_cast<char>((record.Length ? HasLength : 0) | (record.FileCrc ? HasFileCrc : 0) |
                             (record.Total ? HasTotal : 0));
    PutNumber(out, static_cast<std::uint64_t>(std::max<std::int64_t>(record.Size, 0)));
    if (record.Length)
        PutNumber(out, static_cast<std::uint64_t>(std::max<std::int64_t>(*record.Length, 0)));
    if (record.FileCrc)
        PutCrc(out, *record.FileCrc);
    if (record.Total)
        PutNumber(out, static_cast<std::uint64_t>(std::max<std::int64_t>(*record.Total, 0)));
    // Each piece's offset from the one before, so that the offsets of many parts stay short.
    PutNumber(out, record.Pieces.size());
    std::int64_t at = 0;
    for (const TPiece& piece : record.Pieces) {
        PutNumber(out, static_cast<std::uint64_t>(piece.Offset - at));
        PutNumber(out, static_cast<std::uint64_t>(piece.Size));
        PutCrc(out, piece.Crc);
        at = piece.Offset;
    }
    // The part numbers as runs: the gap since the last run's end, then the run's length.
    std::vector<std::pair<std::int64_t, std::int64_t>> runs;
    for (const std::int64_t part : record.Parts) {
        if (part < 1)
            continue;
        if (!runs.empty() && runs.back().first + runs.back().second == part)
            ++runs.back().second;
        else
            runs.emplace_back(part, 1);
    }
    PutNumber(out, runs.size());
    std::int64_t end = 1;
    for (const auto& [first, length] : runs) {
        PutNumber(out, static_cast<std::uint64_t>(first - end));
        PutNumber(out, static_cast<std::uint64_t>(length));
        end = first + length;
    }
    return out;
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
    if (!in.Number(count) || count > static_cast<std::int64_t>(bytes.size()))
        return std::nullopt;
    std::int64_t at = 0;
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
        if (!in.Number(gap) || !in.Number(length) || length == 0 ||
            (i > 0 && gap == 0) || // runs that meet are one run
            __builtin_add_overflow(end, gap, &first) ||
            __builtin_add_overflow(parts, length, &parts) || parts > MaxRecordParts ||
            __builtin_add_overflow(first, length, &end))
            return std::nullopt;
        for (std::int64_t part = first; part < end; ++part)
            record.Parts.insert(record.Parts.end(), part);
    }
    if (!in.AtEnd())
        return std::nullopt;
    return record;
}

std::vector<TPiece> MergePieces(std::vector<TPiece> pieces) {
    pieces = Canonical(std::move(pieces));
    std::vector<TPiece> merged;
    for (const TPiece& piece : pieces) {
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
    std::string bytes = EncodeRecord(record);
    if (bytes.size() <= limit)
        return bytes;
    TFileRecord merged = record;
    merged.Pieces = MergePieces(record.Pieces);
    bytes = EncodeRecord(std::move(merged));
    if (bytes.size() <= limit)
        return bytes;
    return std::nullopt;
}

TStoredRecord ReadRecord(int fd) {
    TStoredRecord stored;
    std::string bytes(MaxRecordBytes + 1, '\0');
    const ssize_t size = FileCalls.GetAttribute(fd, RecordAttribute, bytes.data(), bytes.size());
    if (size < 0) {
        // ERANGE: longer than any record this program writes.
        stored.Supported = errno != ENOTSUP && errno != EOPNOTSUPP;
        return stored;
    }
    bytes.resize(static_cast<std::size_t>(size));
    stored.Record = DecodeRecord(bytes);
    return stored;
}

void WriteRecord(int fd, const TFileRecord& record) {
    std::optional<std::string> bytes = FitRecord(record);
    if (bytes && FileCalls.SetAttribute(fd, RecordAttribute, bytes->data(), bytes->size(), 0) == 0)
        return;
    if (bytes && (errno == ENOTSUP || errno == EOPNOTSUPP))
        return;
    if (bytes && (errno == E2BIG || errno == ENOSPC || errno == ERANGE)) {
        // The file system has less room than the usual block: the pieces merged may fit.
        TFileRecord merged = record;
        merged.Pieces = MergePieces(record.Pieces);
        const std::string smaller = EncodeRecord(std::move(merged));
        if (smaller.size() < bytes->size() &&
            FileCalls.SetAttribute(fd, RecordAttribute, smaller.data(), smaller.size(), 0) == 0)
            return;
    }
    // An older record would speak of less than the file now holds.
    FileCalls.RemoveAttribute(fd, RecordAttribute);
}
