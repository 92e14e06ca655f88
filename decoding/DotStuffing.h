#pragma once

// Internal to the decoding library: a section's data as it was before NNTP put a "." before each
// of its lines that began with one, for raw captures of articles that were never given back that
// ".". Only the trailer's size and CRC-32 can tell which of the two forms is the poster's.

#include "decoding/Checks.h"
#include "decoding/Sections.h"
#include "decoding/files/LineReader.h"
#include "decoding/files/OutputFile.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The two readings of a data line that begins with "..": as it stands, or with its first "."
// taken off, as NNTP put it there.
enum class TDots { Kept, Undone };

// What the data lines give in one of those forms.
struct TUnstuffed {
    std::int64_t Size = 0;
    std::uint32_t Crc = 0;
    // The bytes of the lines before the one at the offset given: up to there both forms agree.
    std::int64_t Before = 0;
    // The bytes from there on, when they were kept.
    std::vector<unsigned char> Tail;
    bool Kept = false;
};

// The longest section whose bytes are held in memory for a rewrite, so that a part costs one pass
// more rather than two; a longer section's are decoded again instead.
inline constexpr std::int64_t MaxKeptSection = 64 << 20;

// Decodes the data lines from the reader's position up to the section's trailer, the next header
// or the input's end, in the form dots gives, without writing them. first is the input offset of
// the first line that begins with ".."; most is at least the bytes of that form, which are kept
// when it is at most MaxKeptSection.
TUnstuffed MeasureForm(TLineReader& lines, std::int64_t first, std::int64_t most, TDots dots,
                       const std::function<void()>& pulse);

// Decodes the same lines in that form, from the reader's position on, into output at its
// position; for a tail that was not kept.
void WriteForm(TLineReader& lines, TOutputFile& output, TDots dots,
               const std::function<void()>& pulse);

// Cuts the file at path, which must still be the one identified, to length bytes. Throws
// EWriteError when it cannot.
void CutFile(const std::string& path, TFileId identity, std::int64_t length);

// One of the run's files, with its books (see RunFiles.h).
struct TRunFile;

// What the forms need of the run: its pulse, and whether a part still being written reaches past
// an offset of the section's file.
struct TFormHooks {
    std::function<void()> Pulse;
    std::function<bool(std::int64_t offset)> WritingPast;
};

// Which form a section's lines that begin with ".." are first written in: as they stand, unless
// the file holds data at or past begin that the longer form could write over.
TDots FirstForm(const TRunFile* file, std::int64_t begin, const TFormHooks& run);

// Where the section, written as they stand, fails its checks, and its lines from data on hold one
// that begins with ".." at stuffed, decodes them again with that "." taken off; when its trailer
// then proves the section whole, writes that form over the first in output and gives its facts.
// Returns whether it did.
bool Unstuff(const TLineReader& lines, std::int64_t data, std::int64_t stuffed,
             const TOutputFile& output, TSectionFacts& facts, TRunFile* file,
             const TFormHooks& run);

// Where the section, written with those dots taken off, is not proven by its trailer, writes its
// lines as they stand instead, unless that form is not proven either and would write over data of
// others in output, a file of size bytes. Says which form the section is left in.
enum class TRestuffed { Undone, AsTheyStand, UndoneUnproven };
TRestuffed Restuff(const TLineReader& lines, std::int64_t data, std::int64_t stuffed,
                   const TOutputFile& output, std::int64_t size, TSectionFacts& facts,
                   TRunFile* file, const TFormHooks& run);

// What became of a copy of a section whose bytes the file already held sound.
enum class TCopy { Written, Same, Kept };
// Settles such a copy, checked without writing it: one its trailer proves, as its lines stand or
// with their dots taken off, is written unless the file holds those very bytes; one it does not
// prove is not written. Sets unstuffed when the dots were taken off.
TCopy SettleCopy(const TLineReader& lines, std::int64_t data,
                 const std::optional<std::int64_t>& stuffed, const TOutputFile& output,
                 TSectionFacts& facts, TRunFile& file, bool& unstuffed, const TFormHooks& run);
// Whether the file holds sound bytes over all the range the section's lines declare.
bool HoldsSound(const TRunFile& file, const TSectionStart& start);
