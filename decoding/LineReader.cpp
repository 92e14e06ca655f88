/*
 * Loads a whole input file into memory when the reader is built, then hands out its lines as views
 * into that text. The descriptor and its lock last only as long as the constructor, so Next works
 * on the loaded copy alone and needs no further reads.
 */
#include "decoding/LineReader.h"

#include "decoding/Errors.h"
#include "decoding/FileCalls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace {

// Closes the input however its reading ends.
struct TInputHandle {
    // Negative when the open failed; there is then nothing to close.
    int Handle;
    ~TInputHandle() {
        if (Handle >= 0)
            FileCalls.Close(Handle);
    }
};

} // namespace

TLineReader::TLineReader(const std::string& path) {
    const EFOpenError openError("Cannot open file " + path);
    // O_NONBLOCK keeps the open from waiting for a writer when path is a FIFO, which the S_ISREG
    // test then turns down.
    TInputHandle input{FileCalls.Open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0)};
    if (input.Handle < 0)
        throw openError;
    struct stat info {};
    if (fstat(input.Handle, &info) != 0 || !S_ISREG(info.st_mode))
        throw openError;
    // Others may read the input meanwhile, but not hold it for writing.
    if (flock(input.Handle, LOCK_SH | LOCK_NB) != 0)
        throw openError;
    FIdentity = {info.st_dev, info.st_ino, true};

    auto readSome = [&](char* data, std::size_t size) {
        for (;;) {
            const ssize_t got = FileCalls.Read(input.Handle, data, size);
            if (got >= 0)
                return static_cast<std::size_t>(got);
            if (errno != EINTR)
                throw EFOpenError("Cannot read file " + path + ": " +
                                  std::generic_category().message(errno));
        }
    };
    // The size from fstat is only a first guess: a file that ends sooner leaves the loop with
    // filled below it, and the last resize cuts the unread rest off.
    FText.resize(static_cast<std::size_t>(info.st_size));
    std::size_t filled = 0;
    for (;;) {
        if (filled < FText.size()) {
            const std::size_t got = readSome(FText.data() + filled, FText.size() - filled);
            if (got == 0)
                break;
            filled += got;
            continue;
        }
        // The whole expected size is in; the file may still have grown while it was read.
        char more[65536];
        const std::size_t got = readSome(more, sizeof more);
        if (got == 0)
            break;
        // Text and filled grow alike, so the next round probes again until a read gives 0.
        FText.append(more, got);
        filled += got;
    }
    FText.resize(filled);
}

const char* FindLineBreak(const char* text, const char* end) {
    while (text < end && *text != '\r' && *text != '\n')
        ++text;
    return text;
}

bool TLineReader::Next(std::string_view& line) {
    const std::size_t size = FText.size();
    if (FPosition >= size)
        return false;
    const char* text = FText.data();
    std::size_t end = static_cast<std::size_t>(FindLineBreak(text + FPosition, text + size) - text);
    line = std::string_view(text + FPosition, end - FPosition);
    // CR LF counts as one break: in "a\r\nb" end moves from 1 to 2 and the next line starts at 3.
    // LF CR is not joined, so it yields an empty line between.
    if (end < size && text[end] == '\r' && end + 1 < size && text[end + 1] == '\n')
        ++end;
    // After a last line without a break this is one past the size, which is why the check above
    // uses >=.
    FPosition = end + 1;
    ++FCount;
    return true;
}
