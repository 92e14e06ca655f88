#pragma once

#include "decoding/files/LineReader.h"
#include "decoding/files/OutputFile.h"
#include "decoding/kernels/YDecode.h"

#include <string_view>

// The most of a line that DecodeLine decodes at a time: a longer line goes in pieces, each with its
// room for the kernel's overrun and a dangling "=" in one Reserve.
inline constexpr std::size_t DecodeLinePiece = TOutputFile::MaxReserve - YDecodeOverrun - 1;

// Decodes one yEnc data line and writes the bytes at the file's position.
void DecodeLine(std::string_view line, TOutputFile& file);

// Decodes the data lines that stand whole in the reader's buffer into file, many at a time, exactly
// as reading them one by one with Next and giving each to DecodeLine would. Stops before a header
// or trailer line and before any line it leaves to that one-by-one path: one that runs past what
// has been read so far, or is longer than a Reserve.
void DecodeDataLines(TLineReader& lines, TOutputFile& file);
