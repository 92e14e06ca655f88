#pragma once

#include "decoding/files/Descriptor.h"
#include "decoding/files/FileId.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

// The lines of one input file, read through a reused buffer, so memory does not grow with the file.
// A line ends at CR, at LF or at CR LF; LF CR is two breaks. The last line needs no break, and a
// break at the very end adds no empty line. Every other byte, NUL included, belongs to its line.
class TLineReader {
  public:
    // How much is read at a time: small enough to stay in the CPU's own cache, with the output's
    // buffer, while it is decoded. That is as fast as mapping the input a window at a time, which
    // would turn a read error or an input cut short by another program into a crash. A longer
    // line makes the buffer grow to hold it.
    static constexpr std::size_t ChunkSize = 256 << 10;

    // Throws EFOpenError when path is not a regular file that can be opened.
    explicit TLineReader(const std::string& path, std::size_t chunkSize = ChunkSize);
    // The same from offset bytes into the file, which must be where a line starts.
    TLineReader(const std::string& path, std::int64_t offset, std::size_t chunkSize = ChunkSize);

    // Gives the next line, or returns false after the last one. The view stays valid until the next
    // call. Throws EFOpenError when the file cannot be read.
    bool Next(std::string_view& line);
    // The bytes read but not yet given as lines, from the start of the next line, and a way to
    // take whole lines from them without Next.
    std::string_view Pending() const { return {FBuffer.get() + FStart, FEnd - FStart}; }
    void Skip(std::size_t bytes, std::size_t lines) {
        FStart += bytes;
        FCount += lines;
    }

    // How many lines have been given so far.
    std::size_t Count() const { return FCount; }
    // Where in the file the next line starts, so that a section can be read again from there.
    std::int64_t Offset() const { return FBase + static_cast<std::int64_t>(FStart); }
    const std::string& Path() const { return FPath; }
    // How messages name the input: by its file name without folder, or by the name given to an
    // input whose path is not the user's, such as a copy of the standard input.
    std::string Name() const { return FName.empty() ? FPath.substr(FPath.rfind('/') + 1) : FName; }
    void SetName(std::string name) { FName = std::move(name); }
    // The same input again from offset, which must be where a line starts, under the same name.
    TLineReader At(std::int64_t offset) const;
    // The input file, so that no output is ever written over it.
    TFileId Identity() const { return FIdentity; }

  private:
    // Keeps the unread bytes, makes room and reads more; sets FAtEnd when the file has no more.
    void Refill();
    // The input as a message names it: "file PATH", or its name.
    std::string Shown() const;

    std::string FPath;
    std::string FName; // empty for a file of the user's
    TDescriptor FHandle;
    TFileId FIdentity;
    std::unique_ptr<char[]> FBuffer;
    std::int64_t FBase = 0; // where in the file the buffer's first byte is
    std::size_t FCapacity;
    std::size_t FStart = 0;    // where the next line begins
    std::size_t FEnd = 0;      // the end of the bytes read
    std::size_t FSearched = 0; // bytes after FStart known to hold no break
    bool FAtEnd = false;
    std::size_t FCount = 0;
};
