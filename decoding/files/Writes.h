#pragma once

#include "decoding/files/Ranges.h"

#include <cstddef>
#include <cstdint>
#include <deque>

// What an output file shares with the thread that writes it: how its buffers are cut, the CRC-32
// of the data they carry, and the write of one.

// How an output file's buffers are cut. The file fills them, and takes these as its own; the
// writer's thread holds buffers of BufferSize.
struct TOutputBuffers {
    // A full buffer goes out up to the last multiple of WriteSize in the file, and keeps the rest:
    // writes that start and end on the same boundaries whatever a section's offset let the system
    // take large pieces of memory for the file, and cost it about a quarter less.
    static constexpr std::size_t WriteSize = 128 << 10;
    // The most that one TOutputFile::Reserve may ask for.
    static constexpr std::size_t MaxReserve = WriteSize / 2;
    static constexpr std::size_t BufferSize = WriteSize + MaxReserve;
    // How far past the boundary TOutputFile::Room reaches: a few lines' worth.
    static constexpr std::size_t PastBoundary = 2 << 10;
};

// The CRC-32 of a section's data, which goes out in buffers: the caller checks some of them, and
// the writer's thread others, while it has nothing else to write. Each of the writer's gets its
// own CRC, joined to the rest in order once all are known.
class TDataCrc {
  public:
    // Adds size bytes at data, checked here.
    void Add(const unsigned char* data, std::size_t size);
    // Adds a piece of size bytes whose CRC the writer sets through the pointer returned, as the
    // write it numbers job (see TOutputWriter::Handed).
    std::uint32_t* AddLater(std::size_t size, std::uint64_t job);
    // Joins, from the first, the pieces checked here or by a write up to done, which the caller
    // has seen written; so that a long section keeps few apart.
    void Join(std::uint64_t done);
    // How many pieces are kept apart.
    std::size_t Apart() const { return FPieces.size(); }
    // The CRC of everything added, once every piece's has been set.
    std::uint32_t Value() const;

  private:
    struct TPiece {
        std::uint32_t Crc = 0;
        std::uint64_t Size = 0;
        std::uint64_t Job = 0; // 0 for a piece checked here
    };
    // What comes before the first piece the writer checks.
    std::uint32_t FFirst = 0;
    // A deque, so that a piece stays where it is while others are added.
    std::deque<TPiece> FPieces;
};

// Writes all of data to handle at position, adding each piece that reaches the file to written
// when there is one. Moves the handle's position there first when seek; else it must be there.
// Returns the error that stopped it, or 0.
int WriteAll(int handle, const unsigned char* data, std::size_t size, std::int64_t position,
             TRanges* written, bool seek);
