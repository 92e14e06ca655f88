#include "decoding/DecodeFile.h"

#include "decoding/Checks.h"
#include "decoding/DataLines.h"
#include "decoding/Errors.h"
#include "decoding/fields/Fields.h"
#include "decoding/fields/StrToInt.h"
#include "decoding/files/LineReader.h"
#include "decoding/files/OutputFile.h"
#include "decoding/kernels/Crc32.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <map>
#include <set>
#include <stdexcept>
#include <string_view>

namespace {

std::string OutputDirectory(const std::string& path) {
    return path.substr(0, path.rfind('/') + 1);
}

std::string FileName(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// Calls the caller's pulse when its interval has passed since the last one.
class TPulse {
  public:
    explicit TPulse(const std::function<void()>& pulse) : FPulse(pulse) {}
    void operator()() {
        if (!FPulse)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (now < FNext)
            return;
        FPulse();
        Restart();
    }
    // Events were just handled anyway.
    void Restart() { FNext = std::chrono::steady_clock::now() + std::chrono::milliseconds(50); }

  private:
    const std::function<void()>& FPulse;
    std::chrono::steady_clock::time_point FNext{};
};

// One section's bytes in its output file, with their checksum.
struct TPiece {
    std::int64_t Offset, Size;
    std::uint32_t Crc;
    auto operator<=>(const TPiece&) const = default;
};

// An output file that the run created: what its sections wrote, and what they said of the whole.
struct TRunFile {
    std::string Path;
    TFileId Identity;
    std::int64_t Size = 0;
    TRanges Written;
    std::vector<TPiece> Pieces;
    std::optional<std::uint32_t> FileCrc; // a part trailer's crc32=
    std::optional<std::int64_t> Total;    // a part header's total=
    std::set<std::int64_t> Parts;
    // A section of it failed its own check: the whole file's CRC would only say so again.
    bool Damaged = false;
};

// The CRC of the whole file from its pieces, when they lie one after the other from 0 to size with
// nothing left out or written twice; pieces that are the same piece decoded again count once.
std::optional<std::uint32_t> WholeCrc(std::vector<TPiece> pieces, std::int64_t size) {
    std::sort(pieces.begin(), pieces.end());
    pieces.erase(std::unique(pieces.begin(), pieces.end()), pieces.end());
    std::uint32_t crc = 0;
    std::int64_t at = 0;
    for (const TPiece& piece : pieces) {
        if (piece.Size == 0)
            continue;
        if (piece.Offset != at)
            return std::nullopt;
        crc = Crc32Combine(crc, piece.Crc, static_cast<std::uint64_t>(piece.Size));
        at += piece.Size;
    }
    if (at != size)
        return std::nullopt;
    return crc;
}

// What is wrong with a file that the run created, now that the run has written all it will.
std::vector<std::string> CheckRunFile(const TRunFile& file) {
    std::vector<std::string> problems;
    const auto gaps = file.Written.Gaps(file.Size);
    if (!gaps.empty()) {
        std::vector<std::int64_t> missing;
        std::int64_t missingCount = 0;
        if (file.Total && *file.Total > 0) {
            missingCount = *file.Total;
            for (const std::int64_t part : file.Parts)
                if (part >= 1 && part <= *file.Total)
                    --missingCount;
            for (std::int64_t part = 1; part <= *file.Total && missing.size() < ListedItems &&
                                        static_cast<std::int64_t>(missing.size()) < missingCount;
                 ++part)
                if (!file.Parts.contains(part))
                    missing.push_back(part);
        }
        problems.push_back(
            MissingText(gaps, file.Size, missing, missingCount, file.Total.value_or(0)));
    } else if (file.FileCrc && !file.Damaged) {
        if (const auto crc = WholeCrc(file.Pieces, file.Size); crc && *crc != *file.FileCrc)
            problems.push_back(CrcMismatchText("CRC-32 of the whole file", *crc, *file.FileCrc));
    }
    return problems;
}

} // namespace

std::string DescribeCheck(const TCheck& check) {
    std::string text = check.Name;
    if (check.Part != 0)
        text += ", part " + std::to_string(check.Part);
    text += ": ";
    if (check.Problems.empty())
        return text + "ok";
    for (std::size_t i = 0; i < check.Problems.size(); ++i)
        text += (i > 0 ? "; " : "") + check.Problems[i];
    return text;
}

struct TDecodeRun::TState {
    TDecodeReports Reports;
    TPulse Pulse{Reports.Pulse};
    // The files this run created, in the order it created them, and by which file they are.
    std::vector<std::unique_ptr<TRunFile>> Files;
    std::map<std::pair<dev_t, ino_t>, TRunFile*> FilesById;
    bool Ended = false;

    void Scan(const std::string& path);
    TRunFile* FileOf(const TOutputFile& output, std::int64_t size);
    // Writes 0xFF wherever no section wrote in the files the run created, going on past a file
    // that cannot be completed: gives the first such error, and adds each such file to failed.
    std::exception_ptr Complete(std::set<const TRunFile*>* failed = nullptr);
};

TDecodeRun::TDecodeRun(TDecodeReports reports) : F(std::make_unique<TState>()) {
    F->Reports = std::move(reports);
}

TDecodeRun::~TDecodeRun() {
    try {
        if (!F->Ended)
            F->Complete();
    } catch (...) {
    }
}

void TDecodeRun::Decode(const std::string& path) {
    if (F->Ended)
        throw std::logic_error("the decode run has ended");
    try {
        F->Scan(path);
    } catch (...) {
        // Held apart: completing the files may raise and handle errors of its own meanwhile.
        const std::exception_ptr error = std::current_exception();
        F->Ended = true;
        F->Complete();
        std::rethrow_exception(error);
    }
}

void TDecodeRun::Finish() {
    if (F->Ended)
        throw std::logic_error("the decode run has ended");
    F->Ended = true;
    std::set<const TRunFile*> failed;
    const std::exception_ptr error = F->Complete(&failed);
    // A file that could not be completed has its error; what was found for the others still counts.
    if (F->Reports.Checked)
        for (const auto& file : F->Files) {
            if (failed.contains(file.get()))
                continue;
            TCheck check{FileName(file->Path), 0, true, CheckRunFile(*file)};
            if (!check.Problems.empty())
                F->Reports.Checked(check);
        }
    if (error)
        std::rethrow_exception(error);
}

void DecodeFile(const std::string& path, const TDecodeReports& reports) {
    TDecodeRun run(reports);
    run.Decode(path);
    run.Finish();
}

TRunFile* TDecodeRun::TState::FileOf(const TOutputFile& output, std::int64_t size) {
    if (output.Created()) {
        Files.push_back(std::make_unique<TRunFile>());
        TRunFile& file = *Files.back();
        file.Path = output.Path();
        file.Identity = output.Identity();
        file.Size = size;
        FilesById[{file.Identity.Device, file.Identity.Inode}] = &file;
        return &file;
    }
    const auto known = FilesById.find({output.Identity().Device, output.Identity().Inode});
    // A file there before the run has other parts that are not this run's to check.
    return known != FilesById.end() ? known->second : nullptr;
}

std::exception_ptr TDecodeRun::TState::Complete(std::set<const TRunFile*>* failed) {
    // A fill goes in pieces, so that the caller's window stays alive through a large one.
    constexpr std::int64_t Piece = 8 << 20;
    std::exception_ptr first;
    for (const auto& file : Files) {
        const auto gaps = file->Written.Gaps(file->Size);
        if (gaps.empty())
            continue;
        try {
            TOutputFile output = ReopenOutputFile(file->Path, file->Identity);
            for (const auto& [start, end] : gaps) {
                output.Seek(start);
                for (std::int64_t at = start; at < end; at += Piece) {
                    output.Fill(0xFF, std::min(Piece, end - at));
                    Pulse();
                }
            }
            output.Close();
        } catch (const EDecodeError&) {
            if (!first)
                first = std::current_exception();
            if (failed)
                failed->insert(file.get());
        }
    }
    return first;
}

void TDecodeRun::TState::Scan(const std::string& path) {
    TLineReader lines(path);
    const std::string directory = OutputDirectory(path);
    std::string_view line;
    bool more = lines.Next(line);
    while (more) {
        if (!IsHeader(line)) {
            more = lines.Next(line);
            Pulse();
            continue;
        }
        const TSectionHeader header = ReadHeader(line);
        if (Reports.ShowName) {
            Reports.ShowName(header.Name);
            Pulse.Restart();
        }
        const std::int64_t size = StrToInt(header.SizeText);
        TSectionFacts facts;
        facts.IsPart = header.IsPart;
        if (header.IsPart) {
            if (!lines.Next(line))
                throw EListError("List index out of bounds (" + std::to_string(lines.Count()) +
                                 ")");
            facts.Begin = ReadBegin(line);
            // Any readable end= is far shorter than this; longer ones are shown cut anyway.
            if (const auto end = CheckField(line, EndKey))
                facts.EndText = std::string(end->substr(0, 100));
        }

        TOutputFile output = OpenOutputFile(directory + header.Name, size, lines.Identity());
        TRunFile* file = FileOf(output, size);
        if (file)
            output.TrackWrites(&file->Written);
        output.Seek(facts.Begin - 1);
        // A section ends at its trailer, or where the next header shows that its trailer was lost.
        for (;;) {
            DecodeDataLines(lines, output);
            Pulse();
            more = lines.Next(line);
            if (!more || IsHeader(line) || IsTrailer(line))
                break;
            DecodeLine(line, output);
        }
        output.Close();
        if (Reports.ClearName)
            Reports.ClearName();

        if (more && !IsHeader(line))
            facts.Trailer = line;
        facts.DataSize = output.DataSize();
        facts.DataCrc = output.DataCrc();
        const std::optional<std::int64_t> part =
            header.PartText ? TryStrToInt(*header.PartText) : std::nullopt;
        if (file && header.IsPart) {
            file->Pieces.push_back({facts.Begin - 1, facts.DataSize, facts.DataCrc});
            if (facts.Trailer && !file->FileCrc)
                if (const auto crc = CheckField(*facts.Trailer, FileCrcKey))
                    file->FileCrc = ReadChecksum(*crc);
            if (header.TotalText && !file->Total)
                file->Total = TryStrToInt(*header.TotalText);
            if (part)
                file->Parts.insert(*part);
        }
        TCheck check{FileName(output.Path()), part.value_or(0), false, CheckSection(facts)};
        if (file && !check.Problems.empty())
            file->Damaged = true;
        if (Reports.Checked)
            Reports.Checked(check);

        if (facts.Trailer)
            more = lines.Next(line);
    }
}
