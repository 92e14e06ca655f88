#pragma once

// Extracting one archive set with libarchive into a new folder, safely: an archive is hostile
// input, so nothing outside the folder it is extracted into is created, opened for writing or
// followed, whatever its entries say.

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
    // How many bytes have been extracted of the total the entries declare (or, before they are
    // known, of the volumes' size): every 50 ms or so and at the end, on the caller's thread.
    std::function<void(std::uint64_t done, std::uint64_t total)> Progress;
    // Asked as often as Progress: true stops the extraction.
    std::function<bool()> Stopped;
    // Extracted bytes per packed byte past which the archive is taken for a bomb and stopped.
    std::uint64_t MaxRatio = 1000;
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
    // What the user should know, one line each, naming the first volume as the desktop shows it:
    //   "movie.rar: '../../etc/x' leaves the folder; not extracted"
    //   "movie.rar: 'dev/null' is a device; not extracted"
    //   "movie.rar: 'x' was setuid; extracted without it"
    //   "movie.rar: 'big.iso' would take 10000000000 bytes, more than 1000 times the archive's
    //    size; stopped"
    //   "movie.rar: 'x' needs 1000000 bytes, and the disk has 1000 free; stopped"
    //   "movie.rar: encrypted; Quarlin cannot unpack it"
    //   "movie.rar: <libarchive's error>; nothing extracted"
    std::vector<std::string> Lines;
};

// Extracts the set into a temporary folder in Parent and renames that into place once the archive
// has been read to its end; a set that fails or is stopped leaves no folder behind. Entries that
// the path rules refuse (see EntryPaths.h), links that leave the folder, devices, FIFOs and
// sockets are left out with a line each and the rest go on; setuid and setgid bits are dropped.
TExtractResult ExtractSet(const TExtractRequest& request);
