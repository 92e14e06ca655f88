#pragma once

// Extracting one archive set with libarchive into a new folder, safely: an archive is hostile
// input, so nothing outside the folder it is extracted into is created, opened for writing or
// followed, whatever its entries say.

#include "decoding/Report.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

enum class TExtractOutcome {
    Extracted, // every entry that the rules allow was written, and the folder is in place
    Encrypted, // an entry is encrypted and no password given opens it; nothing left
    Failed,    // the archive could not be read to its end, or the folder could not be written;
               // nothing left under the final name
    Stopped    // stopped at the caller's request; nothing left
};

struct TExtractRequest {
    // The folder that holds the volumes, as the run names it ("" for the current one), and the
    // volumes' names in the order they are read.
    std::string Folder;
    std::vector<std::string> Volumes;
    // The folder the set's own folder is made in ("" for the current one), and that folder's
    // name: "movie" becomes movie/, or movie (2)/ when movie exists, as for decoded files.
    std::string Parent;
    std::string Name;
    // Asked when an entry is encrypted, with whether a password given before was wrong: a
    // password to try, or nothing to give up. Called on the caller's thread.
    std::function<std::optional<std::string>(bool wrong)> Password;
    // How many bytes have been extracted, of the total expected: the volumes' size until the
    // first byte, then the bytes so far over the share of the volumes read, so that done/total
    // moves as the volumes are read. Every 50 ms or so, and at the end with done as the total,
    // on the caller's thread.
    std::function<void(std::uint64_t done, std::uint64_t total)> Progress;
    // Asked before each entry and after each buffer of its data: true stops the extraction.
    std::function<bool()> Stopped;
    // Extracted bytes per packed byte past which the archive is taken for a bomb and stopped.
    std::uint64_t MaxRatio = 1000;
    // What an archive may unpack to whatever its ratio: a small archive of text or zeros is no
    // bomb, and the disk's own room is checked anyway.
    std::uint64_t BombFloor = std::uint64_t{1} << 30;
};

struct TExtractResult {
    TExtractOutcome Outcome = TExtractOutcome::Failed;
    // The folder the set is in once Extracted: Parent and its name, "movie (2)" when movie was
    // taken.
    std::string Target;
    // The entries written: files, folders and links, as paths inside Target.
    std::vector<std::string> Written;
    std::uint64_t Files = 0;
    std::uint64_t Bytes = 0;
    // What the user should know, in order, each about the first volume (the kinds from
    // EntryLeavesFolder to CannotMakeFolder; the last two are about the set's folder): entries
    // left out or changed while the rest goes on, and last what ended the set with nothing left.
    std::vector<TFinding> Findings;
};

// Extracts the set into a temporary folder in Parent (".movie.<random>.part") and renames that into
// place once the archive has been read to its end; a set that fails or is stopped leaves no folder
// behind. Entries that the path rules refuse (see EntryPaths.h), links that leave the folder,
// devices, FIFOs and sockets are left out with a finding each and the rest go on; setuid and setgid
// bits are dropped. Everything is made relative to folders held open, entered one component at a
// time without following a link, and files are created new (O_EXCL), so no link, not even one of
// the archive's own, is ever followed. No outside program is run: a compression that libarchive
// would hand to one (lzop, lrzip) is not read. Nothing is thrown for a bad archive.
TExtractResult ExtractSet(const TExtractRequest& request);
