#include "decoding/HeldPart.h"

#include "decoding/files/FileId.h"
#include "decoding/files/OutputWriter.h"
#include "decoding/files/SectionOutput.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

std::optional<TOutputFile> THeldPart::Take(const std::string& name, const std::string& folder,
                                           const std::string& inputFile, const TLineReader& lines) {
    if (!FHeld)
        return std::nullopt;
    // Where choosing would look first, and still the same file there, and not the one being read.
    TSectionFileName named = SectionFileName(name, inputFile);
    const std::string path = folder + named.Folder + named.Name;
    struct stat info {};
    if (path == FHeld->Path() && lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        TFileId{info.st_dev, info.st_ino, true} == FHeld->Identity() &&
        !(lines.Identity() == FHeld->Identity())) {
        std::optional<TOutputFile> held;
        held.emplace(std::move(*FHeld));
        FHeld.reset();
        held->SetNotes(std::move(named.Notes));
        // A note comes after the check of the part before, as it would from a file opened anew.
        if (!held->Notes().empty())
            Settle(*held);
        return held;
    }
    Release();
    return std::nullopt;
}

void THeldPart::Hold(TOutputFile&& output, const TSectionStart& start, const TSectionFacts& facts,
                     const std::string& input) {
    FPending.push_back(
        TPending{start, facts, output.Mark(), input, FInputs, output.LaterDataCrc()});
    FHeld.emplace(std::move(output));
}

bool THeldPart::Meets(std::int64_t start, std::int64_t end) const {
    return std::any_of(FPending.begin(), FPending.end(), [&](const TPending& pending) {
        const std::int64_t at = pending.Start.PartLine.Begin - 1;
        return at < end && EndOf(at, pending.Facts.DataSize) > start;
    });
}

void THeldPart::Settle(TOutputFile& output, TSettle which) {
    // More than the writer has buffers: beyond, only parts that handed it none, such as empty
    // ones, could pile up while it writes, and their records would lag the file without end.
    constexpr std::size_t MaxPending = 2 * TOutputWriter::Buffers;
    while (!FPending.empty()) {
        if (which == TSettle::AllButLast && FPending.size() == 1)
            return;
        if (which == TSettle::Written && FPending.size() <= MaxPending &&
            !output.Synced(FPending.front().Mark))
            return;
        TPending pending = std::move(FPending.front());
        FPending.pop_front();
        try {
            output.Sync(pending.Mark);
        } catch (...) {
            // Nothing handed over after a failed write was written, so the later parts go too.
            FPending.clear();
            FFailedBeforeInput = pending.Input != FInputs;
            throw;
        }
        pending.Facts.DataCrc = pending.Crc->Value();
        FAccount(pending.Start, pending.Facts, output, pending.InputName);
    }
}

void THeldPart::Release() {
    if (!FHeld) {
        FPending.clear();
        return;
    }
    TOutputFile output = std::move(*FHeld);
    FHeld.reset();
    // On the descriptor still open: the file may have been renamed since.
    Settle(output);
    output.Close();
}

void THeldPart::ReleaseBeforeReading(const std::string& path) {
    // Reading it would wait for no write, and meet the file's lock.
    struct stat info {};
    if (FHeld && stat(path.c_str(), &info) == 0 &&
        TFileId{info.st_dev, info.st_ino, true} == FHeld->Identity())
        Release();
}

void THeldPart::EndInput(bool another) {
    // The input's last part stays with the writer while the next input begins, whose first part
    // mostly goes on in the same file; one from an input before, which this one did not take, has
    // its books now, before the caller hears that this one is done. The parts before the last have
    // theirs now too: when the last one's write fails, nothing else of this input is lost.
    if (!another || FPending.empty() || FPending.back().Input != FInputs)
        Release();
    else
        Settle(*FHeld, TSettle::AllButLast);
}
