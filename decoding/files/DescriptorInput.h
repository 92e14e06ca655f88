#pragma once

#include "decoding/files/Descriptor.h"

#include <cstdint>
#include <string>

// An input the program was given as an open descriptor, such as its standard input, made
// readable as the run reads a file: by a path that opens it again, since a section may be read
// twice. A regular file is read where it is, from the descriptor's position; anything else (a
// pipe, a terminal) is first copied, a block at a time, into an unlinked temporary file in
// $TMPDIR or else /tmp, which goes when this does.
class TDescriptorInput {
  public:
    static constexpr std::size_t BlockSize = 256 << 10;

    // name is how messages name the input. Throws EFOpenError when fd cannot be read, is a
    // directory, or cannot be copied.
    TDescriptorInput(int fd, const std::string& name);

    const std::string& Path() const { return FPath; }
    // Where in the file at Path the input starts.
    std::int64_t Start() const { return FStart; }

  private:
    TDescriptor FCopy;
    std::string FPath;
    std::int64_t FStart = 0;
};
