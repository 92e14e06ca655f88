#pragma once

// A run's outcome file by file, for a face to show at a glance: which of each file's bytes
// checked out, failed or never came, and what its recovery set made of it.

#include "decoding/Report.h"
#include "decoding/report/Words.h"

#include <cstdint>
#include <string>
#include <vector>

enum class TRangeState : std::uint8_t {
    Verified,    // written by a section that checked out
    Damaged,     // written by a section that failed its check
    Missing,     // written by no section: the run filled them with 0xFF
    Repaired,    // rebuilt by the file's recovery set
    SetVerified, // vouched for by the file's recovery set
};

// Bytes [Start, End) of a file, all in one state.
struct TByteRange {
    std::int64_t Start = 0;
    std::int64_t End = 0;
    TRangeState State = TRangeState::Verified;
    bool operator==(const TByteRange&) const = default;
};

// What the file's recovery set says of it.
enum class TSetVerdict : std::uint8_t {
    None,         // no set holds it
    Verified,     // complete as the set describes it
    Repaired,     // rebuilt and checked
    CanRepair,    // damaged, and the set can mend it
    NeedsMore,    // damaged, and the set lacks NeedMore recovery slices
    TooMany,      // damaged in more slices than one repair rebuilds (MaxRebuild)
    CannotRepair, // damaged, and the set cannot rebuild it
    RepairFailed, // rebuilt, but the result did not match: left as it was
};

struct TFileSummary {
    // Its name on disk, as bytes: the set's, where the set renamed the run's file to it.
    std::string Name;
    // Its size, or 0 where the run cannot tell.
    std::int64_t Size = 0;
    // How many of its parts failed their check, of how many: the header's total= where it gives
    // one, else the parts seen. Parts is 0 for a file that came in one section.
    std::int64_t DamagedParts = 0;
    std::int64_t Parts = 0;
    // What the run knows of its bytes, in order and without overlap; a byte no range holds is one
    // that no check of the run covers.
    std::vector<TByteRange> Ranges;
    // The whole file's problems, what no section wrote (BytesMissing) first.
    std::vector<TFinding> FileProblems;
    // Whether a check of it came with a note.
    bool Noted = false;
    TSetVerdict Recovery = TSetVerdict::None;
    // The set's numbers behind its verdict: the slices it lacks or can rebuild at most, and the
    // file's damaged slices of all its slices.
    std::uint32_t NeedMore = 0;
    std::uint32_t MaxRebuild = 0;
    std::uint32_t DamagedSlices = 0;
    std::uint32_t Slices = 0;
};

// One summary for each output file the checks name, in the order the files first came. Where
// ranges overlap, the later check's state wins: the file holds the copy written last, a copy that
// was not written (the file held a sound one) adds nothing, and the gaps of the whole file's
// check, which comes after its sections, are what it holds in the end. Where recovery says a file
// was repaired or is complete, that covers all of it.
std::vector<TFileSummary> Summarise(const std::vector<TCheck>& checks,
                                    const TRecoveryReport* recovery = nullptr);

// The file's verdict in one line: "movie.mkv: verified", "movie.mkv: 20 of 60 parts damaged; can
// be repaired", "movie.mkv: bytes 1–2000 of 3000 are missing", ...
std::string SummaryLine(const TFileSummary& file, const TFace& face = {});
// A damaged set's line: "movie.par2: 5 of 15 slices damaged, 8 recovery slices found: can be
// repaired"; empty for a set with nothing damaged.
std::string SetSummaryLine(const TRecoverySetReport& set, const TFace& face = {});
// "and 12 more files", past the files a face lists.
std::string MoreFilesLine(std::int64_t count, const TFace& face = {});
// A state's word for a legend: "verified", "damaged", ...; and that of bytes no check covers.
std::string StateWord(TRangeState state, const TFace& face = {});
std::string UncheckedWord(const TFace& face = {});
