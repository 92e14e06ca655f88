#pragma once

#include "decoding/OutputFile.h"

#include <cstddef>
#include <string>
#include <string_view>

// The first CR or LF in [text, end), or end when there is none.
const char* FindLineBreak(const char* text, const char* end);

// The lines of one input file, given one after another as views that stay valid until the next
// call. A line ends at CR, at LF or at CR LF; LF CR is two breaks. The last line needs no break,
// and a break at the very end adds no empty line. Every other byte, NUL included, belongs to its
// line.
class TLineReader {
  public:
    // Throws EFOpenError when path is not a regular file that can be opened and read.
    explicit TLineReader(const std::string& path);

    // Gives the next line, or returns false after the last one.
    bool Next(std::string_view& line);
    // How many lines Next has given so far.
    std::size_t Count() const { return FCount; }
    // The input file, so that no output is ever written over it.
    TFileId Identity() const { return FIdentity; }

  private:
    std::string FText;
    std::size_t FPosition = 0;
    std::size_t FCount = 0;
    TFileId FIdentity;
};
