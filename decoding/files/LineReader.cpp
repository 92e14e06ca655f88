#include "decoding/files/LineReader.h"

#include "decoding/Errors.h"
#include "decoding/files/FileCalls.h"
#include "decoding/kernels/Kernels.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

TLineReader::TLineReader(const std::string& path, std::size_t chunkSize)
    : FPath(path), FCapacity(chunkSize) {
    // The reason follows, as it does for the outputs, since a missing file, a folder and a file
    // that may not be read call for different mends.
    auto openError = [&path](TWhy why, int error = 0) {
        return EFOpenError(
            TFinding{.Kind = TFact::OpenFailed, .Name = path, .Why = why, .Error = error});
    };
    FHandle = TDescriptor(FileCalls.Open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0));
    if (!FHandle.IsOpen())
        throw openError(TWhy::System, errno);
    struct stat info {};
    if (fstat(FHandle.Get(), &info) != 0)
        throw openError(TWhy::System, errno);
    if (!S_ISREG(info.st_mode))
        throw openError(S_ISDIR(info.st_mode) ? TWhy::Directory : TWhy::NotRegular);
    // Others may read the input meanwhile, but not hold it for writing.
    if (flock(FHandle.Get(), LOCK_SH | LOCK_NB) != 0)
        throw openError(errno == EWOULDBLOCK ? TWhy::InUse : TWhy::System, errno);
    FIdentity = {info.st_dev, info.st_ino, true};
    // The input is read once from start to end: a wider readahead from disk, and nothing else
    // changes. Only advice, so a refusal changes nothing either.
    posix_fadvise(FHandle.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    FBuffer = std::make_unique_for_overwrite<char[]>(FCapacity);
}

TLineReader::TLineReader(const std::string& path, std::int64_t offset, std::size_t chunkSize)
    : TLineReader(path, chunkSize) {
    if (FileCalls.Seek(FHandle.Get(), static_cast<off_t>(offset), SEEK_SET) < 0)
        throw EFOpenError(TFinding{.Kind = TFact::ReadFailed, .Name = Shown(), .Error = errno});
    FBase = offset;
}

TLineReader TLineReader::At(std::int64_t offset) const {
    TLineReader again(FPath, offset);
    again.FName = FName;
    return again;
}

std::string TLineReader::Shown() const {
    return FName.empty() ? "file " + FPath : FName;
}

void TLineReader::Refill() {
    if (FStart > 0) {
        FBase += static_cast<std::int64_t>(FStart);
        std::memmove(FBuffer.get(), FBuffer.get() + FStart, FEnd - FStart);
        FEnd -= FStart;
        FStart = 0;
    }
    if (FEnd == FCapacity) {
        auto larger = std::make_unique_for_overwrite<char[]>(FCapacity * 2);
        std::memcpy(larger.get(), FBuffer.get(), FEnd);
        FBuffer = std::move(larger);
        FCapacity *= 2;
    }
    for (;;) {
        const ssize_t got = FileCalls.Read(FHandle.Get(), FBuffer.get() + FEnd, FCapacity - FEnd);
        if (got > 0) {
            FEnd += static_cast<std::size_t>(got);
            return;
        }
        if (got == 0) {
            FAtEnd = true;
            return;
        }
        if (errno != EINTR)
            throw EFOpenError(TFinding{.Kind = TFact::ReadFailed, .Name = Shown(), .Error = errno});
    }
}

bool TLineReader::Next(std::string_view& line) {
    for (;;) {
        const char* text = FBuffer.get();
        const char* end = text + FEnd;
        const char* lineBreak = Kernels().FindLineBreak(text + FStart + FSearched, end);
        // Without a break, or with a CR whose LF may be in the bytes not read yet, read on.
        if (!FAtEnd && (lineBreak == end || (*lineBreak == '\r' && lineBreak + 1 == end))) {
            FSearched = static_cast<std::size_t>(lineBreak - text) - FStart;
            Refill();
            continue;
        }
        if (FStart == FEnd)
            return false;
        line = std::string_view(text + FStart, static_cast<std::size_t>(lineBreak - text) - FStart);
        const char* next = lineBreak;
        if (next < end && *next++ == '\r' && next < end && *next == '\n')
            ++next;
        FStart = static_cast<std::size_t>(next - text);
        FSearched = 0;
        ++FCount;
        return true;
    }
}
