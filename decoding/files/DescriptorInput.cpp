#include "decoding/files/DescriptorInput.h"

#include "decoding/Errors.h"
#include "decoding/files/FileCalls.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

namespace {

// The folder a copy goes to, as mktemp(1) picks it.
std::string TemporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
}

// An unlinked file in folder, open for reading and writing: O_TMPFILE where the file system has
// it, else a named file removed at once.
int CreateCopy(const std::string& folder) {
    const int handle = FileCalls.Open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (handle >= 0 || (errno != EOPNOTSUPP && errno != EISDIR))
        return handle;
    std::string path = folder + "/quarlin-XXXXXX";
    const int named = mkostemp(path.data(), O_CLOEXEC);
    if (named >= 0)
        unlink(path.c_str());
    return named;
}

} // namespace

TDescriptorInput::TDescriptorInput(int fd, const std::string& name) {
    auto readError = [&name](int error) {
        return EFOpenError(TFinding{.Kind = TFact::ReadFailed, .Name = name, .Error = error});
    };
    struct stat info {};
    if (fstat(fd, &info) != 0)
        throw readError(errno);
    if (S_ISDIR(info.st_mode))
        throw EFOpenError(
            TFinding{.Kind = TFact::ReadFailed, .Name = name, .Why = TWhy::Directory});
    if (S_ISREG(info.st_mode)) {
        // What was read of it before is not the program's, as cat has it.
        const off_t at = FileCalls.Seek(fd, 0, SEEK_CUR);
        FStart = at > 0 ? at : 0;
        FPath = "/proc/self/fd/" + std::to_string(fd);
        return;
    }
    const std::string folder = TemporaryFolder();
    auto copyError = [&name, &folder](int error) {
        return EFOpenError(
            TFinding{.Kind = TFact::CopyFailed, .Name = name, .Other = folder, .Error = error});
    };
    FCopy = TDescriptor(CreateCopy(folder));
    if (!FCopy.IsOpen())
        throw copyError(errno);
    const auto block = std::make_unique_for_overwrite<char[]>(BlockSize);
    for (;;) {
        const ssize_t got = FileCalls.Read(fd, block.get(), BlockSize);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // A descriptor left non-blocking by whoever gave it: wait for its data.
            if (errno == EAGAIN) {
                pollfd ready{fd, POLLIN, 0};
                poll(&ready, 1, -1);
                continue;
            }
            throw readError(errno);
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = FileCalls.Write(FCopy.Get(), block.get() + done,
                                                static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                throw copyError(put < 0 ? errno : EIO);
            done += put;
        }
    }
    FPath = "/proc/self/fd/" + std::to_string(FCopy.Get());
}
