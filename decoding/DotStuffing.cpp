#include "decoding/DotStuffing.h"

#include "decoding/DataLines.h"
#include "decoding/Errors.h"
#include "decoding/fields/Fields.h"
#include "decoding/files/Descriptor.h"
#include "decoding/files/FileCalls.h"
#include "decoding/kernels/Crc32.h"
#include "decoding/kernels/Kernels.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

// Reads the data lines from the reader's position on as the run's data step does: fast takes the
// lines the kernels take, and each line it leaves goes to take with its input offset, its first
// "." taken off where it begins with ".." and dots says so, up to the section's trailer, the next
// header or the input's end.
template <class TFast, class TTake>
void ReadForm(TLineReader& lines, TDots dots, const std::function<void()>& pulse, TFast fast,
              TTake take) {
    std::string_view line;
    for (;;) {
        fast();
        pulse();
        const std::int64_t at = lines.Offset();
        if (!lines.Next(line) || IsHeader(line) || IsTrailer(line))
            return;
        if (dots == TDots::Undone && line.starts_with(StuffedMark))
            line.remove_prefix(1);
        take(line, at);
    }
}

} // namespace

TUnstuffed MeasureForm(TLineReader& lines, std::int64_t first, std::int64_t most, TDots dots,
                       const std::function<void()>& pulse) {
    TUnstuffed form;
    form.Kept = most <= MaxKeptSection;
    if (form.Kept)
        form.Tail.reserve(static_cast<std::size_t>(most));
    std::vector<unsigned char> decoded(TOutputFile::MaxReserve);
    bool inTail = false;
    const auto add = [&](std::size_t count) {
        form.Crc = Crc32(form.Crc, decoded.data(), count);
        form.Size += static_cast<std::int64_t>(count);
        if (inTail && form.Kept)
            form.Tail.insert(form.Tail.end(), decoded.begin(),
                             decoded.begin() + static_cast<std::ptrdiff_t>(count));
    };
    // The kernels leave every line that begins with "..", the first at first among them, to take.
    const auto fast = [&] {
        for (;;) {
            const std::string_view pending = lines.Pending();
            const TLinesDecoded done = Kernels().YDecodeLines(pending.data(), pending.size(),
                                                              decoded.data(), decoded.size());
            add(done.Written);
            lines.Skip(done.Consumed, done.Lines);
            if (done.Lines == 0)
                return;
        }
    };
    const auto take = [&](std::string_view line, std::int64_t at) {
        if (at == first) {
            form.Before = form.Size;
            inTail = true;
        }
        // A long line goes in pieces, as DecodeLine takes it.
        bool escape = false;
        do {
            const std::size_t piece = std::min(line.size(), DecodeLinePiece);
            std::size_t count = Kernels().YDecode(line.data(), piece, decoded.data(), escape);
            line.remove_prefix(piece);
            if (line.empty() && escape)
                decoded[count++] = DanglingEscapeByte;
            add(count);
        } while (!line.empty());
    };
    ReadForm(lines, dots, pulse, fast, take);
    return form;
}

void WriteForm(TLineReader& lines, TOutputFile& output, TDots dots,
               const std::function<void()>& pulse) {
    ReadForm(
        lines, dots, pulse, [&] { DecodeDataLines(lines, output); },
        [&](std::string_view line, std::int64_t) { DecodeLine(line, output); });
}

void CutFile(const std::string& path, TFileId identity, std::int64_t length) {
    const TDescriptor handle(
        FileCalls.Open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0));
    struct stat info {};
    TFinding failed{.Kind = TFact::WriteFailed, .Name = path};
    if (!handle.IsOpen() || fstat(handle.Get(), &info) != 0)
        failed.Error = errno;
    else if (!(TFileId{info.st_dev, info.st_ino, true} == identity))
        failed.Why = TWhy::PlaceTaken;
    else if (FileCalls.Truncate(handle.Get(), static_cast<off_t>(length)) != 0)
        failed.Error = errno;
    if (failed.Error != 0 || failed.Why != TWhy::System)
        throw EWriteError(std::move(failed));
}
