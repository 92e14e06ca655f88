#pragma once

// What a run keeps on each file it creates, in an extended attribute of the file: the size its
// sections declared, which bytes have been written with their CRC-32s, and what the sections said
// of the whole. A later run writes into an existing file only when the file carries it, and checks
// the file as a whole from it. Anyone can set an attribute, so reading it trusts nothing.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One section's bytes in its output file, with their checksum.
struct TPiece {
    std::int64_t Offset, Size;
    std::uint32_t Crc;
    auto operator<=>(const TPiece&) const = default;
};

// A file's record. Throughout the program "record" means this and only this, the attribute on a
// file and what it holds; what a run keeps in memory of its files and sections are its books.
struct TFileRecord {
    // The size the sections declared: a later section joins the file only when it declares it too.
    std::int64_t Size = 0;
    // The size of the file once a single section gave all of it, when that differs from Size.
    std::optional<std::int64_t> Length;
    std::optional<std::uint32_t> FileCrc;
    std::optional<std::int64_t> Total;
    // In order, none empty, none twice.
    std::vector<TPiece> Pieces;
    std::set<std::int64_t> Parts;
    // The byte ranges [start, end) whose sections' trailers proved them, in order, apart: a copy
    // that fails its checks is not written over them.
    std::vector<std::pair<std::int64_t, std::int64_t>> Verified;

    bool operator==(const TFileRecord&) const = default;
};

// The attribute's name, and the most it is made to hold: ext4 gives all of a file's attributes
// one block, 4 KiB mostly.
inline constexpr const char* RecordAttribute = "user.quarlin";
inline constexpr std::size_t MaxRecordBytes = 4000;
// A record naming more part numbers than this is not one of ours.
inline constexpr std::int64_t MaxRecordParts = 1 << 20;

// The record in its stored form: a version byte, then the fields as variable-length integers.
// Pieces are put in order and made unique first.
std::string EncodeRecord(const TFileRecord& record);
// The record that bytes hold, or nothing when they are not a record this program wrote.
std::optional<TFileRecord> DecodeRecord(std::string_view bytes);
// Pieces that meet, one ending where the next begins, as one piece with their combined CRC.
std::vector<TPiece> MergePieces(std::vector<TPiece> pieces);
// The stored form in at most limit bytes, the pieces merged where it would be longer, and then
// without the verified ranges; nothing when even that does not fit.
std::optional<std::string> FitRecord(const TFileRecord& record, std::size_t limit = MaxRecordBytes);

// A record built a section at a time, as a run keeps it. A change costs the time of a look-up,
// and a stored form at most the time of its bytes, however many parts the file has: building the
// whole record again for each part made a run over a file of ten thousand parts take minutes.
class TRecordBook {
  public:
    TRecordBook() = default;
    explicit TRecordBook(const TFileRecord& record);

    std::int64_t Size = 0;
    std::optional<std::int64_t> Length;
    std::optional<std::uint32_t> FileCrc;
    std::optional<std::int64_t> Total;
    // As the record's.
    std::vector<std::pair<std::int64_t, std::int64_t>> Verified;

    void AddPiece(const TPiece& piece);
    void AddPart(std::int64_t part);
    // The stored form, as EncodeRecord gives it for the record held, with the pieces merged
    // (MergePieces) or not, and with the verified ranges or without; nothing when it would be
    // longer than limit.
    std::optional<std::string> Encode(bool merged,
                                      std::size_t limit = std::numeric_limits<std::size_t>::max(),
                                      bool verified = true) const;
    // What FitRecord gives for the record held.
    std::optional<std::string> Fit(std::size_t limit = MaxRecordBytes) const;

  private:
    // In order, none empty, none twice, and the room they take stored.
    std::set<TPiece> FPieces;
    std::size_t FPiecesLength = 0;
    // The pieces merged, by offset, kept up to date while no two pieces overlap; after that they
    // are merged again for each stored form, as two pieces of one place may meet others in any
    // order.
    std::map<std::int64_t, TPiece> FMerged;
    bool FOverlap = false;
    // The part numbers as runs: the first one, and how many follow it.
    std::map<std::int64_t, std::int64_t> FRuns;
};

struct TStoredRecord {
    // False when the file system keeps no user attributes.
    bool Supported = true;
    std::optional<TFileRecord> Record;
};

// The record on the open file fd.
TStoredRecord ReadRecord(int fd);
// Puts record on the open file fd, merging its pieces when the file system finds it too large,
// and removing an older one when it cannot be stored at all: a file system without user
// attributes, or one that refuses, leaves the file without a record, which later runs do not
// join.
void WriteRecord(int fd, const TRecordBook& record);
void WriteRecord(int fd, const TFileRecord& record);
