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
    // What the user should know, one line each, naming the first volume as the desktop shows it.
    // Entries left out, and the rest goes on:
    //   "movie.rar: '../../etc/x' leaves the folder; not extracted" (or "is an absolute path",
    //    "has no name")
    //   "movie.rar: 'dev/null' is a device; not extracted" (or "is a FIFO", "is a socket", "is of
    //    a type Quarlin does not know")
    //   "movie.rar: 'l' is a symbolic link to '/', which may lead out of the folder; not
    //    extracted"
    //   "movie.rar: 'h' is a hard link to '/etc/passwd', which was not extracted; not extracted"
    //   "movie.rar: 'l/x' goes through 'l', a symbolic link; not extracted" (or "which is not a
    //    folder")
    //   "movie.rar: 'x' is already extracted as a folder; not extracted", "'x' is already
    //    extracted, not as a folder; not extracted" (a later copy of a file replaces the first)
    //   "movie.rar: an entry's name cannot be read; not extracted"
    // Entries changed:
    //   "movie.rar: 'x' was setuid; extracted without it" (or setgid, or both)
    //   "movie.rar: the name 'x ' cannot be a file's; extracted as x" (see EntryComponents)
    // The end of the set, with nothing left:
    //   "movie.rar: 'big.iso' would take 10000000000 bytes, more than 1000 times the archive's
    //    size; stopped" (the bytes of the entries before it count too), or "'big.iso' would take
    //    more than 5000000 bytes, 1000 times the archive's size; stopped" for data past what it
    //    declared
    //   "movie.rar: 'x' needs 1000000 bytes, and the disk has 1000 free; stopped" (or "more than
    //    a file can hold on this disk")
    //   "movie.rar: cannot write 'x': No space left on device; nothing extracted"
    //   "movie.rar: encrypted; Quarlin cannot unpack it" (RAR and 7z)
    //   "movie.zip: encrypted, and no password given opens it"
    //   "movie.rar: <libarchive's error>; nothing extracted"
    //   "movie.rar: movie.part2.rar cannot be read: No such file or directory; nothing extracted"
    //   "movie: cannot make a folder in <Parent>: Permission denied"
    std::vector<std::string> Lines;
};

// Extracts the set into a temporary folder in Parent (".movie.<random>.part") and renames that into
// place once the archive has been read to its end; a set that fails or is stopped leaves no folder
// behind. Entries that the path rules refuse (see EntryPaths.h), links that leave the folder,
// devices, FIFOs and sockets are left out with a line each and the rest go on; setuid and setgid
// bits are dropped. Everything is made relative to folders held open, entered one component at a
// time without following a link, and files are created new (O_EXCL), so no link, not even one of
// the archive's own, is ever followed. No outside program is run: a compression that libarchive
// would hand to one (lzop, lrzip) is not read. Nothing is thrown for a bad archive.
TExtractResult ExtractSet(const TExtractRequest& request);
