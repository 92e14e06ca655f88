#include "decoding/RunFiles.h"

#include "decoding/Errors.h"

#include <algorithm>

std::optional<std::string> TRunFile::AddPiece(const TPiece& piece, bool proven, bool failed,
                                              const std::string& input) {
    std::optional<std::string> replaced;
    const std::int64_t end = piece.Offset + piece.Size;
    for (auto at = Facts.Pieces.lower_bound({piece.Offset, 0, 0});
         at != Facts.Pieces.end() && at->Offset < end;) {
        if (at->Offset + at->Size > end || *at == piece) {
            ++at;
            continue;
        }
        // One its trailer proved held what this one holds, unless this one fails.
        const auto failed = Failed.find(*at);
        if (failed != Failed.end()) {
            replaced = failed->second;
            Failed.erase(failed);
        } else if (!replaced && !Sound.Covers(at->Offset, at->Offset + at->Size)) {
            replaced = "";
        }
        at = Facts.Pieces.erase(at);
    }
    Facts.Pieces.insert(piece);
    Data.Add(piece.Offset, end);
    if (proven)
        Sound.Add(piece.Offset, end);
    else
        Sound.Remove(piece.Offset, end);
    if (failed)
        Failed[piece] = input;
    Facts.Damaged = !Failed.empty();
    if (!replaced) {
        Book.AddPiece(piece);
        return replaced;
    }
    // Rare: the book is made again without the pieces that went.
    TRecordBook book;
    for (const TPiece& kept : Facts.Pieces)
        book.AddPiece(kept);
    for (const std::int64_t part : Facts.Parts)
        book.AddPart(part);
    Book = std::move(book);
    return replaced;
}

void TRunFile::AddPart(std::int64_t part) {
    Facts.Parts.insert(part);
    Book.AddPart(part);
}

const TRecordBook& TRunFile::BookNow() {
    Book.Size = Declared;
    Book.Length = Facts.Size != Declared ? std::optional(Facts.Size) : std::nullopt;
    Book.FileCrc = Facts.FileCrc;
    Book.Total = Facts.Total;
    Book.Verified = Sound.Spans();
    return Book;
}

void TRunFile::Keep(const TSectionStart& start, const TSectionFacts& facts, TOutputFile* open) {
    TFileFacts& whole = Facts;
    bool cut = false;
    if (!facts.IsPart) {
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
        open = &reopened.emplace(ReopenOutputFile(Path, Identity));
    if (cut)
        open->Truncate(whole.Size);
    open->SaveRecord(BookNow());
    if (reopened)
        reopened->Close();
}

TRunFile* TRunFiles::FileOf(const TOutputFile& output, std::int64_t size) {
    // A file just created is new whatever its number: one of the run's files that someone else
    // removed meanwhile may have left that number free.
    const auto known = FFilesById.find({output.Identity().Device, output.Identity().Inode});
    if (known != FFilesById.end() && !output.Created())
        return known->second;
    // A file there before the run without a record has other parts that are not this run's to
    // check.
    if (!output.Created() && !output.Record())
        return nullptr;
    FFiles.push_back(std::make_unique<TRunFile>());
    TRunFile& file = *FFiles.back();
    file.Path = output.Path();
    file.Identity = output.Identity();
    file.Facts.Size = size;
    file.Declared = size;
    if (const auto& record = output.Record()) {
        file.Created = false;
        file.Facts.Size = record->Length.value_or(record->Size);
        for (const TPiece& piece : record->Pieces)
            file.Facts.Written.Add(piece.Offset, piece.Offset + piece.Size);
        file.Facts.Pieces.insert(record->Pieces.begin(), record->Pieces.end());
        for (const TPiece& piece : record->Pieces)
            file.Data.Add(piece.Offset, piece.Offset + piece.Size);
        for (const auto& [start, end] : record->Verified)
            file.Sound.Add(start, end);
        file.Facts.FileCrc = record->FileCrc;
        file.Facts.Total = record->Total;
        file.Facts.Parts = record->Parts;
        file.Book = TRecordBook(*record);
    }
    FFilesById[{file.Identity.Device, file.Identity.Inode}] = &file;
    return &file;
}

TRunFile* TRunFiles::KnownFile(const TOutputFile& output) const {
    return FFilesById.at({output.Identity().Device, output.Identity().Inode});
}

void TRunFiles::AddFolder(const std::string& folder) {
    if (std::find(FFolders.begin(), FFolders.end(), folder) == FFolders.end())
        FFolders.push_back(folder);
}

void TRunFiles::AddInputFolder(const std::string& folder) {
    if (std::find(FInputFolders.begin(), FInputFolders.end(), folder) == FInputFolders.end())
        FInputFolders.push_back(folder);
}

std::exception_ptr TRunFiles::Complete(const std::function<void()>& pulse,
                                       std::set<const TRunFile*>* failed) {
    // A fill goes in pieces, so that the caller's window stays alive through a large one.
    constexpr std::int64_t Piece = 8 << 20;
    std::exception_ptr first;
    for (const auto& file : FFiles) {
        TFileFacts& facts = file->Facts;
        auto gaps = facts.Written.Gaps(facts.Size);
        if (gaps.empty())
            continue;
        try {
            TOutputFile output = ReopenOutputFile(file->Path, file->Identity);
            const std::int64_t length = output.Length();
            if (!file->Created) {
                // Only past what the file holds: the rest is an earlier run's, filled or written.
                // A gap that ends before the file's length becomes empty.
                for (auto& gap : gaps)
                    gap.first = std::max(gap.first, length);
            }
            // The file ends with its data where its size cannot be had: a size= that its parts
            // contradict, and one whose room the disk does not have. The gaps before that are
            // still filled, once the disk holds them.
            const auto cut = [&](auto& why) {
                why = facts.Size;
                facts.Size = length;
                std::erase_if(gaps, [length](const auto& gap) { return gap.first >= length; });
                for (auto& gap : gaps)
                    gap.second = std::min(gap.second, length);
                // Also gives back what a refused reservation took past the end.
                output.Truncate(length);
                output.SaveRecord(file->BookNow());
            };
            if (const auto end = PartsEnd(facts); end && facts.Size > *end)
                cut(facts.DeclaredSize);
            if (!output.ReserveFill(gaps)) {
                if (facts.Size > length)
                    cut(facts.Unreserved);
                if (!output.ReserveFill(gaps))
                    gaps.clear();
            }
            for (const auto& [start, end] : gaps) {
                output.Seek(start);
                for (std::int64_t at = start; at < end; at += Piece) {
                    output.Fill(0xFF, std::min(Piece, end - at));
                    pulse();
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

TRunOutputs TRunFiles::Outputs() const {
    TRunOutputs outputs;
    outputs.Folders = FFolders;
    outputs.InputFolders = FInputFolders;
    outputs.UntrackedDamage = FUntrackedDamage;
    for (const auto& file : FFiles) {
        TRunOutput output;
        output.Path = file->Path;
        output.Identity = file->Identity;
        output.Created = file->Created;
        for (const TPiece& piece : file->Facts.Pieces)
            output.Pieces.push_back({static_cast<std::uint64_t>(piece.Offset),
                                     static_cast<std::uint64_t>(piece.Size), piece.Crc,
                                     !file->Failed.contains(piece)});
        output.WhollyWritten = WrittenWhole(file->Facts);
        output.Damaged = file->Facts.Damaged || !CheckFile(file->Facts).empty();
        outputs.Files.push_back(std::move(output));
    }
    return outputs;
}

void TRunFiles::Adopt(const TRunOutputs& outputs) {
    // A copy removed for the file at its set's name leaves that one as the run's. The run has
    // ended: no section looks a file up by its identity any more.
    for (std::size_t k = 0; k < FFiles.size(); ++k) {
        FFiles[k]->Path = outputs.Files[k].Path;
        FFiles[k]->Identity = outputs.Files[k].Identity;
    }
}
