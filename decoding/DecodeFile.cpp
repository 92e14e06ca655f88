#include "decoding/DecodeFile.h"

#include "decoding/Checks.h"
#include "decoding/DataLines.h"
#include "decoding/DotStuffing.h"
#include "decoding/Errors.h"
#include "decoding/HeldPart.h"
#include "decoding/RunFiles.h"
#include "decoding/RunRecovery.h"
#include "decoding/RunUnpack.h"
#include "decoding/Sections.h"
#include "decoding/fields/Fields.h"
#include "decoding/fields/Names.h"
#include "decoding/files/DescriptorInput.h"
#include "decoding/files/LineReader.h"
#include "decoding/files/OutputFile.h"
#include "decoding/files/OutputWriter.h"
#include "decoding/files/SectionOutput.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace {

std::string OutputDirectory(const std::string& path) {
    return path.substr(0, path.rfind('/') + 1);
}

std::string FileName(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// A folder as the run puts a file's name after it; "" stays the current one.
std::string AsDirectory(const std::string& folder) {
    return folder.empty() || folder.ends_with('/') ? folder : folder + "/";
}

// A directory as the user reads it: without the "/" it ends in, "." for the current one.
std::string AsFolder(const std::string& directory) {
    if (directory.empty())
        return ".";
    return directory.size() > 1 ? directory.substr(0, directory.size() - 1) : directory;
}

// Calls the caller's pulse when its interval has passed since the last one, telling it first how
// far the input being read has been read.
class TPulse {
  public:
    explicit TPulse(const TDecodeReports& reports) : FReports(reports) {}
    void operator()() {
        if (!FReports.Pulse && !FReports.Progress)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (now < FNext)
            return;
        if (FLines)
            Progress(FLines->Offset());
        if (FReports.Pulse)
            FReports.Pulse();
        Restart();
    }
    // Events were just handled anyway.
    void Restart() { FNext = std::chrono::steady_clock::now() + std::chrono::milliseconds(50); }
    // The input being read, of size bytes, until Reading(nullptr, 0).
    void Reading(const TLineReader* lines, std::int64_t size) {
        FLines = lines;
        FSize = size;
    }
    void Progress(std::int64_t read) const {
        if (FReports.Progress)
            FReports.Progress(std::min(read, FSize), FSize);
    }

  private:
    const TDecodeReports& FReports;
    const TLineReader* FLines = nullptr;
    std::int64_t FSize = 0;
    std::chrono::steady_clock::time_point FNext{};
};

std::int64_t SizeOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_size : 0;
}

} // namespace

struct TDecodeRun::TState {
    TDecodeReports Reports;
    TPulse Pulse{Reports};
    // The files the run keeps books on, and the folders it wrote into and read from.
    TRunFiles Files;
    bool Ended = false;
    // The caller asked the run to stop after the section being written.
    bool Stopping = false;
    // Whether a section's dot-stuffing has been undone and said so, which the run says once.
    bool NotedUnstuffing = false;
    // The input's name and size, for a section whose name cannot be a file's and for the room a
    // single section can need at most.
    std::string InputName;
    std::int64_t InputSize = 0;
    // The name a section whose name cannot be a file's takes, as the input's file name gives it.
    std::string InputFile;
    // Where the run's files go instead of each input's folder, as a directory ending in "/";
    // empty for the input's own.
    std::string OutputFolder;
    // The notes already given, each once for its file.
    std::set<std::string> Noted;
    TRunRecovery Recovery;
    // What the last recovery check or repair found, for the archive sets.
    std::optional<TRecoveryReport> Recovered;
    // The thread that writes each section's file while the next bytes are decoded, made with the
    // first section.
    std::unique_ptr<TOutputWriter> Writer;
    // The last part's file, one the run keeps books on, left open while the writer finishes it,
    // and the books of its parts the writer is still writing; after the writer, which it uses.
    THeldPart Held{[this](const TSectionStart& start, const TSectionFacts& facts,
                          TOutputFile& output, const std::string& input) {
        TRunFile* file = Files.KnownFile(output);
        Account(start, facts, output.Path(), file, false, input);
        file->Keep(start, facts, &output);
    }};
    // What the undoing of dot-stuffing needs of the run.
    const TFormHooks Forms{[this] { Pulse(); },
                           [this](std::int64_t offset) { return Held.Meets(offset); }};

    // Checks or repairs the recovery sets once the run has ended, with what it knows of its files.
    using TRecoveryStep = TRecoveryReport (TRunRecovery::*)(TRunOutputs&, const TRecoveryProgress&);
    TRecoveryReport Recover(TRecoveryStep step, const TRecoveryProgress& progress);

    // Decodes one input; with another to follow, its last part's file may stay held for it.
    void Scan(TLineReader& lines, const std::string& directory, bool another);
    // One section, from its header line: returns whether line holds the line after it, false at
    // the input's end.
    bool DecodeSection(TLineReader& lines, std::string_view& line, const std::string& directory);
    // The section's data, up to its trailer or, where that was lost, to the next header or the
    // input's end: leaves the line that ended it in line, and returns false at the input's end.
    // Sets stuffed to where the first data line that begins with ".." starts in the input; such a
    // line loses that "." when dots says so.
    bool DecodeData(TLineReader& lines, TOutputFile& output, std::string_view& line,
                    std::optional<std::int64_t>& stuffed, TDots dots);
    // The run's books and checks, once the section from input is written to the file at path, or
    // settled as copy says.
    void Account(const TSectionStart& start, const TSectionFacts& facts, const std::string& path,
                 TRunFile* file, bool unstuffed, const std::string& input,
                 TCopy copy = TCopy::Written, std::vector<TFinding> notes = {});
    // The held file, when the section starting goes there; else lets go of it.
    std::optional<TOutputFile> TakeHeld(const TSectionStart& start, const TLineReader& lines,
                                        const std::string& directory);
    // Tells the user, once, what the file chosen for a section's name says of it.
    void Note(const TOutputFile& output);
    // The section's output: the file chosen for it, with what the user should know of its name.
    TOutputFile OpenOutput(const TSectionStart& start, const TLineReader& lines,
                           const std::string& directory);
    // The section's file in the run's output folder, or else in directory, the input's; a folder
    // that refuses it is the caller's to replace.
    TOutputFile OpenIn(const std::string& directory, const std::string& name,
                       const TOutputRequest& request);
};

TDecodeRun::TDecodeRun(TDecodeReports reports) : F(std::make_unique<TState>()) {
    F->Reports = std::move(reports);
}

TDecodeRun::~TDecodeRun() {
    if (F->Ended)
        return;
    try {
        F->Held.Release();
    } catch (...) {
    }
    try {
        F->Files.Complete([this] { F->Pulse(); });
    } catch (...) {
    }
}

void TDecodeRun::Decode(const std::string& path, bool another) {
    Guarded([&] {
        F->Held.ReleaseBeforeReading(path);
        TLineReader lines(path);
        F->InputFile = FileName(path);
        const std::string directory = OutputDirectory(path);
        F->Files.AddInputFolder(directory);
        F->Scan(lines, directory, another);
    });
}

void TDecodeRun::DecodeDescriptor(int fd) {
    Guarded([&] {
        const std::string name = DescriptorName(fd);
        // Before reading: what a pipe gave could not be read again by a new run, should the held
        // part's error end this one.
        F->Held.Release();
        const TDescriptorInput input(fd, name);
        TLineReader lines(input.Path(), input.Start());
        lines.SetName(name);
        F->InputFile = fd == 0 ? "stdin" : "fd" + std::to_string(fd);
        F->Scan(lines, "", false);
    });
}

std::string DescriptorName(int fd) {
    return fd == 0 ? "standard input" : "descriptor " + std::to_string(fd);
}

void TDecodeRun::SetOutputFolder(const std::string& folder) {
    F->OutputFolder = AsDirectory(folder);
}

void TDecodeRun::Guarded(const std::function<void()>& decode) {
    if (F->Ended)
        throw std::logic_error("the decode run has ended");
    // A stopped run reads no other input.
    if (F->Stopping)
        return;
    F->Held.BeginInput();
    EndingOnError(decode);
}

void TDecodeRun::EndingOnError(const std::function<void()>& work) {
    try {
        work();
    } catch (...) {
        // Held apart: completing the files may raise and handle errors of its own meanwhile.
        std::exception_ptr error = std::current_exception();
        // The part still held keeps its books, unless its own error came first.
        try {
            F->Held.Release();
        } catch (...) {
            error = std::current_exception();
        }
        F->Ended = true;
        F->Files.Complete([this] { F->Pulse(); });
        std::rethrow_exception(error);
    }
}

void TDecodeRun::Finish() {
    if (F->Ended)
        throw std::logic_error("the decode run has ended");
    // The last input's last part ends as any input's error would: the files completed, no more.
    EndingOnError([this] { F->Held.Release(); });
    F->Ended = true;
    std::set<const TRunFile*> failed;
    const std::exception_ptr error = F->Files.Complete([this] { F->Pulse(); }, &failed);
    // A file that could not be completed has its error; what was found for the others still counts.
    if (F->Reports.Checked)
        for (const auto& file : F->Files.All()) {
            if (failed.contains(file.get()))
                continue;
            TCheck check{FileName(file->Path), 0, true, CheckFile(file->Facts), {}};
            check.FileSize = file->Facts.Size;
            if (!check.Problems.empty())
                F->Reports.Checked(check);
        }
    if (error)
        std::rethrow_exception(error);
}

void TDecodeRun::Stop() {
    F->Stopping = true;
}

bool TDecodeRun::Stopped() const {
    return F->Stopping;
}

bool TDecodeRun::FailedBeforeInput() const {
    return F->Held.FailedBeforeInput();
}

TRecoveryReport TDecodeRun::CheckRecovery(const TRecoveryProgress& progress) {
    return F->Recover(&TRunRecovery::Check, progress);
}

TRecoveryReport TDecodeRun::Repair(const TRecoveryProgress& progress) {
    return F->Recover(&TRunRecovery::Repair, progress);
}

TRecoveryReport TDecodeRun::TState::Recover(TRecoveryStep step, const TRecoveryProgress& progress) {
    if (!Ended)
        throw std::logic_error("the decode run has not ended");
    TRunOutputs outputs = Files.Outputs();
    TRecoveryReport report = (Recovery.*step)(outputs, progress);
    Files.Adopt(outputs);
    Recovered = report;
    return report;
}

TUnpackReport TDecodeRun::Archives() {
    if (!F->Ended)
        throw std::logic_error("the decode run has not ended");
    return FindRunArchives(F->Files.Outputs(), F->Recovered ? &*F->Recovered : nullptr);
}

TUnpackReport TDecodeRun::Unpack(const TUnpackOptions& options) {
    return UnpackRunArchives(Archives(), options);
}

TUnpackReport TDecodeRun::Unpack(const TUnpackReport& found, const TUnpackOptions& options) {
    return UnpackRunArchives(found, options);
}

void DecodeFile(const std::string& path, const TDecodeReports& reports) {
    TDecodeRun run(reports);
    run.Decode(path);
    run.Finish();
}

void TDecodeRun::TState::Scan(TLineReader& lines, const std::string& directory, bool another) {
    InputName = lines.Name();
    InputSize = SizeOf(lines.Path());
    Pulse.Reading(&lines, InputSize);
    // An error leaves the reader behind; the fill that follows still pulses.
    struct TDone {
        TPulse& Pulse;
        ~TDone() { Pulse.Reading(nullptr, 0); }
    } done{Pulse};
    Pulse.Progress(0);
    try {
        std::string_view line;
        bool more = lines.Next(line);
        while (more && !Stopping) {
            if (IsHeader(line)) {
                more = DecodeSection(lines, line, directory);
            } else {
                more = lines.Next(line);
                Pulse();
            }
        }
    } catch (...) {
        // The part before the error keeps its books, unless its own error came first.
        Held.Release();
        throw;
    }
    Held.EndInput(another);
    Pulse.Progress(Stopping ? lines.Offset() : InputSize);
}

bool TDecodeRun::TState::DecodeSection(TLineReader& lines, std::string_view& line,
                                       const std::string& directory) {
    const TSectionStart start = ReadSectionStart(line, lines, [&](const std::string& name) {
        // The name lets the caller handle its events and puts the next pulse off, so the start
        // tells how far the input is read: parts shorter than the interval would never move a bar.
        Pulse.Progress(lines.Offset());
        if (Reports.ShowName) {
            Reports.ShowName(name);
            Pulse.Restart();
        }
    });
    std::optional<TOutputFile> held = TakeHeld(start, lines, directory);
    TOutputFile output = held ? std::move(*held) : OpenOutput(start, lines, directory);
    // Where it went, which may be another folder than the input's.
    Files.AddFolder(OutputDirectory(output.Path()));
    TRunFile* file = held ? Files.KnownFile(output) : Files.FileOf(output, start.Size);
    if (file)
        output.TrackWrites(&file->Facts.Written);
    const std::int64_t begin = start.PartLine.Begin - 1;
    // A part still being written over the same bytes counts as written, before they are compared.
    if (file && Held.Meets(begin, EndOf(begin, std::max<std::int64_t>(start.Size, 1))))
        Held.Settle(output);
    const bool copy = file && HoldsSound(*file, start);
    output.Seek(begin);
    if (!Writer)
        Writer = std::make_unique<TOutputWriter>();
    if (!output.HasWriter())
        output.UseWriter(Writer.get());
    if (copy)
        output.Discard();
    const std::int64_t data = lines.Offset();
    const TDots dots = copy ? TDots::Kept : FirstForm(file, begin, Forms);
    std::optional<std::int64_t> stuffed;
    bool more = false, hold = false;
    try {
        more = DecodeData(lines, output, line, stuffed, dots);
        // A part whose file is one the run keeps books on holds it for the next part, which mostly
        // goes to the same file.
        hold = file && start.Header.IsPart && !stuffed && !copy;
        // The parts before get their books first, while the writer frees the buffer the last one
        // takes: the other way round cost a run of small parts 7 %. An error the hand-over brings
        // back, of a later write than theirs, leaves them theirs.
        Held.Settle(output, hold ? TSettle::Written : TSettle::All);
        if (hold)
            output.HandOver();
    } catch (...) {
        // The parts before, and a write that failed before this error, came first.
        Held.Settle(output);
        output.Sync();
        throw;
    }
    if (!hold)
        output.Close();
    if (Reports.ClearName)
        Reports.ClearName();

    TSectionFacts facts;
    facts.IsPart = start.Header.IsPart;
    facts.PartLine = start.PartLine;
    if (more && !IsHeader(line))
        facts.Trailer = ReadTrailer(line);
    facts.DataSize = output.DataSize();
    if (hold) {
        // Its CRC-32 once its writes are done: the writer may be checking its last piece.
        Held.Hold(std::move(output), start, facts, InputName);
        return facts.Trailer ? lines.Next(line) : more;
    }
    facts.DataCrc = output.DataCrc();
    bool unstuffed = false;
    TCopy settled = TCopy::Written;
    if (copy)
        settled = SettleCopy(lines, data, stuffed, output, facts, *file, unstuffed, Forms);
    else if (stuffed && dots == TDots::Kept)
        unstuffed = Unstuff(lines, data, *stuffed, output, facts, file, Forms);
    std::vector<TFinding> notes;
    if (stuffed && dots == TDots::Undone) {
        const TRestuffed left =
            Restuff(lines, data, *stuffed, output, start.Size, facts, file, Forms);
        unstuffed = left == TRestuffed::Undone;
        if (left == TRestuffed::UndoneUnproven)
            notes.push_back({.Kind = TFact::DotsUnproven});
    }
    Account(start, facts, output.Path(), file, unstuffed, InputName, settled, std::move(notes));
    if (settled == TCopy::Written && file)
        file->Keep(start, facts);
    // A lost trailer's place holds the next header, which is the next section's.
    return facts.Trailer ? lines.Next(line) : more;
}

bool TDecodeRun::TState::DecodeData(TLineReader& lines, TOutputFile& output, std::string_view& line,
                                    std::optional<std::int64_t>& stuffed, TDots dots) {
    for (;;) {
        // The kernels leave every line that begins with ".." to this path.
        DecodeDataLines(lines, output);
        Pulse();
        const std::int64_t at = lines.Offset();
        if (!lines.Next(line))
            return false;
        if (IsHeader(line) || IsTrailer(line))
            return true;
        if (line.starts_with(StuffedMark)) {
            if (!stuffed)
                stuffed = at;
            if (dots == TDots::Undone)
                line.remove_prefix(1);
        }
        DecodeLine(line, output);
    }
}

void TDecodeRun::TState::Account(const TSectionStart& start, const TSectionFacts& facts,
                                 const std::string& path, TRunFile* file, bool unstuffed,
                                 const std::string& input, TCopy copy,
                                 std::vector<TFinding> notes) {
    TCheck check{FileName(path), start.Header.Part.value_or(0), false, CheckSection(facts)};
    check.Input = input;
    const bool sound = check.Problems.empty();
    const std::int64_t begin = facts.PartLine.Begin - 1;
    check.Begin = begin;
    check.End = begin + facts.DataSize;
    check.Total = start.Header.Total.value_or(0);
    if (file)
        check.FileSize = file->Facts.Size;
    if (file && copy == TCopy::Written) {
        file->Facts.Extents.emplace_back(begin, begin + facts.DataSize);
        const auto replaced = file->AddPiece({begin, facts.DataSize, facts.DataCrc},
                                             sound && TrailerProvesData(facts), !sound, input);
        if (replaced && sound)
            check.Notes.push_back(
                replaced->empty() ? TFinding{.Kind = TFact::ReplacesCopy}
                                  : TFinding{.Kind = TFact::ReplacesDamaged, .Text = *replaced});
    }
    if (file && facts.IsPart && copy == TCopy::Written) {
        TFileFacts& whole = file->Facts;
        if (facts.Trailer && !whole.FileCrc)
            whole.FileCrc = facts.Trailer->FileCrc.Value;
        if (!whole.Total)
            whole.Total = start.Header.Total;
        if (start.Header.Part)
            file->AddPart(*start.Header.Part);
        const TField<std::int64_t>& end = facts.PartLine.End;
        if (end.Value && *end.Value >= facts.PartLine.Begin) {
            whole.LargestPart = std::max(whole.LargestPart, *end.Value - facts.PartLine.Begin + 1);
            whole.LineEnd = std::max(whole.LineEnd, *end.Value);
        }
    }
    if (!file && !sound)
        Files.AddUntrackedDamage();
    if (copy == TCopy::Kept)
        check.Notes.push_back({.Kind = TFact::SoundCopyKept});
    if (unstuffed && !std::exchange(NotedUnstuffing, true))
        check.Notes.push_back({.Kind = TFact::DotStuffingUndone});
    check.Notes.insert(check.Notes.end(), notes.begin(), notes.end());
    if (Reports.Checked)
        Reports.Checked(check);
}

TOutputFile TDecodeRun::TState::OpenOutput(const TSectionStart& start, const TLineReader& lines,
                                           const std::string& directory) {
    TOutputRequest request;
    request.Size = start.Size;
    // A single section carries all of its file within the input, and parts what their lines let
    // them hold, whatever size= claims.
    request.Reserve = start.Header.IsPart ? PartCanHold(start.Header, start.PartLine, start.Size)
                                          : std::min(start.Size, InputSize);
    request.Input = lines.Identity();
    request.InputName = InputFile;
    request.Ours = [this](const TFileId& id) { return Files.Ours(id); };
    TOutputFile output = OpenIn(directory, start.Header.Name, request);
    Note(output);
    return output;
}

void TDecodeRun::TState::Note(const TOutputFile& output) {
    if (output.Notes().empty() || !Reports.Checked)
        return;
    // Once for each file, however many inputs bring it parts: named by the first.
    std::string said =
        std::to_string(output.Identity().Device) + ":" + std::to_string(output.Identity().Inode);
    for (const TFinding& note : output.Notes())
        said += "\n" + std::to_string(static_cast<int>(note.Kind)) + "/" + note.Name + "/" +
                note.Other + "/" + note.Text;
    if (Noted.insert(said).second)
        Reports.Checked(TCheck{InputName, 0, false, {}, output.Notes(), true});
}

std::optional<TOutputFile> TDecodeRun::TState::TakeHeld(const TSectionStart& start,
                                                        const TLineReader& lines,
                                                        const std::string& directory) {
    std::optional<TOutputFile> held = Held.Take(
        start.Header.Name, OutputFolder.empty() ? directory : OutputFolder, InputFile, lines);
    if (held)
        Note(*held);
    return held;
}

TOutputFile TDecodeRun::TState::OpenIn(const std::string& directory, const std::string& name,
                                       const TOutputRequest& request) {
    for (;;) {
        const std::string& folder = OutputFolder.empty() ? directory : OutputFolder;
        try {
            return OpenSectionOutput(folder, name, request);
        } catch (const EFolderRefusedError& error) {
            std::optional<std::string> other;
            if (Reports.OtherFolder)
                other = Reports.OtherFolder(AsFolder(folder), error.Why());
            if (!other || other->empty())
                throw;
            OutputFolder = AsDirectory(*other);
        }
    }
}
