#pragma once

// The recovery sets of a run's files: found by their packets in the folders the run wrote into,
// checked from what the run knows of the files it created (reading back only the slices that
// cannot be vouched for), and repaired on request.

#include "decoding/files/FileId.h"
#include "decoding/repair/Repair.h"
#include "decoding/repair/Verify.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// How far a long step of the recovery is: done of total (bytes), called on the caller's thread
// every 50 ms or so while it reads or rebuilds, so that a window can show it and stay alive.
using TRecoveryProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

// One file of a recovery set, as the run's check or repair left it.
struct TRecoveryFile {
    // The set's name for it.
    std::string Name;
    TFileOutcome Outcome = TFileOutcome::Complete;
    // The name it was found under, when not its own.
    std::string FoundAs;
    // Whether the file found as FoundAs is now the one at Name: renamed to it, or, being a copy
    // of what was there, removed. The report says so in RenameLine, before Line.
    bool Renamed = false;
    // "<found>: renamed to <name>", or "<found>: removed, the same as <name>", the name it was
    // found under shown as the desktop shows it.
    std::string RenameLine;
    // Whether the run decoded it (into the file now at Name, or the one found under FoundAs).
    bool FromRun = false;
    // "<name>: verified by its recovery set", "<name>: repaired", ...; see TRecoveryReport.
    std::string Line;
};

struct TRecoverySetReport {
    // The folder it is in, as the run named it, and the first 8 digits of its ID.
    std::string Folder;
    std::string Name;
    std::vector<TRecoveryFile> Files;
    std::uint32_t DamagedSlices = 0;
    std::uint32_t RecoverySlices = 0;
    // More recovery slices the damage needs than were found; 0 when they suffice.
    std::uint32_t NeedMore = 0;
    // Whether a file of the set is damaged, missing or not under its name.
    bool Damaged = false;
    // Whether Repair can mend every such file of the set.
    bool CanRepair = false;
    // The names, in Folder, of the PAR2 files that hold its recovery slices, and of those named as
    // they are (movie.par2 beside movie.vol00+01.par2): what a clean-up removes with its files.
    std::vector<std::string> Par2Files;
};

// What checking or repairing a run's recovery sets found. Lines() is what a user reads: the
// problems met reading the sets' files, then a line for each file of each set:
//   "<name>: verified by its recovery set"
//   "<name>: N of M slices damaged, R recovery slices found: can be repaired"
//   "<name>: N of M slices damaged, R recovery slices found: needs K more recovery slices"
//   "<name>: missing, R recovery slices found: can be repaired" (or needs K more)
//   "<name>: repaired"
//   "<found>: renamed to <name>", before the line of the file it became (or "<found>: removed,
//   the same as <name>" for the run's copy of a file already at the set's name)
// and, for what the repair could not do, the reason ("...; the repaired file did not match its
// MD5, so '<name>' was left as it was").
struct TRecoveryReport {
    std::vector<TFinding> Problems;
    std::vector<TRecoverySetReport> Sets;
    // Whether Repair has something to do: some set's damage can all be mended.
    bool CanRepair = false;
    // Whether something is still damaged or missing: a file of a set, or a file the run wrote with
    // damage that no set vouched for or mended.
    bool DamageRemains = false;

    std::vector<std::string> Lines() const;
};

// What the run knows of one file it wrote.
struct TRunOutput {
    std::string Path;
    TFileId Identity;
    // false for a file an earlier run created: what it holds is not all known, so it is read.
    bool Created = true;
    // Each section's bytes, with whether its own check failed.
    std::vector<TWrittenPiece> Pieces;
    // Every byte came from a section.
    bool WhollyWritten = false;
    // Decoding found it damaged: a section failed its check, or the file as a whole did.
    bool Damaged = false;
};

struct TRunOutputs {
    // Every folder the run wrote into, each once, as the run named them ("" for the current one).
    std::vector<std::string> Folders;
    // The folders of its inputs, each once, named the same way: a set there counts for the files
    // the run wrote into another folder.
    std::vector<std::string> InputFolders;
    std::vector<TRunOutput> Files;
    // A section with problems went into a file that the run does not keep books on.
    bool UntrackedDamage = false;
};

// Checks and repairs the recovery sets of one run, keeping what the last check found so that a
// repair does not verify again.
class TRunRecovery {
  public:
    TRunRecovery();
    ~TRunRecovery();

    // Finds and checks the sets that hold a file the run wrote, or whose recovery slices it wrote,
    // in the folders it wrote into and in its inputs' folders. A file the run decoded under
    // another name than its set's is renamed to it, never over an existing file; where one holds
    // the same bytes already, the run's copy is removed and that one counts as the run's.
    // run.Files[i] follows. Throws ERepairError when a file cannot be read.
    TRecoveryReport Check(TRunOutputs& run, const TRecoveryProgress& progress);
    // Repairs every set whose damage can all be mended, with what the last check found (checking
    // first when there was none). Throws ERepairError when a file cannot be read or written.
    TRecoveryReport Repair(TRunOutputs& run, const TRecoveryProgress& progress);

  private:
    struct TState;
    std::unique_ptr<TState> F;
};
