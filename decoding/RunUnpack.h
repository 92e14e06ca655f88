#pragma once

// The archive sets of a run's files: found among the files it wrote and the files beside them,
// and extracted, each into a folder of its own, once every volume is sound.

#include "decoding/RunRecovery.h"
#include "decoding/unpack/ArchiveSets.h"
#include "decoding/unpack/Extract.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct TUnpackOptions {
    // The folder each set's folder is made in; empty: the set's own folder.
    std::string Folder = {};
    // Removes a set's volumes, and the PAR2 files of the recovery sets that hold them, once the
    // set is extracted.
    bool RemoveArchives = false;
    // Asked for an encrypted archive's password, with the first volume's name as the desktop shows
    // it and whether a password given before was wrong; nothing gives up on that set.
    std::function<std::optional<std::string>(const std::string& archive, bool wrong)> Password = {};
    // How many bytes have been extracted of the sets' total, every 50 ms or so, on the caller's
    // thread.
    TRecoveryProgress Progress = {};
    // Asked as often: true stops the set being extracted, and the ones after it are not begun.
    std::function<bool()> Stopped = {};
};

enum class TUnpackState {
    Ready,     // every volume is there and sound: it can be extracted
    Damaged,   // a volume is damaged or missing: repair first
    Extracted, // extracted by Unpack
    Encrypted, // an entry is encrypted and no password opened it
    Failed,    // could not be extracted
    Stopped    // stopped at the user's request
};

struct TUnpackSetReport {
    // The folder the volumes are in, as the run named it, and the set as ArchiveSets.h finds it.
    std::string Folder;
    TArchiveSet Set;
    TUnpackState State = TUnpackState::Ready;
    // Once extracted: where, what and how much (see TExtractResult).
    std::string Target;
    std::vector<std::string> Written;
    std::uint64_t Files = 0;
    std::uint64_t Bytes = 0;
    // The PAR2 files, as paths, of the recovery sets that hold a volume: a clean-up removes them
    // with the volumes.
    std::vector<std::string> Par2Files;
    // Whether the volumes and recovery files were removed after it.
    bool Removed = false;
    // What the user reads of it, in order (see TFact): the volumes damaged or missing (repair
    // first), what the extraction found (see TExtractResult), then that it was extracted and where
    // (the target as the run names it), and whether its archives were removed.
    std::vector<TFinding> Findings;
};

struct TUnpackReport {
    std::vector<TUnpackSetReport> Sets;
    // Whether a set is Ready: what the window offers Extreure for.
    bool CanUnpack = false;
    // Whether a set is not extracted, or extracted with entries refused.
    bool Incomplete = false;
};

// The run's archive sets: those with a volume the run wrote (or that its recovery check renamed
// to its set's name), each with the other volumes beside it. A volume is sound unless its file's
// checks or its recovery set found it damaged or missing, and no repair mended it.
TUnpackReport FindRunArchives(const TRunOutputs& run, const TRecoveryReport* recovery);

// Extracts every Ready set of what FindRunArchives found, in order (see ExtractSet): the others
// keep their state and findings. A clean-up takes only the sets extracted with nothing refused.
TUnpackReport UnpackRunArchives(const TUnpackReport& found, const TUnpackOptions& options);
