#pragma once

// Internal to the decoding library: what a section, and a file the run wrote, are checked against,
// and what it finds wrong. The lines' fields are read in fields/; this only compares.

#include "decoding/Report.h"
#include "decoding/fields/Fields.h"
#include "decoding/files/FileRecord.h"
#include "decoding/files/OutputFile.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// What one section gave and what its lines said of it.
struct TSectionFacts {
    bool IsPart = false;
    // A single section's begins at 1 and says nothing of its end.
    TPartLine PartLine;
    // Absent when the section ran into the next header or the input's end.
    std::optional<TTrailer> Trailer;
    std::int64_t DataSize = 0;
    std::uint32_t DataCrc = 0;
};

// The section's problems: a missing trailer, and size=, the checksum and end= against what was
// decoded. Fields that are absent are not checked. Throws EConvertError when the section's last
// byte lies past the largest position a file can have.
std::vector<TFinding> CheckSection(const TSectionFacts& facts);

// Whether the trailer gives both the size and the CRC-32 of the section's own data, so that one
// decoding of it can be told from another.
bool TrailerProvesData(const TSectionFacts& facts);

// start + size, or the largest position where that has none.
inline std::int64_t EndOf(std::int64_t start, std::int64_t size) {
    std::int64_t end;
    return __builtin_add_overflow(start, size, &end) ? std::numeric_limits<std::int64_t>::max()
                                                     : end;
}

// What a run knows of a file it wrote, once it has written all it will.
struct TFileFacts {
    std::int64_t Size = 0;
    TRanges Written;
    // Where each section of the run wrote, [start, end), in the order they came; Written holds
    // their union.
    std::vector<std::pair<std::int64_t, std::int64_t>> Extents;
    // The sections' pieces on disk now, and what their lines said of the whole: a trailer's crc32=,
    // a header's total=, the part numbers seen.
    std::set<TPiece> Pieces;
    std::optional<std::uint32_t> FileCrc;
    std::optional<std::int64_t> Total;
    std::set<std::int64_t> Parts;
    // The header's size=, when the data gave the file another: a single section that ended in its
    // trailer, or parts that end the file before it (see PartsEnd).
    std::optional<std::int64_t> DeclaredSize;
    // The largest part the run's part lines declared (end= less begin=, plus one), and the
    // furthest end= among them: a part cut off short tells them where its data cannot.
    std::int64_t LargestPart = 0;
    std::int64_t LineEnd = 0;
    // The size the file was to have, when the disk could not hold its room: the file then ends
    // with its data.
    std::optional<std::int64_t> Unreserved;
    // A section of it failed its own check: the whole file's CRC would only say so again.
    bool Damaged = false;
};

// The most that the file's parts can hold, total= parts of the largest part's size, when its
// headers give total=: as all parts but the last are of one size, a size= above that is the
// header's error, not missing data.
std::optional<std::int64_t> PartsHold(const TFileFacts& file);

// Where the parts put the file's end, when they tell it for certain: the last part (total=) has
// come, or every part has; the furthest that any of them reaches.
std::optional<std::int64_t> PartsEnd(const TFileFacts& file);

// The part numbers up to total= that no section gave, the first few of them and how many.
std::pair<std::vector<std::int64_t>, std::int64_t> MissingParts(const TFileFacts& file);

// Whether every byte of the file is there: no range of its size, nor of the size the disk had no
// room for, is missing.
bool WrittenWhole(const TFileFacts& file);

// The most that a part's file can hold by its own lines: the last part ends where the file does,
// and the others are as large as any; the declared size when they do not tell.
std::int64_t PartCanHold(const TSectionHeader& header, const TPartLine& line, std::int64_t size);

// The file's problems: a size that the data contradicts, the ranges no section wrote, with the
// missing part numbers where total= is known, and once every byte is written the whole file's CRC,
// combined from its pieces.
std::vector<TFinding> CheckFile(const TFileFacts& file);
