/*
 * Turns the system calls of the repair, made through FileCalls, into operations on whole ranges,
 * with a failure thrown as an ERepairError that carries errno and the path. ReadAt and WriteAt
 * seek and then loop, so callers give absolute offsets, but the descriptor's position is shared
 * state: threads working at once need a descriptor each. For a replaced file to outlive a power
 * cut, SyncFile comes before the rename and SyncFolder after it; SyncFolder returns its errno
 * instead of throwing.
 */
#include "decoding/repair/RepairFiles.h"
#include "decoding/fields/Names.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// Must directly follow the failed call, before another call can change errno.
[[noreturn]] void Fail(TFact what, const std::string& path) {
    throw ERepairError(TFinding{.Kind = what, .Name = path, .Error = errno});
}

[[noreturn]] void RenameFailed(const std::string& from, const std::string& to) {
    throw ERepairError(
        TFinding{.Kind = TFact::RepairRenameFailed, .Name = from, .Other = to, .Error = errno});
}

void SeekTo(int fd, const std::string& path, std::uint64_t offset) {
    if (FileCalls.Seek(fd, static_cast<off_t>(offset), SEEK_SET) < 0)
        Fail(TFact::RepairPositionFailed, path);
}

} // namespace

TDescriptor OpenForReading(const std::string& path) {
    TDescriptor file(FileCalls.Open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW, 0));
    if (!file.IsOpen())
        Fail(TFact::RepairOpenFailed, path);
    return file;
}

std::optional<TDescriptor> OpenIfReadable(const std::string& path) {
    TDescriptor file(FileCalls.Open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW, 0));
    // Just a refused permission gives nothing; a file that has vanished, or a link at the end of
    // the path, still throws.
    if (!file.IsOpen() && (errno == EACCES || errno == EPERM))
        return std::nullopt;
    if (!file.IsOpen())
        Fail(TFact::RepairOpenFailed, path);
    return file;
}

std::uint64_t SizeOf(int fd, const std::string& path) {
    // This leaves the position at the end of the file, which does no harm to ReadAt and WriteAt,
    // as they seek first.
    const off_t end = FileCalls.Seek(fd, 0, SEEK_END);
    if (end < 0)
        Fail(TFact::RepairPositionFailed, path);
    return static_cast<std::uint64_t>(end);
}

std::size_t ReadAt(int fd, const std::string& path, std::uint64_t offset, void* data,
                   std::size_t size) {
    SeekTo(fd, path, offset);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = FileCalls.Read(fd, static_cast<char*>(data) + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            Fail(TFact::RepairReadFailed, path);
        // The end of the file is no error here: the caller learns of it by comparing the count
        // with what it asked for.
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

void WriteAt(int fd, const std::string& path, std::uint64_t offset, const void* data,
             std::size_t size) {
    SeekTo(fd, path, offset);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = FileCalls.Write(fd, static_cast<const char*>(data) + done, size - done);
        if (put < 0 && errno == EINTR)
            continue;
        // A write that takes nothing counts as a failure too, since repeating it could loop
        // forever.
        if (put <= 0)
            Fail(TFact::RepairWriteFailed, path);
        done += static_cast<std::size_t>(put);
    }
}

std::string PathIn(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.ends_with('/') ? folder + name : folder + "/" + name;
}

TMd5Hash Md5OfFile(int fd, const std::string& path, std::uint64_t length,
                   const std::function<void(std::uint64_t)>& read) {
    TMd5 md5;
    std::vector<char> buffer(1 << 20);
    // A length of 2.5 MiB is read as 1, 1 and 0.5 MiB. A shorter file ends the loop early and
    // gives the hash of what is there, so a caller that cares must check the size itself.
    for (std::uint64_t done = 0; done < length;) {
        const std::size_t got =
            ReadAt(fd, path, done, buffer.data(),
                   static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), length - done)));
        if (got == 0)
            break;
        md5.Update(buffer.data(), got);
        done += got;
        if (read)
            read(got);
    }
    return md5.Finish();
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
    // The kernel tests and renames in one step, so a file created at the target in the meantime is
    // not overwritten.
    if (FileCalls.Rename(from.c_str(), to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    RenameFailed(from, to);
}

void RenameOver(const std::string& from, const std::string& to) {
    if (FileCalls.Rename(from.c_str(), to.c_str(), 0) != 0)
        RenameFailed(from, to);
}

void SyncFile(int fd, const std::string& path) {
    if (FileCalls.Sync(fd) != 0)
        Fail(TFact::RepairWriteFailed, path);
}

int SyncFolder(const std::string& folder) {
    const TDescriptor handle(FileCalls.Open(folder.empty() ? "." : folder.c_str(),
                                            O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    if (!handle.IsOpen())
        return errno;
    // A file system that cannot sync a folder (EINVAL) keeps no promise to wait for.
    if (FileCalls.Sync(handle.Get()) == 0 || errno == EINVAL)
        return 0;
    return errno;
}
