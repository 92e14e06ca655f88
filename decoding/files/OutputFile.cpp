#include "decoding/files/OutputFile.h"

#include "decoding/Errors.h"
#include "decoding/files/FileCalls.h"
#include "decoding/files/OutputOpening.h"
#include "decoding/files/OutputWriter.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

TFinding CreateFailed(const std::string& path, TWhy why, int error) {
    return {.Kind = TFact::CreateFailed, .Name = path, .Why = why, .Error = error};
}

EFCreateError CreateError(const std::string& path, TWhy why) {
    return EFCreateError(CreateFailed(path, why));
}

EFCreateError CreateError(const std::string& path, int error) {
    return EFCreateError(
        CreateFailed(path, error == ELOOP ? TWhy::SymbolicLink : TWhy::System, error));
}

namespace {

EWriteError WriteError(const std::string& path, int error) {
    return EWriteError(TFinding{.Kind = TFact::WriteFailed, .Name = path, .Error = error});
}

// The name used on disk: like the platform the program comes from, trailing spaces and dots of the
// file's own name are dropped, so "name=joystick.jpg " gives joystick.jpg. A NUL byte cannot stand
// in a path, so it is replaced as the separators are.
std::string DiskName(const std::string& name) {
    const std::size_t start = name.rfind('/') + 1; // 0 when there is no directory
    std::size_t end = name.size();
    while (end > start && (name[end - 1] == ' ' || name[end - 1] == '.'))
        --end;
    if (end == start)
        throw CreateError(name, TWhy::EmptyName);
    std::string result = name.substr(0, end);
    for (std::size_t i = start; i < end; ++i)
        if (result[i] == '\0')
            result[i] = '-';
    return result;
}

} // namespace

TOutputFile::TOutputFile(TDescriptor handle, std::string path)
    : FHandle(std::move(handle)), FPath(std::move(path)),
      FOwnBuffer(std::make_unique_for_overwrite<unsigned char[]>(BufferSize)),
      FBuffer(FOwnBuffer.get()) {}

TOutputFile::~TOutputFile() {
    if (FHandle.IsOpen()) {
        // The bytes of lines already decoded belong on disk even when the run ends in an error.
        try {
            if (!FFailed)
                Flush();
            Sync();
        } catch (const EWriteError&) {
        }
    }
}

TOutputFile::TWriterUse::TWriterUse(TOutputWriter* writer)
    : Writer(writer), Buffer(writer->Take()) {}

TOutputFile::TWriterUse::~TWriterUse() {
    // Whatever this file handed over is done with before the next file takes the writer.
    Writer->Wait();
    Writer->Reset();
    if (Buffer)
        Writer->Give(Buffer);
}

void TOutputFile::UseWriter(TOutputWriter* writer) {
    Flush();
    FWriter = std::make_unique<TWriterUse>(writer);
    FBuffer = FWriter->Buffer;
}

void TOutputFile::Fail(int error) {
    FFailed = true;
    throw WriteError(FPath, error);
}

void TOutputFile::Drain() {
    Flush();
    Sync();
}

void TOutputFile::Sync() {
    if (!FFailed)
        Sync(Mark());
}

std::uint64_t TOutputFile::Mark() const {
    return FWriter ? FWriter->Writer->Handed() : 0;
}

void TOutputFile::Sync(std::uint64_t mark) {
    // Also once a later write failed: whether the earlier ones reached the file still counts.
    if (FWriter)
        if (const int error = FWriter->Writer->Wait(mark))
            Fail(error);
}

bool TOutputFile::Synced(std::uint64_t mark) const {
    return !FWriter || FWriter->Writer->Done(mark);
}

void TOutputFile::WriteOut(const unsigned char* data, std::size_t size, TRanges* written) {
    if (const int error =
            WriteAll(FHandle.Get(), data, size, FPosition, written, FHandleAt != FPosition))
        Fail(error);
    FPosition += static_cast<std::int64_t>(size);
    FHandleAt = FPosition;
}

void TOutputFile::Flush(bool aligned) {
    const std::size_t used = std::exchange(FUsed, 0);
    if (used == 0)
        return;
    std::size_t rest = 0;
    if (aligned) {
        rest = static_cast<std::size_t>((FPosition + static_cast<std::int64_t>(used)) % WriteSize);
        // A buffer that reaches no boundary goes out whole.
        if (rest >= used)
            rest = 0;
    }
    const std::size_t out = used - rest;
    FDataSize += static_cast<std::int64_t>(out);
    if (FDiscard) {
        FDataCrc->Add(FBuffer, out);
        std::memmove(FBuffer, FBuffer + out, rest);
        FUsed = rest;
        FPosition += static_cast<std::int64_t>(out);
        return;
    }
    if (!FWriter) {
        FDataCrc->Add(FBuffer, out);
        WriteOut(FBuffer, out, FWritten);
        std::memmove(FBuffer, FBuffer + out, rest);
        FUsed = rest;
        return;
    }
    // Checked here, where the bytes are still in the cache, unless the writer has nothing else
    // waiting: this thread is mostly the run's longer one.
    std::uint32_t* later = nullptr;
    if (FWriter->Writer->Idle())
        later = FDataCrc->AddLater(out, Mark() + 1);
    else
        FDataCrc->Add(FBuffer, out);
    // The buffer is the writer's once handed over, whatever the outcome; the rest is copied out
    // first, so that it never meets itself in the buffer it goes to.
    unsigned char* full = std::exchange(FBuffer, nullptr);
    FWriter->Buffer = nullptr;
    unsigned char* next = FWriter->Writer->Take();
    std::memcpy(next, full + out, rest);
    FBuffer = FWriter->Buffer = next;
    FUsed = rest;
    const bool seek = FHandleAt != FPosition;
    FHandleAt = FPosition + static_cast<std::int64_t>(out);
    if (const int error = FWriter->Writer->Hand({FHandle.Get(), full, out, FPosition, FWritten,
                                                 seek, later, later ? FDataCrc : nullptr}))
        Fail(error);
    FPosition += static_cast<std::int64_t>(out);
    // The writer has no more buffers than that in hand, so those before are long written.
    if (FDataCrc->Apart() > 2 * TOutputWriter::Buffers) {
        const std::uint64_t done = Mark() - TOutputWriter::Buffers;
        if (const int error = FWriter->Writer->Wait(done))
            Fail(error);
        FDataCrc->Join(done);
    }
}

unsigned char* TOutputFile::Reserve(std::size_t size) {
    // Once its bytes reach past the next boundary, the buffer goes out, up to that boundary.
    const auto start = static_cast<std::size_t>(FPosition % WriteSize);
    if (FUsed + size > BufferSize || start + FUsed > WriteSize)
        Flush(true);
    return FBuffer + FUsed;
}

std::size_t TOutputFile::Room() const {
    const auto end =
        static_cast<std::size_t>((FPosition + static_cast<std::int64_t>(FUsed)) % WriteSize);
    return std::min(MaxReserve, WriteSize - end + PastBoundary);
}

// Reserving the blocks first spares the file system the work of finding them write by write, and
// a full disk shows before anything is written. Where it is not supported, writing does it.
void Allocate(int handle, const std::string& path, std::int64_t position, std::int64_t count) {
    if (count > 0 &&
        FileCalls.Allocate(handle, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(position),
                           static_cast<off_t>(count)) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS)
        throw WriteError(path, errno);
}

bool TOutputFile::ReserveFill(const std::vector<std::pair<std::int64_t, std::int64_t>>& ranges) {
    std::int64_t need = 0;
    for (const auto& [start, end] : ranges) {
        if (end <= start)
            continue;
        if (FileCalls.Allocate(FHandle.Get(), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(start),
                               static_cast<off_t>(end - start)) == 0)
            continue;
        if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)
            return false;
        if (errno != EOPNOTSUPP && errno != ENOSYS)
            throw WriteError(FPath, errno);
        need += end - start;
    }
    if (need == 0)
        return true;
    struct statvfs room {};
    if (FileCalls.FileSystemStat(FHandle.Get(), &room) != 0)
        throw WriteError(FPath, errno);
    return need / static_cast<std::int64_t>(room.f_frsize) <=
           static_cast<std::int64_t>(room.f_bavail);
}

void TOutputFile::Fill(unsigned char value, std::int64_t count) {
    if (count <= 0)
        return;
    Drain();
    try {
        Allocate(FHandle.Get(), FPath, FPosition, count);
    } catch (const EWriteError&) {
        FFailed = true;
        throw;
    }
    std::memset(FBuffer, value, BufferSize);
    for (; count > 0; count -= static_cast<std::int64_t>(BufferSize))
        WriteOut(FBuffer, static_cast<std::size_t>(std::min<std::int64_t>(
                              count, static_cast<std::int64_t>(BufferSize))));
}

void TOutputFile::Seek(std::int64_t offset) {
    // With a writer this waits for nothing, so that the next section into the same file starts
    // while the writer still writes the last one's end.
    Flush();
    if (!FWriter) {
        if (FileCalls.Seek(FHandle.Get(), static_cast<off_t>(offset), SEEK_SET) < 0)
            throw WriteError(FPath, errno);
        FHandleAt = offset;
    }
    FPosition = offset;
    FDataSize = 0;
    // A new one: the writer may still check a piece of the last.
    FDataCrc = std::make_shared<TDataCrc>();
}

void TOutputFile::Close() {
    Drain();
    // EINTR on close leaves the descriptor closed, and the data written.
    if (FHandle.Close() != 0 && errno != EINTR)
        throw WriteError(FPath, errno);
}

// Makes sure that an output's descriptor is a regular file, not the input, and ours alone; gives
// which file it is.
TFileId TakeOutput(int handle, const std::string& path, TFileId input) {
    struct stat info {};
    if (fstat(handle, &info) != 0)
        throw CreateError(path, errno);
    if (!S_ISREG(info.st_mode))
        throw CreateError(path, S_ISDIR(info.st_mode) ? TWhy::Directory : TWhy::NotRegular);
    const TFileId identity{info.st_dev, info.st_ino, true};
    if (input.Valid && input == identity)
        throw CreateError(path, TWhy::InputFile);
    if (flock(handle, LOCK_EX | LOCK_NB) != 0)
        throw errno == EWOULDBLOCK ? CreateError(path, TWhy::InUse) : CreateError(path, errno);
    return identity;
}

TOutputFile OpenOutputFile(const std::string& name, std::int64_t size, TFileId input) {
    const std::string path = DiskName(name);
    bool created = false;
    int handle = FileCalls.Open(path.c_str(), O_WRONLY | OpenFlags, 0);
    if (handle < 0) {
        // No O_TRUNC here: a file that appeared meanwhile is emptied only once it is ours.
        handle = FileCalls.Open(path.c_str(), O_RDWR | O_CREAT | OpenFlags, 0666);
        if (handle < 0)
            throw CreateError(path, errno);
        created = true;
    }
    TOutputFile file(TDescriptor(handle), path);
    // The file owns the descriptor from here, so every refusal below closes it.
    file.FIdentity = TakeOutput(handle, path, input);
    file.FCreated = created;
    if (created) {
        if (FileCalls.Truncate(handle, 0) != 0)
            throw WriteError(path, errno);
        try {
            Allocate(handle, path, 0, size);
        } catch (const EWriteError&) {
            // What the file system found before it ran out goes back to it.
            FileCalls.Truncate(handle, 0);
            throw;
        }
    }
    return file;
}

TOutputFile ReopenOutputFile(const std::string& path, TFileId identity) {
    const int handle = FileCalls.Open(path.c_str(), O_WRONLY | OpenFlags, 0);
    if (handle < 0)
        throw CreateError(path, errno);
    TOutputFile file(TDescriptor(handle), path);
    file.FIdentity = TakeOutput(handle, path, {});
    if (!(file.FIdentity == identity))
        throw CreateError(path, TWhy::PlaceTaken);
    return file;
}

void TOutputFile::SaveRecord(const TRecordBook& record) {
    WriteRecord(FHandle.Get(), record);
}

void TOutputFile::Truncate(std::int64_t size) {
    Drain();
    // Truncating also gives back the blocks reserved past the new end.
    if (FileCalls.Truncate(FHandle.Get(), static_cast<off_t>(size)) != 0)
        throw WriteError(FPath, errno);
}

std::int64_t TOutputFile::Length() {
    Drain();
    struct stat info {};
    if (fstat(FHandle.Get(), &info) != 0)
        throw WriteError(FPath, errno);
    return info.st_size;
}
