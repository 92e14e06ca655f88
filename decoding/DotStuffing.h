#pragma once

// Internal to the decoding library: a section's data as it was before NNTP put a "." before each
// of its lines that began with one, for raw captures of articles that were never given back that
// ".". Only the trailer's size and CRC-32 can tell which of the two forms is the poster's.

#include "decoding/files/LineReader.h"
#include "decoding/files/OutputFile.h"

#include <cstdint>
#include <functional>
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
