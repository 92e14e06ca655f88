#include "decoding/DotStuffing.h"

#include "decoding/DataLines.h"
#include "decoding/Errors.h"
#include "decoding/RunFiles.h"
#include "decoding/fields/Fields.h"
#include "decoding/files/Descriptor.h"
#include "decoding/files/FileCalls.h"
#include "decoding/kernels/Crc32.h"
#include "decoding/kernels/Kernels.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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

// Writes form's bytes from its Before on, over what output, a file the run keeps books on or one
// it writes into, holds at begin; decodes the lines from stuffed on again where its tail was not
// kept.
void Rewrite(const TLineReader& lines, std::int64_t stuffed, const TOutputFile& output,
             std::int64_t begin, const TUnstuffed& form, TDots dots, TRunFile* file,
             const std::function<void()>& pulse) {
    TOutputFile rewrite = ReopenOutputFile(output.Path(), output.Identity());
    // A longer form's bytes past the first's end are written too, and must not be filled.
    if (file)
        rewrite.TrackWrites(&file->Facts.Written);
    rewrite.Seek(begin + form.Before);
    if (form.Kept) {
        for (std::size_t at = 0; at < form.Tail.size(); at += TOutputFile::MaxReserve) {
            const std::size_t take = std::min(form.Tail.size() - at, TOutputFile::MaxReserve);
            std::memcpy(rewrite.Reserve(take), form.Tail.data() + at, take);
            rewrite.Commit(take);
        }
    } else {
        TLineReader tail = lines.At(stuffed);
        WriteForm(tail, rewrite, dots, pulse);
    }
    rewrite.Close();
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

TDots FirstForm(const TRunFile* file, std::int64_t begin, const TFormHooks& run) {
    // The longer form runs past the shorter's end, over what another section or an earlier run
    // wrote there; the shorter never does. Where nothing lies there, the form as it stands, which
    // most posts prove, is written once.
    return !file || !file->Created || file->Data.End() > begin || run.WritingPast(begin)
               ? TDots::Undone
               : TDots::Kept;
}

bool HoldsSound(const TRunFile& file, const TSectionStart& start) {
    const std::int64_t begin = start.PartLine.Begin - 1;
    std::int64_t size = start.Size;
    if (start.Header.IsPart) {
        const TField<std::int64_t>& end = start.PartLine.End;
        if (!end.Value || *end.Value < start.PartLine.Begin)
            return false;
        size = *end.Value - begin;
    }
    return file.Sound.Covers(begin, EndOf(begin, size));
}

bool Unstuff(const TLineReader& lines, std::int64_t data, std::int64_t stuffed,
             const TOutputFile& output, TSectionFacts& facts, TRunFile* file,
             const TFormHooks& run) {
    // Only a trailer that the first form fails and that has both the size and the CRC-32 can prove
    // the other.
    if (!TrailerProvesData(facts) || CheckSection(facts).empty())
        return false;
    TLineReader again = lines.At(data);
    if (!(again.Identity() == lines.Identity()))
        return false;
    const TUnstuffed form = MeasureForm(again, stuffed, facts.DataSize, TDots::Undone, run.Pulse);
    TSectionFacts unstuffed = facts;
    unstuffed.DataSize = form.Size;
    unstuffed.DataCrc = form.Crc;
    if (!CheckSection(unstuffed).empty())
        return false;
    // Every line that lost its "." gave one byte less, so the first form wrote past this one's
    // end, where nothing lay (see FirstForm): those bytes count as never written, and the file no
    // longer runs past its data.
    const std::int64_t begin = facts.PartLine.Begin - 1;
    const std::int64_t end = begin + form.Size;
    Rewrite(lines, stuffed, output, begin, form, TDots::Undone, file, run.Pulse);
    TRanges written;
    for (const auto& [start, stop] : file->Facts.Extents)
        written.Add(start, stop);
    written.Add(begin, end);
    file->Facts.Written = written;
    if (begin + facts.DataSize > end)
        CutFile(output.Path(), output.Identity(), std::max(end, written.End()));
    facts = unstuffed;
    return true;
}

TRestuffed Restuff(const TLineReader& lines, std::int64_t data, std::int64_t stuffed,
                   const TOutputFile& output, std::int64_t size, TSectionFacts& facts,
                   TRunFile* file, const TFormHooks& run) {
    if (TrailerProvesData(facts) && CheckSection(facts).empty())
        return TRestuffed::Undone;
    TLineReader again = lines.At(data);
    if (!(again.Identity() == lines.Identity()))
        return TRestuffed::UndoneUnproven;
    const TUnstuffed form = MeasureForm(again, stuffed, facts.DataSize, TDots::Kept, run.Pulse);
    TSectionFacts kept = facts;
    kept.DataSize = form.Size;
    kept.DataCrc = form.Crc;
    // Unproven, the lines as they stand are what the section gives, unless the bytes they give
    // past the shorter form's end would replace another section's, or (in a file without books)
    // what the file held before.
    const std::int64_t begin = facts.PartLine.Begin - 1;
    const std::int64_t end = EndOf(begin, facts.DataSize);
    const bool over =
        file ? file->Data.Meets(end, EndOf(begin, form.Size)) || run.WritingPast(end) : end < size;
    if (!CheckSection(kept).empty() && over)
        return TRestuffed::UndoneUnproven;
    Rewrite(lines, stuffed, output, begin, form, TDots::Kept, file, run.Pulse);
    facts = kept;
    return TRestuffed::AsTheyStand;
}

TCopy SettleCopy(const TLineReader& lines, std::int64_t data,
                 const std::optional<std::int64_t>& stuffed, const TOutputFile& output,
                 TSectionFacts& facts, TRunFile& file, bool& unstuffed, const TFormHooks& run) {
    const auto proven = [](const TSectionFacts& form) {
        return TrailerProvesData(form) && CheckSection(form).empty();
    };
    TDots dots = TDots::Kept;
    if (!proven(facts) && stuffed) {
        TLineReader again = lines.At(data);
        if (!(again.Identity() == lines.Identity()))
            return TCopy::Kept;
        const TUnstuffed form =
            MeasureForm(again, *stuffed, facts.DataSize, TDots::Undone, run.Pulse);
        TSectionFacts undone = facts;
        undone.DataSize = form.Size;
        undone.DataCrc = form.Crc;
        if (proven(undone)) {
            facts = undone;
            dots = TDots::Undone;
        }
    }
    if (!proven(facts))
        return TCopy::Kept;
    unstuffed = dots == TDots::Undone;
    const std::int64_t begin = facts.PartLine.Begin - 1;
    if (file.Facts.Pieces.contains({begin, facts.DataSize, facts.DataCrc}))
        return TCopy::Same;
    TLineReader again = lines.At(data);
    if (!(again.Identity() == lines.Identity()))
        return TCopy::Kept;
    TOutputFile rewrite = ReopenOutputFile(output.Path(), output.Identity());
    rewrite.TrackWrites(&file.Facts.Written);
    rewrite.Seek(begin);
    WriteForm(again, rewrite, dots, run.Pulse);
    rewrite.Close();
    return TCopy::Written;
}
