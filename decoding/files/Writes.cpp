/*
 * Builds a CRC-32 from pieces whose own CRCs may be filled in later, and writes buffers out in
 * full. Join folds finished pieces into FFirst for good, while Value combines what remains without
 * changing it.
 */
#include "decoding/files/Writes.h"

#include "decoding/files/FileCalls.h"
#include "decoding/kernels/Crc32.h"

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

void TDataCrc::Add(const unsigned char* data, std::size_t size) {
    // FFirst cannot run past a waiting piece, so bytes after one get their own CRC, started from
    // 0.
    if (FPieces.empty())
        FFirst = Crc32(FFirst, data, size);
    else
        FPieces.push_back({Crc32(0, data, size), size});
}

std::uint32_t* TDataCrc::AddLater(std::size_t size, std::uint64_t job) {
    FPieces.push_back({0, size, job});
    return &FPieces.back().Crc;
}

void TDataCrc::Join(std::uint64_t done) {
    // Pieces combine only in order, so this stops at the first one whose job is past done; job 0
    // never holds it up.
    for (; !FPieces.empty() && FPieces.front().Job <= done; FPieces.pop_front())
        FFirst = Crc32Combine(FFirst, FPieces.front().Crc, FPieces.front().Size);
}

std::uint32_t TDataCrc::Value() const {
    std::uint32_t crc = FFirst;
    for (const TPiece& piece : FPieces)
        crc = Crc32Combine(crc, piece.Crc, piece.Size);
    return crc;
}

int WriteAll(int handle, const unsigned char* data, std::size_t size, std::int64_t position,
             TRanges* written, bool seek) {
    if (seek && FileCalls.Seek(handle, static_cast<off_t>(position), SEEK_SET) < 0)
        return errno;
    while (size > 0) {
        const ssize_t count = FileCalls.Write(handle, data, size);
        if (count < 0 && errno == EINTR)
            continue;
        // A count of 0 would make the loop repeat without progress, so it ends as EIO.
        if (count <= 0)
            return count < 0 ? errno : EIO;
        data += count;
        size -= static_cast<std::size_t>(count);
        // Each piece as it reaches the file, so that a write that fails later keeps the earlier.
        if (written)
            written->Add(position, position + count);
        position += count;
    }
    return 0;
}
