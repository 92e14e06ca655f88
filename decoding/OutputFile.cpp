#include "decoding/OutputFile.h"

#include "decoding/Errors.h"
#include "decoding/FileCalls.h"
#include "decoding/YDecode.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <system_error>
#include <utility>

std::array<unsigned char, 512> Buffer;

namespace {

std::string Reason(int error) {
    return std::generic_category().message(error);
}

EFCreateError CreateError(const std::string& path, const std::string& reason) {
    return EFCreateError("Cannot create file " + path + ": " + reason);
}

EFCreateError CreateError(const std::string& path, int error) {
    if (error == ELOOP)
        return CreateError(path, "it is a symbolic link");
    return CreateError(path, Reason(error));
}

EWriteError WriteError(const std::string& path, int error) {
    return EWriteError("Cannot write file " + path + ": " + Reason(error));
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
        throw CreateError(name, "the name is empty");
    std::string result = name.substr(0, end);
    for (std::size_t i = start; i < end; ++i)
        if (result[i] == '\0')
            result[i] = '-';
    return result;
}

void PreFill(TOutputFile& file, std::int64_t size) {
    if (size <= 0)
        return;
    Buffer.fill(0xFF);
    for (std::int64_t block = size / 512; block > 0; --block)
        file.Write(Buffer.data(), Buffer.size());
    file.Write(Buffer.data(), static_cast<std::size_t>(size % 512));
}

} // namespace

TOutputFile::TOutputFile(TOutputFile&& other) noexcept
    : FHandle(std::exchange(other.FHandle, -1)), FPath(std::move(other.FPath)) {}

TOutputFile& TOutputFile::operator=(TOutputFile&& other) noexcept {
    if (this != &other) {
        if (FHandle >= 0)
            FileCalls.Close(FHandle);
        FHandle = std::exchange(other.FHandle, -1);
        FPath = std::move(other.FPath);
    }
    return *this;
}

TOutputFile::~TOutputFile() {
    if (FHandle >= 0)
        FileCalls.Close(FHandle);
}

void TOutputFile::Write(const void* data, std::size_t size) {
    auto* p = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t written = FileCalls.Write(FHandle, p, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw WriteError(FPath, errno);
        }
        if (written == 0)
            throw WriteError(FPath, EIO);
        p += written;
        size -= static_cast<std::size_t>(written);
    }
}

void TOutputFile::Seek(std::int64_t offset) {
    if (FileCalls.Seek(FHandle, static_cast<off_t>(offset), SEEK_SET) < 0)
        throw WriteError(FPath, errno);
}

void TOutputFile::Close() {
    // close() is never retried: the descriptor is gone whatever it returns.
    const int result = FileCalls.Close(std::exchange(FHandle, -1));
    if (result != 0 && errno != EINTR)
        throw WriteError(FPath, errno);
}

TOutputFile OpenOutputFile(const std::string& name, std::int64_t size, TFileId input) {
    const std::string path = DiskName(name);
    // O_NONBLOCK keeps a FIFO of that name from hanging the open; it is refused below.
    constexpr int Flags = O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    bool created = false;
    int handle = FileCalls.Open(path.c_str(), O_WRONLY | Flags, 0);
    if (handle < 0) {
        // No O_TRUNC here: a file that appeared meanwhile is emptied only once it is ours.
        handle = FileCalls.Open(path.c_str(), O_RDWR | O_CREAT | Flags, 0666);
        if (handle < 0)
            throw CreateError(path, errno);
        created = true;
    }
    TOutputFile file(handle, path);

    struct stat info {};
    if (fstat(handle, &info) != 0)
        throw CreateError(path, errno);
    if (!S_ISREG(info.st_mode))
        throw CreateError(path,
                          S_ISDIR(info.st_mode) ? "it is a directory" : "it is not a regular file");
    if (input.Valid && input == TFileId{info.st_dev, info.st_ino, true})
        throw CreateError(path, "it is the input file");
    if (flock(handle, LOCK_EX | LOCK_NB) != 0)
        throw CreateError(path,
                          errno == EWOULDBLOCK ? "it is in use by another program" : Reason(errno));

    if (created) {
        if (FileCalls.Truncate(handle, 0) != 0)
            throw WriteError(path, errno);
        PreFill(file, size);
    }
    return file;
}

void DecodeLine(std::string_view line, TOutputFile& file) {
    // Lines longer than Buffer are decoded and written a block at a time, in order.
    bool escape = false;
    const char* p = line.data();
    std::size_t left = line.size();
    do {
        const std::size_t take = left < Buffer.size() ? left : Buffer.size();
        std::size_t count = YDecode(p, take, Buffer.data(), escape);
        p += take;
        left -= take;
        // A dangling "=" produced nothing, so its byte always has room.
        if (left == 0 && escape)
            Buffer[count++] = DanglingEscapeByte;
        file.Write(Buffer.data(), count);
    } while (left > 0);
}
