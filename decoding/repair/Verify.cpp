/*
 * Decides which slices of a set's files are damaged. VerifyByReading leaves the slices to
 * DamagedSlicesOf, whose threads share them out through an atomic counter, and adds a hash of the
 * whole file where there are no protected slices. VerifyWithoutReading works from the CRC-32s of
 * written pieces alone, and what it cannot prove goes into a list that DamagedSlicesOf can take. A
 * short last slice is compared as if zeros filled it up to the slice size.
 */
#include "decoding/repair/Verify.h"
#include "decoding/kernels/Crc32.h"
#include "decoding/repair/RepairFiles.h"
#include "decoding/repair/Workers.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <mutex>
#include <set>

namespace {

// The CRC-32 of n zero bytes.
std::uint32_t CrcOfZeros(std::uint64_t n) {
    static const std::vector<char> zeros(1 << 16, 0);
    std::uint32_t crc = 0;
    while (n > 0) {
        const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(n, zeros.size()));
        crc = Crc32(crc, zeros.data(), step);
        n -= step;
    }
    return crc;
}

bool Exists(const std::string& path, std::uint64_t& size) {
    struct stat info {};
    // lstat does not follow a link, so a link counts as absent, in line with OpenForReading, which
    // refuses one. On false, size is left as it was.
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    size = static_cast<std::uint64_t>(info.st_size);
    return true;
}

} // namespace

std::vector<std::uint32_t> AllSlices(const TSetFile& file) {
    std::vector<std::uint32_t> all(file.SliceCount);
    for (std::uint32_t s = 0; s < file.SliceCount; ++s)
        all[s] = s;
    return all;
}

std::vector<std::uint32_t> DamagedSlicesOf(const TRecoverySet& set, std::size_t index,
                                           const std::string& path,
                                           std::span<const std::uint32_t> slices,
                                           unsigned threads) {
    const TSetFile& file = set.Files[index];
    if (slices.empty())
        return {};
    if (file.Slices.size() != file.SliceCount) {
        // No slice checksums: the whole file's MD5 decides for all its slices.
        const TDescriptor fd = OpenForReading(path);
        // The size comes first because Md5OfFile accepts a shorter file. A longer one passes here,
        // as just the first Length bytes are hashed; IsComplete catches it by its Size.
        if (SizeOf(fd.Get(), path) >= file.Length &&
            Md5OfFile(fd.Get(), path, file.Length) == file.Md5)
            return {};
        return {slices.begin(), slices.end()};
    }
    // Each thread reads its own slices with its own descriptor; memory stays within 64 MiB.
    const std::size_t count = std::min<std::size_t>(
        {ThreadsFor(threads), slices.size(),
         std::max<std::size_t>(1, MaxSliceSize / std::max<std::uint64_t>(set.SliceSize, 1))});
    // Chars, not bools: vector<bool> packs neighbours into one byte, and threads writing them at
    // once would race.
    std::vector<char> damaged(slices.size(), 0);
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureMutex;
    {
        TWorkers workers(static_cast<unsigned>(count));
        workers.Start([&](unsigned) {
            try {
                const TDescriptor fd = OpenForReading(path);
                std::vector<char> buffer(set.SliceSize);
                for (std::size_t k = next++; k < slices.size(); k = next++) {
                    const std::uint32_t s = slices[k];
                    const std::uint64_t begin = std::uint64_t{s} * set.SliceSize;
                    // With slices of 1000 bytes and a length of 2500, slice 2 begins at 2000 and
                    // wants 500. The slice number must be below SliceCount, or the subtraction
                    // would wrap.
                    const std::size_t want = static_cast<std::size_t>(
                        std::min<std::uint64_t>(set.SliceSize, file.Length - begin));
                    const std::size_t got = ReadAt(fd.Get(), path, begin, buffer.data(), want);
                    // Supplies the zero padding, and clears what the previous slice left in the
                    // buffer.
                    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(got), buffer.end(), 0);
                    const TSliceChecksum& sum = file.Slices[s];
                    // A short read is damage in itself: if the lost bytes were zeros, the filled
                    // buffer would still match. The MD5 is computed just for slices whose CRC-32
                    // agrees.
                    damaged[k] = got < want || Crc32(0, buffer.data(), buffer.size()) != sum.Crc ||
                                 Md5Of(buffer.data(), buffer.size()) != sum.Md5;
                }
            } catch (...) {
                std::lock_guard lock(failureMutex);
                failure = std::current_exception();
                // Moves the counter to the end, so the other threads stop after the slice they are
                // on.
                next = slices.size();
            }
        });
        workers.Wait();
    }
    if (failure)
        std::rethrow_exception(failure);
    std::vector<std::uint32_t> result;
    for (std::size_t k = 0; k < slices.size(); ++k)
        if (damaged[k])
            result.push_back(slices[k]);
    return result;
}

TFileVerdict VerifyByReading(const TRecoverySet& set, std::size_t index, const std::string& path,
                             unsigned threads) {
    const TSetFile& file = set.Files[index];
    TFileVerdict verdict;
    verdict.Path = path;
    verdict.Exists = Exists(path, verdict.Size);
    const std::vector<std::uint32_t> all = AllSlices(file);
    verdict.Damaged = verdict.Exists ? DamagedSlicesOf(set, index, path, all, threads) : all;
    if (verdict.Exists && !file.Protected) {
        const TDescriptor fd = OpenForReading(path);
        verdict.WholeMatches =
            verdict.Size == file.Length && Md5OfFile(fd.Get(), path, file.Length) == file.Md5;
    }
    return verdict;
}

TQuickVerdict VerifyWithoutReading(const TRecoverySet& set, std::size_t index,
                                   std::span<const TWrittenPiece> written) {
    const TSetFile& file = set.Files[index];
    const std::uint64_t sliceSize = set.SliceSize;
    // Nothing is fine until proven, so a file without slice checksums ends up wholly in ToRead.
    std::vector<char> fine(file.SliceCount, 0);
    if (file.Slices.size() == file.SliceCount) {
        std::vector<TWrittenPiece> pieces(written.begin(), written.end());
        std::sort(pieces.begin(), pieces.end(), [](const TWrittenPiece& a, const TWrittenPiece& b) {
            return a.Offset < b.Offset;
        });
        // Walks runs of good pieces that follow each other without a gap, and within each run
        // compares every stretch between two places where a piece and a slice both begin or end.
        std::size_t p = 0;
        while (p < pieces.size()) {
            std::uint64_t at = pieces[p].Offset;
            // A stretch can be compared only if it starts on a slice boundary. A run that starts
            // inside a slice is followed to the next edge without a verdict, and comparing starts
            // from there.
            bool open = at % sliceSize == 0 && pieces[p].Good;
            std::uint64_t stretchStart = at;
            std::uint32_t crc = 0;
            for (; p < pieces.size() && pieces[p].Offset == at && pieces[p].Good &&
                   pieces[p].Offset + pieces[p].Size <= file.Length;
                 ++p) {
                if (pieces[p].Size == 0)
                    continue;
                crc = Crc32Combine(crc, pieces[p].Crc, pieces[p].Size);
                at += pieces[p].Size;
                // With slices of 1000 bytes, pieces 0-1500 and 1500-3000 meet no edge until 3000,
                // so slices 0 to 2 are judged together.
                const bool edge = at % sliceSize == 0 || at == file.Length;
                if (!edge)
                    continue;
                if (open) {
                    const std::uint32_t first =
                        static_cast<std::uint32_t>(stretchStart / sliceSize);
                    // at is one past the stretch, so 3000 gives slice 2, not 3.
                    const std::uint32_t last = static_cast<std::uint32_t>((at - 1) / sliceSize);
                    const std::uint64_t padded = (std::uint64_t{last} + 1) * sliceSize;
                    std::uint32_t have = crc;
                    // In a file of 2500 bytes the last stretch ends at 2500 and padded is 3000, so
                    // 500 zeros are added to match the set's checksum of the padded slice.
                    if (padded > at)
                        have = Crc32Combine(have, CrcOfZeros(padded - at), padded - at);
                    std::uint32_t want = 0;
                    for (std::uint32_t s = first; s <= last; ++s)
                        want = Crc32Combine(want, file.Slices[s].Crc, sliceSize);
                    // A mismatch does not tell which slice is wrong, so the whole stretch stays to
                    // be read.
                    if (have == want)
                        std::fill(fine.begin() + first, fine.begin() + last + 1, 1);
                }
                open = true;
                stretchStart = at;
                crc = 0;
            }
            // Stepping over this piece also keeps the outer loop moving; a piece at another offset
            // is left to start the next run.
            if (p < pieces.size() && pieces[p].Offset == at)
                ++p; // a bad piece, or one past the end: it ends the run
        }
    }
    // Where pieces overlap, a later write may have changed what an earlier piece's CRC-32 covers.
    std::uint64_t reach = 0;
    std::vector<TWrittenPiece> sorted(written.begin(), written.end());
    std::sort(sorted.begin(), sorted.end(),
              [](const TWrittenPiece& a, const TWrittenPiece& b) { return a.Offset < b.Offset; });
    for (const TWrittenPiece& piece : sorted) {
        // reach is the furthest end so far. With slices of 1000 bytes, pieces 0-1500 and 1200-2000
        // overlap in 1200-1500, so slice 1 loses its mark. Bad pieces count here too, as they were
        // also written.
        if (piece.Offset < reach && piece.Size > 0) {
            const std::uint64_t end = std::min(reach, piece.Offset + piece.Size);
            for (std::uint64_t s = piece.Offset / sliceSize; s * sliceSize < end && s < fine.size();
                 ++s)
                fine[s] = 0;
        }
        reach = std::max(reach, piece.Offset + piece.Size);
    }
    TQuickVerdict verdict;
    for (std::uint32_t s = 0; s < file.SliceCount; ++s)
        (fine[s] ? verdict.Fine : verdict.ToRead).push_back(s);
    return verdict;
}

std::optional<std::string> FindByContent(const TRecoverySet& set, std::size_t index,
                                         const std::vector<std::string>& names,
                                         const std::vector<std::string>& par2Files) {
    const TSetFile& file = set.Files[index];
    if (file.Length == 0)
        return std::nullopt;
    std::set<std::string> taken(par2Files.begin(), par2Files.end());
    for (const TSetFile& other : set.Files)
        taken.insert(other.Name);
    // For a file shorter than 16 KiB the hash covers all of it: 5000 bytes give a head of 5000.
    const std::size_t head = static_cast<std::size_t>(std::min<std::uint64_t>(file.Length, 16384));
    std::vector<char> buffer(head);
    for (const std::string& name : names) {
        if (taken.contains(name))
            continue;
        const std::string path = PathIn(set.Folder, name);
        std::uint64_t size = 0;
        if (!Exists(path, size) || size != file.Length)
            continue;
        const std::optional<TDescriptor> fd = OpenIfReadable(path);
        // An unreadable candidate is passed over, while other failures to open or read throw. The
        // first match in the order of names is taken.
        if (fd && ReadAt(fd->Get(), path, 0, buffer.data(), head) == head &&
            Md5Of(buffer.data(), head) == file.Md5First16k)
            return name;
    }
    return std::nullopt;
}
