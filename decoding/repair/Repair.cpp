/*
 * Checks a folder's files against its recovery sets and, when asked, puts damaged or missing ones
 * right. RepairFolder reads the sets and gives each to RepairSet, which collects a verdict per
 * file, settles what can be done and returns early when nothing is to be written. Otherwise
 * Rewrite copies what exists into temporary files, rebuilds the damaged slices there, compares
 * whole-file MD5s and only then renames the results into place. Verdicts, report entries and
 * temporary files share the index of set.Files. TTempFile removes whatever was not renamed, also
 * when an error cuts the work short.
 */
#include "decoding/repair/Repair.h"

#include "decoding/fields/Names.h"
#include "decoding/repair/Progress.h"
#include "decoding/repair/ReedSolomon.h"
#include "decoding/repair/RepairFiles.h"
#include "decoding/report/Words.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <random>

namespace {

// A new file beside the one it repairs, created for this repair alone and removed unless it is
// renamed into place.
class TTempFile {
  public:
    TTempFile(const std::string& folder, const std::string& setName, std::size_t index) {
        // A name already taken is left alone and the next one tried: after "-4" for file 4 come
        // "-4-1", "-4-2" and so on up to "-4-100". Errors other than EEXIST end the search at
        // once.
        for (int attempt = 0;; ++attempt) {
            std::string name = ".quarlin-repair-" + setName + "-" + std::to_string(index);
            if (attempt > 0)
                name.append("-").append(std::to_string(attempt));
            FPath = PathIn(folder, name);
            // O_EXCL makes the open fail on an existing name, even a symbolic link, so no other
            // file is ever written through. Reading is asked for as well, since the MD5 check
            // reads the result back through this descriptor.
            FFile = TDescriptor(FileCalls.Open(
                FPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
            if (FFile.IsOpen())
                return;
            if (errno != EEXIST || attempt == 100)
                throw ERepairError(
                    TFinding{.Kind = TFact::RepairCreateFailed, .Name = FPath, .Error = errno});
        }
    }
    // On the way out of an error, which is the one to tell.
    ~TTempFile() { Discard(); }
    // A copy would be a second owner, removing a file that the first may still be using.
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;

    int Fd() const { return FFile.Get(); }
    const std::string& Path() const { return FPath; }
    // Puts what was written on the disk and closes the file, so that no power cut can leave the
    // name it is renamed to with other bytes than these.
    void Finish() {
        SyncFile(FFile.Get(), FPath);
        // Some file systems report a failed write only on close, so its result counts too.
        if (FFile.Close() != 0)
            throw ERepairError(
                TFinding{.Kind = TFact::RepairWriteFailed, .Name = FPath, .Error = errno});
    }
    // Renamed into place: no longer this repair's to remove.
    void Keep() { FGone = true; }
    // For removals with no other error under way: here a failure is thrown, while the destructor
    // drops it.
    void Remove() {
        if (const auto failure = Discard())
            throw ERepairError(*failure);
    }
    // Removes the file unless it is gone; what went wrong, if anything.
    std::optional<TFinding> Discard() {
        if (FGone)
            return std::nullopt;
        // Set before the attempt, so that a removal that fails is told once and not tried again by
        // the destructor.
        FGone = true;
        // Closed first: on NFS, a file unlinked while open stays as a .nfs file until it is closed.
        FFile.Close();
        if (FileCalls.Unlink(FPath.c_str()) == 0)
            return std::nullopt;
        return TFinding{.Kind = TFact::RepairRemoveFailed, .Name = FPath, .Error = errno};
    }

  private:
    std::string FPath;
    TDescriptor FFile;
    bool FGone = false;
};

// The errors of copy_file_range that only say it cannot copy between these files.
bool CannotCopyHere(int error) {
    // With these CopyInto goes on through its buffer; other errors end the repair.
    return error == EXDEV || error == EINVAL || error == EOPNOTSUPP || error == ENOSYS;
}

// Copies at most the first length bytes. Both loops share done, so the buffer takes over where the
// kernel stopped, and a source that ends early leaves the copy short without an error.
void CopyInto(const TTempFile& temp, const std::string& from, std::uint64_t length,
              TProgress& progress) {
    const TDescriptor source = OpenForReading(from);
    std::uint64_t done = 0;
    // In the kernel, which may share the blocks instead of copying them; through a buffer where it
    // cannot.
    while (done < length) {
        // Offsets are passed explicitly and derived from done each time, so neither descriptor's
        // own position matters.
        loff_t in = static_cast<loff_t>(done), out = static_cast<loff_t>(done);
        const ssize_t copied = FileCalls.CopyRange(
            source.Get(), &in, temp.Fd(), &out,
            static_cast<std::size_t>(std::min<std::uint64_t>(length - done, 64u << 20)), 0);
        // Interrupted before anything was copied: the same range is asked for again.
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied < 0 && !CannotCopyHere(errno))
            throw ERepairError(TFinding{.Kind = TFact::RepairCopyFailed,
                                        .Name = from,
                                        .Other = temp.Path(),
                                        .Error = errno});
        // Zero copied does not have to be the end of the source, so the loop below tries the rest
        // and finds out by reading.
        if (copied <= 0)
            break;
        done += static_cast<std::uint64_t>(copied);
        progress.Add(static_cast<std::uint64_t>(copied));
    }
    std::vector<char> buffer(1 << 20);
    while (done < length) {
        const std::size_t got =
            ReadAt(source.Get(), from, done, buffer.data(),
                   static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), length - done)));
        if (got == 0)
            break;
        WriteAt(temp.Fd(), temp.Path(), done, buffer.data(), got);
        done += got;
        progress.Add(got);
    }
}

// Repaired means that each rewritten file matched its MD5 and is in place; NotEvery that at least
// one did not match or found its name taken; Unsolved that no tried choice of recovery slices gave
// a solution, and nothing was renamed.
enum class TRewritten { Repaired, NotEvery, Unsolved };

// Writes every file of rewrite anew beside it, with its damaged slices rebuilt, checks it, and
// renames it into place; the files it creates are temps'.
TRewritten Rewrite(const TRecoverySet& set, const std::vector<TFileVerdict>& verdicts,
                   const std::vector<std::size_t>& rewrite, const std::string& setName,
                   const TRepairOptions& options, TSetReport& report,
                   std::vector<std::unique_ptr<TTempFile>>& temps);

} // namespace

// A verdict in known, found at the file's index in set.Files, spares reading that file again; a
// shorter span or an empty entry means the file is read here. The tests before the rewrite go from
// nothing to write, through too few and too many slices, to a run that only checks.
TSetReport RepairSet(const TRecoverySet& set, const std::vector<std::string>& names,
                     const std::vector<std::string>& par2Files, const TRepairOptions& options,
                     std::span<const std::optional<TFileVerdict>> known) {
    const std::string setName = HexOf(set.Id).substr(0, 8);
    TSetReport report;
    report.InputSlices = set.InputSlices;
    report.RecoverySlices = static_cast<std::uint32_t>(set.Recovery.size());
    std::vector<TFileVerdict> verdicts;
    for (std::size_t i = 0; i < set.Files.size(); ++i) {
        const TSetFile& file = set.Files[i];
        if (i < known.size() && known[i]) {
            verdicts.push_back(*known[i]);
            continue;
        }
        TFileVerdict verdict =
            VerifyByReading(set, i, PathIn(set.Folder, file.Name), options.Threads);
        // Other names are searched only when the file's own name is absent; a damaged file under
        // its own name is judged as it is.
        if (!verdict.Exists)
            if (const auto other = FindByContent(set, i, names, par2Files)) {
                verdict = VerifyByReading(set, i, PathIn(set.Folder, *other), options.Threads);
                verdict.FoundByContent = true;
            }
        verdicts.push_back(std::move(verdict));
    }

    std::vector<std::size_t> rewrite;
    bool unrepairable = false;
    for (std::size_t i = 0; i < set.Files.size(); ++i) {
        const TSetFile& file = set.Files[i];
        const TFileVerdict& verdict = verdicts[i];
        TFileReport entry;
        entry.Name = file.Name;
        entry.Slices = file.SliceCount;
        entry.DamagedSlices = static_cast<std::uint32_t>(verdict.Damaged.size());
        report.DamagedSlices += entry.DamagedSlices;
        // Without a slash, rfind gives npos, and adding 1 wraps to 0, so the whole path is taken
        // as the name.
        const std::string foundAs =
            verdict.FoundByContent ? verdict.Path.substr(verdict.Path.rfind('/') + 1) : "";
        entry.FoundAs = foundAs;
        entry.Exists = verdict.Exists;
        entry.Protected = file.Protected;
        entry.Size = verdict.Size;
        entry.Length = file.Length;
        if (verdict.IsComplete(file)) {
            entry.Outcome = TFileOutcome::Complete;
            if (verdict.FoundByContent) {
                // A whole file under another name needs only a rename. RenameNoReplace gives false
                // when the name is occupied, and the file then stays where it was found.
                if (options.Repair &&
                    RenameNoReplace(verdict.Path, PathIn(set.Folder, file.Name))) {
                    entry.Outcome = TFileOutcome::Renamed;
                } else {
                    // The content is whole but not under its name, so it counts as damaged yet is
                    // not rewritten. NameCame is set only when a rename was tried.
                    entry.Outcome = TFileOutcome::Damaged;
                    entry.FoundComplete = true;
                    entry.NameCame = options.Repair;
                }
            }
        } else {
            entry.Outcome = verdict.Exists ? TFileOutcome::Damaged : TFileOutcome::Missing;
            // Only an empty file can be made again without slices.
            if (file.Protected || file.Length == 0)
                rewrite.push_back(i);
            else
                unrepairable = true;
        }
        report.Files.push_back(std::move(entry));
    }

    report.Name = setName;
    report.MaxRebuild = MaxRebuildSlices;
    // Nothing to write still leaves files that may not be in place: an unprotected damaged one, or
    // a whole one under another name.
    if (rewrite.empty()) {
        report.Complete = std::all_of(report.Files.begin(), report.Files.end(), [](const auto& f) {
            return f.Outcome == TFileOutcome::Complete || f.Outcome == TFileOutcome::Renamed;
        });
        report.Outcome = report.Complete ? TSetOutcome::AllComplete : TSetOutcome::NotAllInPlace;
        return report;
    }
    // Each damaged slice uses up one recovery slice: 7 damaged with 5 at hand need 2 more. Rewrite
    // relies on this test when it takes the first missing.size() entries of its order.
    if (report.DamagedSlices > report.RecoverySlices) {
        report.NeedMore = report.DamagedSlices - report.RecoverySlices;
        report.Outcome = TSetOutcome::NeedsMore;
        return report;
    }
    if (report.DamagedSlices > MaxRebuildSlices) {
        report.Outcome = TSetOutcome::TooMany;
        return report;
    }
    // A run that only checks ends here, before any file is created.
    if (!options.Repair) {
        report.Outcome = TSetOutcome::CanRepair;
        return report;
    }

    // Kept outside the try block, so that the handler can remove the files itself and tell which
    // could not be removed. Entries of files that are not rewritten stay null.
    std::vector<std::unique_ptr<TTempFile>> temps(set.Files.size());
    TRewritten rewritten;
    try {
        rewritten = Rewrite(set, verdicts, rewrite, setName, options, report, temps);
    } catch (const ERepairError& error) {
        // The error is the one to tell; a file of the repair that stays behind is named after it.
        std::string message = error.what();
        bool more = false;
        for (const auto& temp : temps)
            if (temp)
                if (const auto failure = temp->Discard()) {
                    message += "; " + Words(*failure);
                    more = true;
                }
        // Two failures are told in English only: they have no fact that holds both.
        if (more)
            throw ERepairError(message);
        // Rethrown as caught, so its type and its finding reach the caller.
        throw;
    }
    if (rewritten == TRewritten::Unsolved) {
        report.Outcome = TSetOutcome::Unsolved;
        return report;
    }
    // Files without slices that could not be remade keep the set from counting as complete,
    // however well the others went.
    report.Complete = rewritten == TRewritten::Repaired && !unrepairable;
    report.Outcome = report.Complete ? TSetOutcome::Repaired : TSetOutcome::NotEvery;
    return report;
}

namespace {

// Works in stages over the whole set: copies first, then one rebuild for the damaged slices of all
// files together, then the check and rename of each file. RepairSet has already made sure that
// there are enough recovery slices.
TRewritten Rewrite(const TRecoverySet& set, const std::vector<TFileVerdict>& verdicts,
                   const std::vector<std::size_t>& rewrite, const std::string& setName,
                   const TRepairOptions& options, TSetReport& report,
                   std::vector<std::unique_ptr<TTempFile>>& temps) {
    // Every rewritten file starts as a copy of what is there, and gets its damaged slices over
    // it; the known slices come from where they were found.
    std::map<std::string, TDescriptor> open;
    // Opens each path once and keeps it open until Rewrite returns, as the slice descriptions hold
    // bare descriptor numbers.
    const auto fdOf = [&](const std::string& path) {
        auto it = open.find(path);
        if (it == open.end())
            it = open.emplace(path, OpenForReading(path)).first;
        return it->second.Get();
    };
    // Sized once and not changed after this loop, because the slice descriptions point at these
    // strings.
    std::vector<std::string> paths(set.Files.size());
    for (std::size_t i = 0; i < set.Files.size(); ++i)
        paths[i] = verdicts[i].Path;
    // The work in bytes: the copies, every slice read once to rebuild, and the copies read again
    // for their MD5.
    std::uint64_t work = 0;
    // A file of 1000 bytes with 600 of them on disk counts 600 for its copy and 1000 for its MD5,
    // 1600 in all.
    for (const std::size_t i : rewrite)
        work += (verdicts[i].Exists ? std::min(verdicts[i].Size, set.Files[i].Length) : 0) +
                set.Files[i].Length;
    std::uint64_t rebuildWork = 0;
    if (report.DamagedSlices > 0) {
        // Every known slice and one recovery slice for each damaged one.
        for (std::size_t i = 0; i < set.Files.size(); ++i) {
            // For a single file of 2500 bytes in slices of 1000, with slice 2 damaged, this is
            // 2500 less the 500 bytes of that slice plus one recovery slice of 1000: 3000.
            rebuildWork += set.Files[i].Length;
            for (const std::uint32_t s : verdicts[i].Damaged)
                rebuildWork -=
                    std::min(set.SliceSize, set.Files[i].Length - std::uint64_t{s} * set.SliceSize);
        }
        rebuildWork += std::uint64_t{report.DamagedSlices} * set.SliceSize;
    }
    TProgress progress(options.Progress, work + rebuildWork);
    for (const std::size_t i : rewrite) {
        temps[i] = std::make_unique<TTempFile>(set.Folder, setName, i);
        if (verdicts[i].Exists)
            CopyInto(*temps[i], verdicts[i].Path, std::min(verdicts[i].Size, set.Files[i].Length),
                     progress);
        // Brings a short or missing file to its full length. The added bytes read as zeros until
        // rebuilt slices are written over them; an empty file is finished with this.
        if (FileCalls.Truncate(temps[i]->Fd(), static_cast<off_t>(set.Files[i].Length)) != 0)
            throw ERepairError(TFinding{
                .Kind = TFact::RepairWriteFailed, .Name = temps[i]->Path(), .Error = errno});
    }
    std::vector<TKnownSlice> knownSlices;
    std::vector<TMissingSlice> missing;
    for (std::size_t i = 0; i < set.Files.size(); ++i) {
        const TSetFile& file = set.Files[i];
        std::vector<char> damaged(file.SliceCount, 0);
        for (const std::uint32_t s : verdicts[i].Damaged)
            damaged[s] = 1;
        // The last slice may be short: in 2500 bytes with slices of 1000, slice 2 starts at 2000
        // and has 500. SliceCount has to agree with Length, or the subtraction would wrap.
        for (std::uint32_t s = 0; s < file.SliceCount; ++s) {
            const std::uint64_t offset = std::uint64_t{s} * set.SliceSize;
            const std::uint64_t size = std::min(set.SliceSize, file.Length - offset);
            if (damaged[s]) {
                // Needs each file with damaged slices to be in rewrite, since temps[i] is null
                // otherwise. The path pointer stays good because the temporary files are held by
                // pointer.
                missing.push_back(
                    {file.FirstSlice + s, {temps[i]->Fd(), &temps[i]->Path(), offset, size}});
            } else {
                knownSlices.push_back(
                    {file.FirstSlice + s, {fdOf(paths[i]), &paths[i], offset, size}});
            }
        }
    }
    // Nothing may be missing even so, as when only empty files are made again.
    if (!missing.empty()) {
        // The first recovery slices found, or when they cannot solve it, other choices.
        std::vector<std::size_t> order(set.Recovery.size());
        for (std::size_t r = 0; r < order.size(); ++r)
            order[r] = r;
        // The fixed seed gives the same sequence of choices on each run, so an outcome can be
        // reproduced.
        std::mt19937 random(1);
        bool solved = false;
        // The first attempt keeps the order found, later ones shuffle it. Only a singular matrix
        // leads to another attempt; other errors leave the function.
        for (int attempt = 0; attempt < 20 && !solved; ++attempt) {
            if (attempt > 0)
                std::shuffle(order.begin(), order.end(), random);
            std::vector<TRecoveryData> recovery;
            for (std::size_t j = 0; j < missing.size(); ++j) {
                const TRecoverySlice& slice = set.Recovery[order[j]];
                recovery.push_back(
                    {slice.Exponent, {fdOf(slice.Path), &slice.Path, slice.Offset, set.SliceSize}});
            }
            // RebuildSlices counts its bytes from zero, so they are added to what was done before.
            // A singular choice is thrown before any slice is read and leaves the progress where
            // it was.
            const std::uint64_t before = progress.Done();
            try {
                RebuildSlices(
                    set.SliceSize, knownSlices, recovery, missing,
                    {options.Threads, options.MemoryBudget,
                     [&](std::uint64_t done, std::uint64_t) { progress.Set(before + done); }});
            } catch (const ESingularError&) {
                continue;
            }
            solved = true;
        }
        if (!solved) {
            // The remaining work will not be done, so the progress is taken straight to its end.
            progress.Set(work + rebuildWork);
            for (const std::size_t i : rewrite) {
                temps[i]->Remove();
                report.Files[i].Unsolved = true;
            }
            return TRewritten::Unsolved;
        }
    }
    bool allRepaired = true;
    for (const std::size_t i : rewrite) {
        const TSetFile& file = set.Files[i];
        TFileReport& entry = report.Files[i];
        TTempFile& temp = *temps[i];
        // The MD5 covers the whole new file, copied and rebuilt bytes alike, and decides whether
        // it may take the file's name.
        const bool matches = Md5OfFile(temp.Fd(), temp.Path(), file.Length,
                                       [&](std::uint64_t read) { progress.Add(read); }) == file.Md5;
        const std::string target = PathIn(set.Folder, file.Name);
        if (!matches) {
            temp.Remove();
            entry.Outcome = TFileOutcome::RepairFailed;
            allRepaired = false;
            continue;
        }
        temp.Finish();
        // A file damaged under its own name is replaced. Otherwise the name was absent when
        // checked, and a file that has appeared there since is kept: the repaired copy is removed
        // and MatchedButCame tells why.
        if (verdicts[i].Exists && !verdicts[i].FoundByContent) {
            RenameOver(temp.Path(), target);
        } else if (!RenameNoReplace(temp.Path(), target)) {
            temp.Remove();
            entry.Outcome = TFileOutcome::RepairFailed;
            entry.MatchedButCame = true;
            allRepaired = false;
            continue;
        }
        // Must come before the folder is synced: if that throws, the cleanup would otherwise try
        // to unlink a temporary name that the rename has already taken away.
        temp.Keep();
        // The rename itself lasts through a power cut only once the folder is on the disk. A
        // failure here throws although the file already has its name.
        if (const int error = SyncFolder(set.Folder); error != 0)
            throw ERepairError(TFinding{.Kind = TFact::RepairedFolderFailed,
                                        .Name = file.Name,
                                        .Other = set.Folder.empty() ? "." : set.Folder,
                                        .Error = error});
        entry.Outcome = TFileOutcome::Repaired;
    }
    return allRepaired ? TRewritten::Repaired : TRewritten::NotEvery;
}

} // namespace

// The folder is listed once, and the same names serve the reading of the sets and the search by
// content in each of them. An ERepairError from one set passes through, so later sets are not
// tried.
TFolderReport RepairFolder(const std::string& folder, const TRepairOptions& options) {
    const std::vector<std::string> names = RegularFilesIn(folder);
    TSetScan scan = ReadRecoverySets(folder, names);
    TFolderReport report;
    report.Problems = std::move(scan.Problems);
    for (const TRecoverySet& set : scan.Sets)
        report.Sets.push_back(RepairSet(set, names, scan.Par2Files, options));
    // Said only when no other problem already explains why there is no set.
    if (scan.Sets.empty() && report.Problems.empty())
        report.Problems.push_back({.Kind = TFact::NoRecoverySet});
    return report;
}
