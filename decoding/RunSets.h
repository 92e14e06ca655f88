#pragma once

// Internal to the decoding library: which recovery sets are a run's, found by their packets in the
// folders it wrote into and in its inputs' folders, with what the check needs of each.

#include "decoding/Report.h"
#include "decoding/RunRecovery.h"
#include "decoding/repair/RecoverySet.h"
#include "decoding/repair/Verify.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

using TIdentityKey = std::pair<dev_t, ino_t>;

// Which file is at path, when it is there (and, with regular, is a regular file).
std::optional<TIdentityKey> IdentityOf(const std::string& path, bool regular);

std::uint64_t SliceBytes(const TRecoverySet& set, const TSetFile& file, std::uint32_t slice);

// The slices of the set's file i to read: those that the pieces the run wrote into it cannot vouch
// for, when the run created it; else all.
std::vector<std::uint32_t> SlicesToRead(const TRecoverySet& set, std::size_t i,
                                        const TRunOutput* mine);

// Reads of one file's slices that the check still has to make.
struct TReadJob {
    std::size_t Set = 0, File = 0;
    std::vector<std::uint32_t> Slices;
    std::uint64_t Bytes = 0;
    // The run's file that may be a copy of this one, which is at the set's name: compared first.
    std::optional<std::size_t> Copy;
    TIdentityKey Identity{};
};

// A set being checked, and what is known of its files.
struct TCheckedSet {
    TRecoverySet Set;
    // Where its PAR2 files are, which is another folder than its files' for a set beside the
    // run's inputs, and their names.
    std::string Par2Folder;
    std::vector<std::string> Par2Names;
    std::vector<std::optional<TFileVerdict>> Verdicts;
    std::vector<bool> FromRun;
    // The name a file of the run had before the check renamed it to the set's, or removed it as a
    // copy of the file there (Removed).
    std::vector<std::string> RenamedFrom;
    std::vector<bool> Removed;
    std::size_t Folder = 0;
    TRecoverySetReport Report;
};

// The run's sets, in the order they are checked and reported.
struct TRunSets {
    std::vector<TCheckedSet> Sets;
    // The problems met reading each folder's sets, which a set's Folder indexes.
    std::vector<std::vector<TFinding>> Problems;
    // The run's files whose damage a set covers.
    std::set<TIdentityKey> Covered;
    std::vector<TReadJob> Jobs;
};

// Finds the sets that hold a file the run wrote, or whose recovery slices it wrote, in the folders
// it wrote into and then in its inputs' folders. A file the run decoded under another name than
// its set's is renamed to it, never over an existing file, and run.Files[i] follows. Throws
// ERepairError when a file cannot be read.
TRunSets RunSets(TRunOutputs& run);
