#pragma once

#include "decoding/LineReader.h"
#include "decoding/OutputFile.h"

// Decodes the data lines that stand whole in the reader's buffer into file, many at a time, exactly
// as reading them one by one with Next and giving each to DecodeLine would. Stops before a header
// or trailer line and before any line it leaves to that one-by-one path: one that runs past what
// has been read so far, or is longer than a Reserve.
void DecodeDataLines(TLineReader& lines, TOutputFile& file);
