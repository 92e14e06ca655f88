#pragma once

// Checking the files of a recovery set: by reading them slice by slice, or, for a file the run
// has just written, from the CRC-32 of each piece it wrote, reading back only the slices that
// those cannot vouch for.

#include "decoding/repair/RecoverySet.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// What is known of one file of a set on disk.
struct TFileVerdict {
    // Where it was checked: its name in the folder, or the name it was found under.
    std::string Path;
    bool Exists = false;
    // Found under another name by its length and first 16 KiB.
    bool FoundByContent = false;
    std::uint64_t Size = 0;
    // The file's damaged slices, numbered from 0 within the file, in order; all of them when
    // it does not exist.
    std::vector<std::uint32_t> Damaged;
    // false when a file without slices does not match the MD5 of the whole file.
    bool WholeMatches = true;

    // Whether the file is exactly as the set describes it.
    bool IsComplete(const TSetFile& file) const {
        return Exists && Damaged.empty() && WholeMatches && Size == file.Length;
    }
};

// Every slice of file, in order: what a missing file has damaged.
std::vector<std::uint32_t> AllSlices(const TSetFile& file);

// Reads the file at path slice by slice, with CRC-32 then MD5 of each (the last zero-padded),
// on up to threads cores (0: all). A missing file has every slice damaged; a file without slice
// checksums is checked whole by its MD5. Throws ERepairError when it exists but cannot be read.
TFileVerdict VerifyByReading(const TRecoverySet& set, std::size_t file, const std::string& path,
                             unsigned threads = 0);

// Of the given slices of the file at path, those that do not match their checksums.
std::vector<std::uint32_t> DamagedSlicesOf(const TRecoverySet& set, std::size_t file,
                                           const std::string& path,
                                           std::span<const std::uint32_t> slices,
                                           unsigned threads = 0);

// A range of a file the run wrote, with the CRC-32 of what it wrote there; Good is false when the
// piece's own check failed.
struct TWrittenPiece {
    std::uint64_t Offset = 0;
    std::uint64_t Size = 0;
    std::uint32_t Crc = 0;
    bool Good = true;
};

struct TQuickVerdict {
    // Slices whose CRC-32, combined from the pieces' and with the last slice's zero padding, is
    // the set's: certainly fine.
    std::vector<std::uint32_t> Fine;
    // Slices that touch a gap, a bad piece, a piece that straddles their edge without one that
    // ends with them, or whose CRC-32 does not match: to be read back and checked.
    std::vector<std::uint32_t> ToRead;
};

// Sorts the slices of file into those the pieces prove fine and those to read back, without
// reading anything.
TQuickVerdict VerifyWithoutReading(const TRecoverySet& set, std::size_t file,
                                   std::span<const TWrittenPiece> pieces);

// A file among names in the set's folder, other than the set's own files and the PAR2 files, with
// the length and first-16 KiB MD5 of the set's file: the file under another name. Empty files
// are never found this way, as every empty file would match, nor files this user may not read.
std::optional<std::string> FindByContent(const TRecoverySet& set, std::size_t file,
                                         const std::vector<std::string>& names,
                                         const std::vector<std::string>& par2Files);
