#pragma once

// Which files form an archive set: the volumes libarchive reads as one archive, found by their
// names (movie.part01.rar, movie.rar with movie.r00, x.7z.001, ...) and, for RAR and 7z, by their
// signatures, so that a set whose names were obfuscated is still found.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class TArchiveKind { Rar, SevenZip, Zip, Tar, Split };

struct TArchiveSet {
    TArchiveKind Kind = TArchiveKind::Rar;
    // What the set is called, and what the folder it is extracted into is named after: "movie"
    // for movie.part01.rar, "x" for x.7z.001, "backup" for backup.tar.gz; for a file known only
    // by its signature, its name without its extension.
    std::string Name;
    // The volumes' file names, in the order they are read: the first volume first.
    std::vector<std::string> Volumes;
    // The names of volumes that the numbering shows are missing (movie.part07.rar between
    // part06 and part08, x.7z.002 before x.7z.003); empty when none is known to be.
    std::vector<std::string> Missing;
};

// The first bytes of the file of that name (at most 64, fewer for a short file), or "" when it
// cannot be read.
using TFileHead = std::function<std::string(const std::string& name)>;

// The archive sets among names, the file names of one folder, in the order of their first
// volume's name. A file belongs to one set at most. Names are bytes and compared as such; an
// extension is matched without regard to case (MOVIE.PART01.RAR). A file whose name says
// nothing of a set but whose head starts with a RAR or 7z signature is a set of its own, unless
// it is a later volume of a multi-volume RAR archive, which cannot be read without the first.
// head is asked only for the files whose names do not decide.
std::vector<TArchiveSet> FindArchiveSets(const std::vector<std::string>& names,
                                         const TFileHead& head);
