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

// What the data lines give with the first "." of each line that begins with ".." taken off.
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
// or the input's end, in that form, without writing them. first is the input offset of the first
// line that begins with ".."; firstSize is what the original rules gave, which the new form's
// bytes stay below: they are kept when it is at most MaxKeptSection.
TUnstuffed MeasureUnstuffed(TLineReader& lines, std::int64_t first, std::int64_t firstSize,
                            const std::function<void()>& pulse);

// Decodes the same lines, from the reader's position on, into output at its position; for a tail
// that was not kept.
void WriteUnstuffed(TLineReader& lines, TOutputFile& output, const std::function<void()>& pulse);

// Cuts the file at path, which must still be the one identified, to length bytes. Throws
// EWriteError when it cannot.
void CutFile(const std::string& path, TFileId identity, std::int64_t length);
