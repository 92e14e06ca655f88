#pragma once

// A recovery set as the PAR2 files of a folder give it: its slice size, the files it protects in
// the order that numbers their slices, each with its checksums, and where every recovery slice
// lies in which file, so that slices are read in chunks when they are used, never all at once.

#include "decoding/Report.h"
#include "decoding/repair/Md5.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The largest slice size taken: larger ones would not fit the repair's memory.
inline constexpr std::uint64_t MaxSliceSize = 64u << 20;
// The most input slices a set can number, each with its own constant.
inline constexpr std::uint32_t MaxInputSlices = 32768;
// The most damaged slices rebuilt in one repair: what keeps the solver's matrices and the
// coefficients of every slice within 16 MiB and 128 MiB.
inline constexpr std::uint32_t MaxRebuildSlices = 2048;
// Recovery exponents are below this; the constants' powers repeat after it.
inline constexpr std::uint32_t ExponentLimit = 65535;

struct TSliceChecksum {
    TMd5Hash Md5{};
    std::uint32_t Crc = 0;
};

struct TSetFile {
    TMd5Hash Id{};
    // A plain name in the set's folder: never empty, ".", "..", nor with "/", "\" or NUL; as
    // the desktop shows it (see DesktopName), which is how the run names its files.
    std::string Name;
    std::uint64_t Length = 0;
    TMd5Hash Md5{};
    // MD5 of the first 16 KiB, or of the whole file when shorter: with the length, what finds the
    // file under another name.
    TMd5Hash Md5First16k{};
    // One per slice, the last zero-padded; empty when the set gave none for this file, which then
    // can only be checked whole.
    std::vector<TSliceChecksum> Slices;
    // The number of the file's first slice among the set's input slices.
    std::uint32_t FirstSlice = 0;
    std::uint32_t SliceCount = 0;
    // false for a file the set lists without slices (as every empty file): it can be checked
    // whole, and only an empty one be made again.
    bool Protected = true;
};

struct TRecoverySlice {
    std::uint32_t Exponent = 0;
    // The PAR2 file that holds it and where its data starts there.
    std::string Path;
    std::uint64_t Offset = 0;
    // false when its packet's MD5 has not been checked yet (see RecoverySlicesSound).
    bool Verified = true;
};

struct TRecoverySet {
    TMd5Hash Id{};
    std::string Folder;
    std::uint64_t SliceSize = 0;
    // In the order of the main packet: the protected files, then the others.
    std::vector<TSetFile> Files;
    std::uint32_t InputSlices = 0;
    // Sound ones only, each exponent once, in the order found.
    std::vector<TRecoverySlice> Recovery;
};

struct TSetScan {
    // The sets that can be checked; usually one.
    std::vector<TRecoverySet> Sets;
    // The names of the PAR2 files found, which are never taken for a set's files.
    std::vector<std::string> Par2Files;
    std::size_t DamagedPackets = 0;
    // Every problem met, for the report.
    std::vector<TFinding> Problems;
};

// Reads the sets that the named files of folder hold. A file counts as a PAR2 file by its
// content, whatever its name; others are passed over. A set whose packets cannot be trusted to
// keep its files in the folder, or that lacks what checking it needs, is left out with a problem
// saying why. Throws ERepairError when a PAR2 file cannot be read.
TSetScan ReadRecoverySets(const std::string& folder, const std::vector<std::string>& names);

// The same, but with the recovery slices' packets taken as they are, unverified, as though their
// MD5s matched: what a check that may not need them reads, for the bulk of a set's bytes. Where
// that could make a difference before the slices are used (a set without a main packet holds
// such a packet), the packets are all checked as ReadRecoverySets does.
TSetScan ReadRecoverySetsUnverified(const std::string& folder,
                                    const std::vector<std::string>& names);

// Checks the MD5s of the set's unverified recovery slices, and marks them verified when all of
// them match; false when one does not, and then the folder is to be read again with
// ReadRecoverySets, as the packets around a damaged one may be others than they seemed.
bool RecoverySlicesSound(TRecoverySet& set);

// The same over every regular file of folder.
TSetScan ReadRecoverySets(const std::string& folder);

// The names in folder that are regular files, sorted.
std::vector<std::string> RegularFilesIn(const std::string& folder);
