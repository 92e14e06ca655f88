#include "decoding/DecodeFile.h"

#include "decoding/Checks.h"
#include "decoding/DataLines.h"
#include "decoding/DotStuffing.h"
#include "decoding/Errors.h"
#include "decoding/Sections.h"
#include "decoding/fields/Fields.h"
#include "decoding/fields/Names.h"
#include "decoding/files/DescriptorInput.h"
#include "decoding/files/LineReader.h"
#include "decoding/files/OutputFile.h"
#include "decoding/files/OutputWriter.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <exception>
#include <map>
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

// An output file that the run created, or one of an earlier run's that it writes into, and what
// the run knows of it.
struct TRunFile {
    std::string Path;
    TFileId Identity;
    TFileFacts Facts;
    // The size it was created with, or that its record gave: what a later run must declare.
    std::int64_t Declared = 0;
    // False for a file of an earlier run: that run filled its gaps, and what it wrote is not
    // all in the record, so nothing of it is filled again.
    bool Created = true;
    // The pieces of sections that failed their own checks.
    std::set<TPiece> Failed;
    // The record put on the file after each section, kept beside the facts it is made of.
    TRecordBook Book;

    void AddPiece(const TPiece& piece) {
        Facts.Pieces.push_back(piece);
        Book.AddPiece(piece);
    }
    void AddPart(std::int64_t part) {
        Facts.Parts.insert(part);
        Book.AddPart(part);
    }
    // The book as the facts now stand.
    const TRecordBook& Record() {
        Book.Size = Declared;
        Book.Length = Facts.Size != Declared ? std::optional(Facts.Size) : std::nullopt;
        Book.FileCrc = Facts.FileCrc;
        Book.Total = Facts.Total;
        return Book;
    }
};

std::int64_t SizeOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_size : 0;
}

} // namespace

std::string DescribeCheck(const TCheck& check) {
    std::string text = check.Name;
    if (check.Part != 0)
        text += ", part " + std::to_string(check.Part);
    // Damage sends the user back to the input it came in.
    if (!check.Problems.empty() && !check.Input.empty())
        text += ", from " + ShortenInput(check.Input);
    text += ": ";
    // A section or file that checked out says so before its notes; a note of an input is all it is.
    std::vector<std::string> items = check.Problems;
    if (items.empty() && !check.InputNote)
        items.push_back("ok");
    items.insert(items.end(), check.Notes.begin(), check.Notes.end());
    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i > 0 ? "; " : "") + items[i];
    return text;
}

struct TDecodeRun::TState {
    TDecodeReports Reports;
    TPulse Pulse{Reports};
    // The files this run created, in the order it created them, and by which file they are.
    std::vector<std::unique_ptr<TRunFile>> Files;
    std::map<std::pair<dev_t, ino_t>, TRunFile*> FilesById;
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
    // The notes already given, each once.
    std::set<std::string> Noted;
    // The folders the run wrote into, each once, and whether a section with problems went into a
    // file it keeps no books on; for the recovery sets.
    std::vector<std::string> Folders;
    bool UntrackedDamage = false;
    TRunRecovery Recovery;
    // The thread that writes each section's file while the next bytes are decoded, made with the
    // first section.
    std::unique_ptr<TOutputWriter> Writer;
    // The last part's file, one the run keeps books on, left open while the writer finishes it,
    // so that the next part into the same file goes on without waiting, also from the next input;
    // and the books of its parts the writer is still writing, in order, each kept once its writes
    // are done, with the input it came from.
    struct TPending {
        TSectionStart Start;
        TSectionFacts Facts;
        std::uint64_t Mark;
        std::string InputName;
        std::uint64_t Input;
        std::shared_ptr<const TDataCrc> Crc;
    };
    std::optional<TOutputFile> Held;
    std::deque<TPending> Pending;
    // The inputs begun so far, and whether the error that ended the run was the held part's from
    // an input before the one being read.
    std::uint64_t Inputs = 0;
    bool FailedBeforeInput = false;

    // What the run knows of its files, for the recovery sets; Adopt takes back their new paths.
    TRunOutputs Outputs() const;
    void Adopt(const TRunOutputs& outputs);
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
    // Sets stuffed to where the first data line that begins with ".." starts in the input.
    bool DecodeData(TLineReader& lines, TOutputFile& output, std::string_view& line,
                    std::optional<std::int64_t>& stuffed);
    // Where the section fails its checks, and its lines from data on hold one that begins with
    // ".." at stuffed, decodes them again with that "." taken off; when its trailer then proves the
    // section whole, writes that form over the first in output, a file of size bytes, and gives its
    // facts. Returns whether it did.
    bool Unstuff(const TLineReader& lines, std::int64_t data, std::int64_t stuffed,
                 const TOutputFile& output, std::int64_t size, TSectionFacts& facts,
                 TRunFile* file);
    // The run's books and checks, once the section from input is written to the file at path.
    void Record(const TSectionStart& start, const TSectionFacts& facts, const std::string& path,
                TRunFile* file, bool unstuffed, const std::string& input);
    // The held file, when the section starting goes there; else lets go of it.
    std::optional<TOutputFile> TakeHeld(const TSectionStart& start, const TLineReader& lines,
                                        const std::string& directory);
    // Keeps the books of the parts before, in order, once all that each handed to the writer is
    // written; output is their file, still open. Waits for all of them, for all but the last, or
    // for none: then those not yet written, up to a dozen, wait for a later part's end.
    enum class TSettle { All, AllButLast, Written };
    void Settle(TOutputFile& output, TSettle which = TSettle::All);
    // Keeps the held file's part's books, as that part's end would have, and closes it.
    void Release();
    // Lets go of the held file before it is read as the input at path, which it may be.
    void ReleaseBeforeReading(const std::string& path);
    // Tells the user, once, what the file chosen for a section's name says of it.
    void Note(const TOutputFile& output);
    TRunFile* FileOf(const TOutputFile& output, std::int64_t size);
    // The books of a file open now that the run keeps books on: no other file can have its
    // number meanwhile.
    TRunFile* KnownFile(const TOutputFile& output) const;
    // The section's output: the file chosen for it, with what the user should know of its name.
    TOutputFile OpenOutput(const TSectionStart& start, const TLineReader& lines,
                           const std::string& directory);
    // The section's file in the run's output folder, or else in directory, the input's; a folder
    // that refuses it is the caller's to replace.
    TOutputFile OpenIn(const std::string& directory, const std::string& name,
                       const TOutputRequest& request);
    // Keeps what the section gave in the file's record, and gives a single section that ended in
    // its trailer the size it decoded; in open when the file is still open there.
    void Keep(const TSectionStart& start, const TSectionFacts& facts, TRunFile* file,
              TOutputFile* open = nullptr);
    // Writes 0xFF wherever no section wrote in the files the run created, going on past a file
    // that cannot be completed: gives the first such error, and adds each such file to failed.
    std::exception_ptr Complete(std::set<const TRunFile*>* failed = nullptr);
};

TDecodeRun::TDecodeRun(TDecodeReports reports) : F(std::make_unique<TState>()) {
    F->Reports = std::move(reports);
}

TDecodeRun::~TDecodeRun() {
    if (F->Ended)
        return;
    try {
        F->Release();
    } catch (...) {
    }
    try {
        F->Complete();
    } catch (...) {
    }
}

void TDecodeRun::Decode(const std::string& path, bool another) {
    Guarded([&] {
        F->ReleaseBeforeReading(path);
        TLineReader lines(path);
        F->InputFile = FileName(path);
        F->Scan(lines, OutputDirectory(path), another);
    });
}

void TDecodeRun::DecodeDescriptor(int fd) {
    Guarded([&] {
        const std::string name = DescriptorName(fd);
        // Before reading: what a pipe gave could not be read again by a new run, should the held
        // part's error end this one.
        F->Release();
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
    ++F->Inputs;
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
            F->Release();
        } catch (...) {
            error = std::current_exception();
        }
        F->Ended = true;
        F->Complete();
        std::rethrow_exception(error);
    }
}

void TDecodeRun::Finish() {
    if (F->Ended)
        throw std::logic_error("the decode run has ended");
    // The last input's last part ends as any input's error would: the files completed, no more.
    EndingOnError([this] { F->Release(); });
    F->Ended = true;
    std::set<const TRunFile*> failed;
    const std::exception_ptr error = F->Complete(&failed);
    // A file that could not be completed has its error; what was found for the others still counts.
    if (F->Reports.Checked)
        for (const auto& file : F->Files) {
            if (failed.contains(file.get()))
                continue;
            TCheck check{
                FileName(file->Path), 0, true, CheckFile(file->Facts, F->Reports.Number), {}};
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
    return F->FailedBeforeInput;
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
    TRunOutputs outputs = Outputs();
    TRecoveryReport report = (Recovery.*step)(outputs, progress);
    Adopt(outputs);
    return report;
}

TRunOutputs TDecodeRun::TState::Outputs() const {
    TRunOutputs outputs;
    outputs.Folders = Folders;
    outputs.UntrackedDamage = UntrackedDamage;
    for (const auto& file : Files) {
        TRunOutput output;
        output.Path = file->Path;
        output.Identity = file->Identity;
        output.Created = file->Created;
        for (const TPiece& piece : file->Facts.Pieces)
            output.Pieces.push_back({static_cast<std::uint64_t>(piece.Offset),
                                     static_cast<std::uint64_t>(piece.Size), piece.Crc,
                                     !file->Failed.contains(piece)});
        output.WhollyWritten = file->Facts.Written.Gaps(file->Facts.Size).empty();
        output.Damaged = file->Facts.Damaged || !CheckFile(file->Facts).empty();
        outputs.Files.push_back(std::move(output));
    }
    return outputs;
}

void TDecodeRun::TState::Adopt(const TRunOutputs& outputs) {
    for (std::size_t k = 0; k < Files.size(); ++k)
        Files[k]->Path = outputs.Files[k].Path;
}

void DecodeFile(const std::string& path, const TDecodeReports& reports) {
    TDecodeRun run(reports);
    run.Decode(path);
    run.Finish();
}

TRunFile* TDecodeRun::TState::FileOf(const TOutputFile& output, std::int64_t size) {
    // A file just created is new whatever its number: one of the run's files that someone else
    // removed meanwhile may have left that number free.
    const auto known = FilesById.find({output.Identity().Device, output.Identity().Inode});
    if (known != FilesById.end() && !output.Created())
        return known->second;
    // A file there before the run without a record has other parts that are not this run's to
    // check.
    if (!output.Created() && !output.Record())
        return nullptr;
    Files.push_back(std::make_unique<TRunFile>());
    TRunFile& file = *Files.back();
    file.Path = output.Path();
    file.Identity = output.Identity();
    file.Facts.Size = size;
    file.Declared = size;
    if (const auto& record = output.Record()) {
        file.Created = false;
        file.Facts.Size = record->Length.value_or(record->Size);
        for (const TPiece& piece : record->Pieces)
            file.Facts.Written.Add(piece.Offset, piece.Offset + piece.Size);
        file.Facts.Pieces = record->Pieces;
        file.Facts.FileCrc = record->FileCrc;
        file.Facts.Total = record->Total;
        file.Facts.Parts = record->Parts;
        file.Book = TRecordBook(*record);
    }
    FilesById[{file.Identity.Device, file.Identity.Inode}] = &file;
    return &file;
}

TRunFile* TDecodeRun::TState::KnownFile(const TOutputFile& output) const {
    return FilesById.at({output.Identity().Device, output.Identity().Inode});
}

TOutputFile TDecodeRun::TState::OpenOutput(const TSectionStart& start, const TLineReader& lines,
                                           const std::string& directory) {
    TOutputRequest request;
    request.Size = start.Size;
    // A single section carries all of its file within the input, whatever its size= claims.
    request.Reserve = start.Header.IsPart ? start.Size : std::min(start.Size, InputSize);
    request.Input = lines.Identity();
    request.InputName = InputFile;
    request.Ours = [this](const TFileId& id) { return FilesById.contains({id.Device, id.Inode}); };
    TOutputFile output = OpenIn(directory, start.Header.Name, request);
    Note(output);
    return output;
}

void TDecodeRun::TState::Note(const TOutputFile& output) {
    if (!output.Notes().empty() && Reports.Checked) {
        TCheck note{InputName, 0, false, {}, output.Notes(), true};
        if (Noted.insert(DescribeCheck(note)).second)
            Reports.Checked(note);
    }
}

std::optional<TOutputFile> TDecodeRun::TState::TakeHeld(const TSectionStart& start,
                                                        const TLineReader& lines,
                                                        const std::string& directory) {
    if (!Held)
        return std::nullopt;
    // Where choosing would look first, and still the same file there, and not the one being read.
    TSectionFileName named = SectionFileName(start.Header.Name, InputFile);
    const std::string& folder = OutputFolder.empty() ? directory : OutputFolder;
    const std::string path = folder + named.Folder + named.Name;
    struct stat info {};
    if (path == Held->Path() && lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        TFileId{info.st_dev, info.st_ino, true} == Held->Identity() &&
        !(lines.Identity() == Held->Identity())) {
        std::optional<TOutputFile> held;
        held.emplace(std::move(*Held));
        Held.reset();
        held->SetNotes(std::move(named.Notes));
        // A note comes after the check of the part before, as it would from a file opened anew.
        if (!held->Notes().empty())
            Settle(*held);
        Note(*held);
        return held;
    }
    Release();
    return std::nullopt;
}

void TDecodeRun::TState::Settle(TOutputFile& output, TSettle which) {
    // More than the writer has buffers: beyond, only parts that handed it none, such as empty
    // ones, could pile up while it writes, and their records would lag the file without end.
    constexpr std::size_t MaxPending = 2 * TOutputWriter::Buffers;
    while (!Pending.empty()) {
        if (which == TSettle::AllButLast && Pending.size() == 1)
            return;
        if (which == TSettle::Written && Pending.size() <= MaxPending &&
            !output.Synced(Pending.front().Mark))
            return;
        TPending pending = std::move(Pending.front());
        Pending.pop_front();
        try {
            output.Sync(pending.Mark);
        } catch (...) {
            // Nothing handed over after a failed write was written, so the later parts go too.
            Pending.clear();
            FailedBeforeInput = pending.Input != Inputs;
            throw;
        }
        pending.Facts.DataCrc = pending.Crc->Value();
        TRunFile* file = KnownFile(output);
        Record(pending.Start, pending.Facts, output.Path(), file, false, pending.InputName);
        Keep(pending.Start, pending.Facts, file, &output);
    }
}

void TDecodeRun::TState::Release() {
    if (!Held) {
        Pending.clear();
        return;
    }
    TOutputFile output = std::move(*Held);
    Held.reset();
    // On the descriptor still open: the file may have been renamed since.
    Settle(output);
    output.Close();
}

void TDecodeRun::TState::ReleaseBeforeReading(const std::string& path) {
    // Reading it would wait for no write, and meet the file's lock.
    struct stat info {};
    if (Held && stat(path.c_str(), &info) == 0 &&
        TFileId{info.st_dev, info.st_ino, true} == Held->Identity())
        Release();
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

void TDecodeRun::TState::Keep(const TSectionStart& start, const TSectionFacts& facts,
                              TRunFile* file, TOutputFile* open) {
    if (!file)
        return;
    TFileFacts& whole = file->Facts;
    bool cut = false;
    if (!facts.IsPart) {
        file->AddPiece({0, facts.DataSize, facts.DataCrc});
        if (facts.Trailer && facts.Trailer->FileCrc.Value && !whole.FileCrc)
            whole.FileCrc = facts.Trailer->FileCrc.Value;
        // Ended in its trailer, it carried the whole file.
        if (facts.Trailer) {
            whole.Size = facts.DataSize;
            if (start.Size != facts.DataSize)
                whole.DeclaredSize = start.Size;
            cut = true;
        }
    }
    std::optional<TOutputFile> reopened;
    if (!open)
        open = &reopened.emplace(ReopenOutputFile(file->Path, file->Identity));
    if (cut)
        open->Truncate(whole.Size);
    open->SaveRecord(file->Record());
    if (reopened)
        reopened->Close();
}

std::exception_ptr TDecodeRun::TState::Complete(std::set<const TRunFile*>* failed) {
    // A fill goes in pieces, so that the caller's window stays alive through a large one.
    constexpr std::int64_t Piece = 8 << 20;
    std::exception_ptr first;
    for (const auto& file : Files) {
        auto gaps = file->Facts.Written.Gaps(file->Facts.Size);
        if (gaps.empty())
            continue;
        try {
            TOutputFile output = ReopenOutputFile(file->Path, file->Identity);
            if (!file->Created) {
                // Only past what the file holds: the rest is an earlier run's, filled or written.
                // A gap that ends before the file's length becomes empty.
                const std::int64_t length = output.Length();
                for (auto& gap : gaps)
                    gap.first = std::max(gap.first, length);
            }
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
        Release();
        throw;
    }
    // The input's last part stays with the writer while the next input begins, whose first part
    // mostly goes on in the same file; one from an input before, which this one did not take, has
    // its books now, before the caller hears that this one is done. The parts before the last have
    // theirs now too: when the last one's write fails, nothing else of this input is lost.
    if (!another || Pending.empty() || Pending.back().Input != Inputs)
        Release();
    else
        Settle(*Held, TSettle::AllButLast);
    Pulse.Progress(Stopping ? lines.Offset() : InputSize);
}

bool TDecodeRun::TState::DecodeSection(TLineReader& lines, std::string_view& line,
                                       const std::string& directory) {
    const TSectionStart start = ReadSectionStart(line, lines, [this](const std::string& name) {
        if (Reports.ShowName) {
            Reports.ShowName(name);
            Pulse.Restart();
        }
    });
    std::optional<TOutputFile> held = TakeHeld(start, lines, directory);
    TOutputFile output = held ? std::move(*held) : OpenOutput(start, lines, directory);
    // Where it went, which may be another folder than the input's.
    const std::string folder = OutputDirectory(output.Path());
    if (std::find(Folders.begin(), Folders.end(), folder) == Folders.end())
        Folders.push_back(folder);
    TRunFile* file = held ? KnownFile(output) : FileOf(output, start.Size);
    if (file)
        output.TrackWrites(&file->Facts.Written);
    output.Seek(start.PartLine.Begin - 1);
    if (!Writer)
        Writer = std::make_unique<TOutputWriter>();
    if (!output.HasWriter())
        output.UseWriter(Writer.get());
    const std::int64_t data = lines.Offset();
    std::optional<std::int64_t> stuffed;
    bool more = false, hold = false;
    try {
        more = DecodeData(lines, output, line, stuffed);
        // A part whose file is one the run keeps books on holds it for the next part, which mostly
        // goes to the same file.
        hold = file && start.Header.IsPart && !stuffed;
        // The last buffer goes to the writer first, which writes it while the parts before get
        // their books; an error it brings back, of a later write than theirs, leaves them theirs.
        if (hold)
            output.HandOver();
        Settle(output, hold ? TSettle::Written : TSettle::All);
    } catch (...) {
        // The parts before, and a write that failed before this error, came first.
        Settle(output);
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
        Pending.push_back(
            TPending{start, facts, output.Mark(), InputName, Inputs, output.LaterDataCrc()});
        Held.emplace(std::move(output));
        return facts.Trailer ? lines.Next(line) : more;
    }
    facts.DataCrc = output.DataCrc();
    const bool unstuffed =
        stuffed && Unstuff(lines, data, *stuffed, output, start.Size, facts, file);
    Record(start, facts, output.Path(), file, unstuffed, InputName);
    Keep(start, facts, file);
    // A lost trailer's place holds the next header, which is the next section's.
    return facts.Trailer ? lines.Next(line) : more;
}

bool TDecodeRun::TState::DecodeData(TLineReader& lines, TOutputFile& output, std::string_view& line,
                                    std::optional<std::int64_t>& stuffed) {
    for (;;) {
        // The kernels leave every line that begins with ".." to this path.
        DecodeDataLines(lines, output);
        Pulse();
        const std::int64_t at = lines.Offset();
        if (!lines.Next(line))
            return false;
        if (IsHeader(line) || IsTrailer(line))
            return true;
        if (!stuffed && line.starts_with(StuffedMark))
            stuffed = at;
        DecodeLine(line, output);
    }
}

bool TDecodeRun::TState::Unstuff(const TLineReader& lines, std::int64_t data, std::int64_t stuffed,
                                 const TOutputFile& output, std::int64_t size, TSectionFacts& facts,
                                 TRunFile* file) {
    // Only a trailer that the first form fails and that has both the size and the CRC-32 can prove
    // the other.
    if (!TrailerProvesData(facts) || CheckSection(facts).empty())
        return false;
    const std::function<void()> pulse = [this] { Pulse(); };
    TLineReader again = lines.At(data);
    if (!(again.Identity() == lines.Identity()))
        return false;
    const TUnstuffed form = MeasureUnstuffed(again, stuffed, facts.DataSize, pulse);
    TSectionFacts unstuffed = facts;
    unstuffed.DataSize = form.Size;
    unstuffed.DataCrc = form.Crc;
    if (!CheckSection(unstuffed).empty())
        return false;
    // Every line that lost its "." gave one byte less, so the first form wrote past this one's
    // end. Past the file's size those bytes are nobody's. Before it, only in a file the run created
    // does it know whether another section wrote there: if one did, its bytes are gone, and the
    // first form stays with its problems.
    const std::int64_t begin = facts.PartLine.Begin - 1;
    const std::int64_t end = begin + form.Size, firstEnd = begin + facts.DataSize;
    if (!file && end < size)
        return false;
    std::int64_t keep = std::max(end, file ? std::int64_t{0} : size);
    if (file)
        for (const auto& [start, stop] : file->Facts.Extents) {
            if (start == stop)
                continue;
            if (start < firstEnd && stop > end)
                return false;
            keep = std::max(keep, stop);
        }
    TOutputFile rewrite = ReopenOutputFile(output.Path(), output.Identity());
    rewrite.Seek(begin + form.Before);
    if (form.Kept) {
        for (std::size_t at = 0; at < form.Tail.size(); at += TOutputFile::MaxReserve) {
            const std::size_t take = std::min(form.Tail.size() - at, TOutputFile::MaxReserve);
            std::memcpy(rewrite.Reserve(take), form.Tail.data() + at, take);
            rewrite.Commit(take);
        }
    } else {
        TLineReader tail = lines.At(stuffed);
        WriteUnstuffed(tail, rewrite, pulse);
    }
    rewrite.Close();
    // The bytes past the end are as if never written: in a file the run created, its end fills
    // them unless a later section writes there; and the file no longer runs past where anything
    // was written.
    if (file) {
        TRanges written;
        for (const auto& [start, stop] : file->Facts.Extents)
            written.Add(start, stop);
        written.Add(begin, end);
        file->Facts.Written = written;
    }
    if (firstEnd > keep)
        CutFile(output.Path(), output.Identity(), keep);
    facts = unstuffed;
    return true;
}

void TDecodeRun::TState::Record(const TSectionStart& start, const TSectionFacts& facts,
                                const std::string& path, TRunFile* file, bool unstuffed,
                                const std::string& input) {
    if (file)
        file->Facts.Extents.emplace_back(facts.PartLine.Begin - 1,
                                         facts.PartLine.Begin - 1 + facts.DataSize);
    if (file && facts.IsPart) {
        TFileFacts& whole = file->Facts;
        file->AddPiece({facts.PartLine.Begin - 1, facts.DataSize, facts.DataCrc});
        if (facts.Trailer && !whole.FileCrc)
            whole.FileCrc = facts.Trailer->FileCrc.Value;
        if (!whole.Total)
            whole.Total = start.Header.Total;
        if (start.Header.Part)
            file->AddPart(*start.Header.Part);
    }
    TCheck check{FileName(path), start.Header.Part.value_or(0), false,
                 CheckSection(facts, Reports.Number)};
    check.Input = input;
    if (file && !check.Problems.empty()) {
        file->Facts.Damaged = true;
        file->Failed.insert({facts.PartLine.Begin - 1, facts.DataSize, facts.DataCrc});
    }
    if (!file && !check.Problems.empty())
        UntrackedDamage = true;
    if (unstuffed && !std::exchange(NotedUnstuffing, true))
        check.Notes.push_back("NNTP dot-stuffing was undone (raw capture)");
    if (Reports.Checked)
        Reports.Checked(check);
}
