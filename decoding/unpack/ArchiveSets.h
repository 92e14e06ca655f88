#pragma once

// Which files form an archive set: the volumes libarchive reads as one archive, found by their
// names (movie.part01.rar, movie.rar with movie.r00, x.7z.001, ...) and, for RAR and 7z, by their
// signatures, so that a set whose names were obfuscated is still found.

#include "decoding/Report.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A numbering with more gaps than this is reported by its first ones: the set is incomplete either
// way, and a name like x.part9999.rar alone must not make ten thousand names.
inline constexpr std::size_t MaxMissingVolumes = 1000;

// The first bytes of the file of that name (at most 64, fewer for a short file), or "" when it
// cannot be read.
using TFileHead = std::function<std::string(const std::string& name)>;

// The archive sets among names, the file names of one folder ("", "." and ".." left out), in the
// order of their first volume's name (the first in Volumes). A file belongs to one set at most.
// Names are bytes and compared as such; an extension is matched without regard to case
// (MOVIE.PART01.RAR). By name:
//   - stem.partN.rar, N of any digit count, numbered by N; the volumes of one set have one digit
//     count (RAR pads them all to the last one's), so movie.part1.rar and movie.part01.rar are
//     in two sets;
//   - stem.rar, then stem.r00 to stem.r99 (the names past r99 are not followed); stem.part1.rar
//     is never the first volume of such a set;
//   - stem.7z.NNN, stem.zip.NNN and stem.NNN (any other stem: a Split set), NNN of 3 digits or
//     more, and past .999 the 4 digits and more that continue them;
//   - stem.7z, stem.zip, stem.tar, .tar.gz, .tgz, .tar.xz, .txz, .tar.bz2, .tbz2: one volume each.
// A stem is never "", "." or ".."; two files that name the same volume (movie.part01.rar and
// movie.PART01.RAR) give the set the first in byte order, and the other is in no set. A file
// whose name says nothing of a set but whose head starts with a RAR or 7z signature is a set of
// its own, unless it is a later volume of a multi-volume RAR archive, which cannot be read
// without the first: its main header, checked against its CRC, says so (a header that fails its
// CRC, does not fit the head, or is encrypted says nothing, and the file is a set). head is asked
// only for the files whose names do not decide, once each; when head is empty, names alone
// decide. Nothing is thrown but what head throws.
std::vector<TArchiveSet> FindArchiveSets(const std::vector<std::string>& names,
                                         const TFileHead& head);
