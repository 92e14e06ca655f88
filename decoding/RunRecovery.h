#pragma once

// The recovery sets of a run's files: found by their packets in the folders the run wrote into,
// checked from what the run knows of the files it created (reading back only the slices that
// cannot be vouched for), and repaired on request.

#include "decoding/Report.h"
#include "decoding/files/FileId.h"
#include "decoding/repair/Repair.h"
#include "decoding/repair/Verify.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
