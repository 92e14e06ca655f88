#include "decoding/DotStuffing.h"

#include "decoding/DataLines.h"
#include "decoding/Errors.h"
#include "decoding/fields/Fields.h"
#include "decoding/files/FileCalls.h"
#include "decoding/kernels/Crc32.h"
#include "decoding/kernels/Kernels.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace {

// Gives each data line from the reader's position on to take, with its input offset, and its
// first "." taken off where it begins with "..", as the run's data step reads them.
template <class F>
void ForEachUnstuffed(TLineReader& lines, const std::function<void()>& pulse, F take) {
    std::string_view line;
    for (;;) {
        const std::int64_t at = lines.Offset();
        if (!lines.Next(line) || IsHeader(line) || IsTrailer(line))
            return;
        if (line.starts_with(StuffedMark))
            line.remove_prefix(1);
        take(line, at);
        if (pulse)
            pulse();
    }
}

} // namespace

TUnstuffed MeasureUnstuffed(TLineReader& lines, std::int64_t first,
                            const std::function<void()>& pulse) {
    TUnstuffed form;
    std::vector<unsigned char> decoded;
    ForEachUnstuffed(lines, pulse, [&](std::string_view line, std::int64_t at) {
        if (at == first)
            form.Before = form.Size;
        decoded.resize(line.size() + 1 + YDecodeOverrun);
        bool escape = false;
        std::size_t count = Kernels().YDecode(line.data(), line.size(), decoded.data(), escape);
        if (escape)
            decoded[count++] = DanglingEscapeByte;
        form.Crc = Crc32(form.Crc, decoded.data(), count);
        form.Size += static_cast<std::int64_t>(count);
    });
    return form;
}

void WriteUnstuffed(TLineReader& lines, TOutputFile& output, const std::function<void()>& pulse) {
    ForEachUnstuffed(lines, pulse,
                     [&](std::string_view line, std::int64_t) { DecodeLine(line, output); });
}

void CutFile(const std::string& path, TFileId identity, std::int64_t length) {
    const int handle =
        FileCalls.Open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0);
    if (handle < 0)
        throw EWriteError("Cannot write file " + path + ": " +
                          std::generic_category().message(errno));
    struct stat info {};
    std::string problem;
    if (fstat(handle, &info) != 0)
        problem = std::generic_category().message(errno);
    else if (!(TFileId{info.st_dev, info.st_ino, true} == identity))
        problem = "another file has taken its place";
    else if (FileCalls.Truncate(handle, static_cast<off_t>(length)) != 0)
        problem = std::generic_category().message(errno);
    FileCalls.Close(handle);
    if (!problem.empty())
        throw EWriteError("Cannot write file " + path + ": " + problem);
}
