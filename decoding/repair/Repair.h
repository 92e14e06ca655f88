#pragma once

// Checking and repairing the files of a recovery set. A repaired file is written to a new file
// beside it, checked against the set's MD5 of the whole file, synced to the disk, and only then
// renamed over the damaged one; nothing is written when the set cannot repair every damaged slice.

#include "decoding/repair/RecoverySet.h"
#include "decoding/repair/Verify.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct TRepairOptions {
    // false: only check, and say whether the set can repair its files.
    bool Repair = true;
    // 0: one per core.
    unsigned Threads = 0;
    // What rebuilt slices may hold in memory at once.
    std::size_t MemoryBudget = 128u << 20;
    // Called on the calling thread while a repair copies, rebuilds and checks, every 50 ms or so
    // and once at its end, with the bytes done and the total, so that a window can show how far
    // it is and handle its events meanwhile.
    std::function<void(std::uint64_t done, std::uint64_t total)> Progress = {};
};

enum class TFileOutcome {
    Complete,    // as the set describes it
    Renamed,     // found under another name, complete, and renamed back
    Damaged,     // damaged, or of the wrong length, and not repaired
    Missing,     // not found, and not repaired
    Repaired,    // rebuilt and checked
    RepairFailed // rebuilt, but the result did not match: left as it was
};

struct TFileReport {
    std::string Name;
    TFileOutcome Outcome = TFileOutcome::Complete;
    std::uint32_t DamagedSlices = 0;
    std::uint32_t Slices = 0;
    // The name it was found under, when found by its content.
    std::string FoundAs;
    // The report's line for the file.
    std::string Line;
};

struct TSetReport {
    std::vector<TFileReport> Files;
    std::uint32_t DamagedSlices = 0;
    std::uint32_t InputSlices = 0;
    std::uint32_t RecoverySlices = 0;
    // More recovery slices the damage needs than were found; 0 when they suffice.
    std::uint32_t NeedMore = 0;
    // Whether every file is complete now.
    bool Complete = false;
    // The report's line for the set.
    std::string Line;
};

// Checks every file of set and, when asked and the recovery slices suffice, repairs them. names
// are the folder's files, searched for a missing file under another name. A verdict the caller
// already has for file i (from VerifyWithoutReading and DamagedSlicesOf) is given as known[i];
// the others are read. Throws ERepairError when a file cannot be read, written or renamed; the
// repair's own files are then removed (the error names one that cannot be), and the damaged files
// not yet replaced by their repaired ones are left as they were.
TSetReport RepairSet(const TRecoverySet& set, const std::vector<std::string>& names,
                     const std::vector<std::string>& par2Files, const TRepairOptions& options = {},
                     std::span<const std::optional<TFileVerdict>> known = {});

struct TFolderReport {
    // The problems met reading the PAR2 files.
    std::vector<TFinding> Problems;
    std::vector<TSetReport> Sets;

    // Every line of the report: problems, then for each set its files and itself.
    std::vector<std::string> Lines() const;
};

// Reads the recovery sets of folder, checks them, and repairs them when asked.
TFolderReport RepairFolder(const std::string& folder, const TRepairOptions& options = {});
