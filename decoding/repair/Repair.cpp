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

std::string Quoted(const std::string& name) {
    return QuoteInput(name);
}

// A new file beside the one it repairs, created for this repair alone and removed unless it is
// renamed into place.
class TTempFile {
  public:
    TTempFile(const std::string& folder, const std::string& setName, std::size_t index) {
        for (int attempt = 0;; ++attempt) {
            std::string name = ".quarlin-repair-" + setName + "-" + std::to_string(index);
            if (attempt > 0)
                name.append("-").append(std::to_string(attempt));
            FPath = PathIn(folder, name);
            FFile = TDescriptor(FileCalls.Open(
                FPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
            if (FFile.IsOpen())
                return;
            if (errno != EEXIST || attempt == 100)
                throw ERepairError("Could not create " + Quoted(FPath) + ": " +
                                   std::strerror(errno));
        }
    }
    // On the way out of an error, which is the one to tell.
    ~TTempFile() { Discard(); }
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;

    int Fd() const { return FFile.Get(); }
    const std::string& Path() const { return FPath; }
    // Puts what was written on the disk and closes the file, so that no power cut can leave the
    // name it is renamed to with other bytes than these.
    void Finish() {
        SyncFile(FFile.Get(), FPath);
        if (FFile.Close() != 0)
            throw ERepairError("Could not write " + Quoted(FPath) + ": " + std::strerror(errno));
    }
    // Renamed into place: no longer this repair's to remove.
    void Keep() { FGone = true; }
    void Remove() {
        if (const std::string failure = Discard(); !failure.empty())
            throw ERepairError(failure);
    }
    // Removes the file unless it is gone; what went wrong, or "".
    std::string Discard() {
        if (FGone)
            return "";
        FGone = true;
        // Closed first: on NFS, a file unlinked while open stays as a .nfs file until it is closed.
        FFile.Close();
        if (FileCalls.Unlink(FPath.c_str()) == 0)
            return "";
        return "Could not remove " + Quoted(FPath) + ": " + std::strerror(errno);
    }

  private:
    std::string FPath;
    TDescriptor FFile;
    bool FGone = false;
};

// The errors of copy_file_range that only say it cannot copy between these files.
bool CannotCopyHere(int error) {
    return error == EXDEV || error == EINVAL || error == EOPNOTSUPP || error == ENOSYS;
}

void CopyInto(const TTempFile& temp, const std::string& from, std::uint64_t length,
              TProgress& progress) {
    const TDescriptor source = OpenForReading(from);
    std::uint64_t done = 0;
    // In the kernel, which may share the blocks instead of copying them; through a buffer where it
    // cannot.
    while (done < length) {
        loff_t in = static_cast<loff_t>(done), out = static_cast<loff_t>(done);
        const ssize_t copied = FileCalls.CopyRange(
            source.Get(), &in, temp.Fd(), &out,
            static_cast<std::size_t>(std::min<std::uint64_t>(length - done, 64u << 20)), 0);
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied < 0 && !CannotCopyHere(errno))
            throw ERepairError("Could not copy " + Quoted(from) + " to " + Quoted(temp.Path()) +
                               ": " + std::strerror(errno));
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

std::string SliceText(std::uint32_t damaged, std::uint32_t slices) {
    return std::to_string(damaged) + " of " + std::to_string(slices) + " slices damaged";
}

enum class TRewritten { Repaired, NotEvery, Unsolved };

// Writes every file of rewrite anew beside it, with its damaged slices rebuilt, checks it, and
// renames it into place; the files it creates are temps'.
TRewritten Rewrite(const TRecoverySet& set, const std::vector<TFileVerdict>& verdicts,
                   const std::vector<std::size_t>& rewrite, const std::string& setName,
                   const TRepairOptions& options, TSetReport& report,
                   std::vector<std::unique_ptr<TTempFile>>& temps);

} // namespace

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
        const std::string foundAs =
            verdict.FoundByContent ? verdict.Path.substr(verdict.Path.rfind('/') + 1) : "";
        entry.FoundAs = foundAs;
        if (verdict.IsComplete(file)) {
            entry.Outcome = TFileOutcome::Complete;
            entry.Line = Quoted(file.Name) + ": complete";
            if (verdict.FoundByContent) {
                if (options.Repair &&
                    RenameNoReplace(verdict.Path, PathIn(set.Folder, file.Name))) {
                    entry.Outcome = TFileOutcome::Renamed;
                    entry.Line = Quoted(file.Name) + ": found as " + Quoted(foundAs) +
                                 ", complete, and renamed back";
                } else {
                    entry.Outcome = TFileOutcome::Damaged;
                    entry.Line = Quoted(file.Name) + ": found as " + Quoted(foundAs) +
                                 ", complete" +
                                 (options.Repair ? ", but not renamed back, as "
                                                   "a file of its name came"
                                                 : "");
                }
            }
        } else {
            if (!verdict.Exists) {
                entry.Outcome = TFileOutcome::Missing;
                entry.Line = Quoted(file.Name) + ": missing";
            } else {
                entry.Outcome = TFileOutcome::Damaged;
                entry.Line = Quoted(file.Name) + ": " +
                             (foundAs.empty() ? "" : "found as " + Quoted(foundAs) + ", ") +
                             (file.Protected ? SliceText(entry.DamagedSlices, entry.Slices)
                                             : "does not match its MD5");
                if (verdict.Size != file.Length)
                    entry.Line += ", " + std::to_string(verdict.Size) + " bytes long instead of " +
                                  std::to_string(file.Length);
            }
            // Only an empty file can be made again without slices.
            if (file.Protected || file.Length == 0) {
                rewrite.push_back(i);
            } else {
                entry.Line += "; the set does not protect it, so it cannot be repaired";
                unrepairable = true;
            }
        }
        report.Files.push_back(std::move(entry));
    }

    const std::string counts = SliceText(report.DamagedSlices, report.InputSlices) + ", " +
                               std::to_string(report.RecoverySlices) + " recovery slice" +
                               (report.RecoverySlices == 1 ? "" : "s") + " found";
    if (rewrite.empty()) {
        report.Complete = std::all_of(report.Files.begin(), report.Files.end(), [](const auto& f) {
            return f.Outcome == TFileOutcome::Complete || f.Outcome == TFileOutcome::Renamed;
        });
        report.Line =
            "recovery set " + setName + ": " +
            (report.Complete ? "all " + std::to_string(set.Files.size()) + " files complete"
                             : "every file found, not every one in place");
        return report;
    }
    if (report.DamagedSlices > report.RecoverySlices) {
        report.NeedMore = report.DamagedSlices - report.RecoverySlices;
        report.Line = "recovery set " + setName + ": " + counts + ": needs " +
                      std::to_string(report.NeedMore) + " more recovery slice" +
                      (report.NeedMore == 1 ? "" : "s");
        return report;
    }
    if (report.DamagedSlices > MaxRebuildSlices) {
        report.Line = "recovery set " + setName + ": " + counts + ": more than the " +
                      std::to_string(MaxRebuildSlices) + " slices one repair can rebuild";
        return report;
    }
    if (!options.Repair) {
        report.Line = "recovery set " + setName + ": " + counts + ": can be repaired";
        return report;
    }

    std::vector<std::unique_ptr<TTempFile>> temps(set.Files.size());
    TRewritten rewritten;
    try {
        rewritten = Rewrite(set, verdicts, rewrite, setName, options, report, temps);
    } catch (const ERepairError& error) {
        // The error is the one to tell; a file of the repair that stays behind is named after it.
        std::string message = error.what();
        for (const auto& temp : temps)
            if (temp)
                if (const std::string failure = temp->Discard(); !failure.empty())
                    message += "; " + failure;
        throw ERepairError(message);
    }
    if (rewritten == TRewritten::Unsolved) {
        report.Line = "recovery set " + setName + ": " + counts +
                      ": these recovery slices cannot rebuild the damage";
        return report;
    }
    report.Complete = rewritten == TRewritten::Repaired && !unrepairable;
    report.Line = "recovery set " + setName + ": " + counts + ": " +
                  (report.Complete ? "repaired" : "not every file could be repaired");
    return report;
}

namespace {

TRewritten Rewrite(const TRecoverySet& set, const std::vector<TFileVerdict>& verdicts,
                   const std::vector<std::size_t>& rewrite, const std::string& setName,
                   const TRepairOptions& options, TSetReport& report,
                   std::vector<std::unique_ptr<TTempFile>>& temps) {
    // Every rewritten file starts as a copy of what is there, and gets its damaged slices over
    // it; the known slices come from where they were found.
    std::map<std::string, TDescriptor> open;
    const auto fdOf = [&](const std::string& path) {
        auto it = open.find(path);
        if (it == open.end())
            it = open.emplace(path, OpenForReading(path)).first;
        return it->second.Get();
    };
    std::vector<std::string> paths(set.Files.size());
    for (std::size_t i = 0; i < set.Files.size(); ++i)
        paths[i] = verdicts[i].Path;
    // The work in bytes: the copies, every slice read once to rebuild, and the copies read again
    // for their MD5.
    std::uint64_t work = 0;
    for (const std::size_t i : rewrite)
        work += (verdicts[i].Exists ? std::min(verdicts[i].Size, set.Files[i].Length) : 0) +
                set.Files[i].Length;
    std::uint64_t rebuildWork = 0;
    if (report.DamagedSlices > 0) {
        // Every known slice and one recovery slice for each damaged one.
        for (std::size_t i = 0; i < set.Files.size(); ++i) {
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
        if (FileCalls.Truncate(temps[i]->Fd(), static_cast<off_t>(set.Files[i].Length)) != 0)
            throw ERepairError("Could not write " + Quoted(temps[i]->Path()) + ": " +
                               std::strerror(errno));
    }
    std::vector<TKnownSlice> knownSlices;
    std::vector<TMissingSlice> missing;
    for (std::size_t i = 0; i < set.Files.size(); ++i) {
        const TSetFile& file = set.Files[i];
        std::vector<char> damaged(file.SliceCount, 0);
        for (const std::uint32_t s : verdicts[i].Damaged)
            damaged[s] = 1;
        for (std::uint32_t s = 0; s < file.SliceCount; ++s) {
            const std::uint64_t offset = std::uint64_t{s} * set.SliceSize;
            const std::uint64_t size = std::min(set.SliceSize, file.Length - offset);
            if (damaged[s]) {
                missing.push_back(
                    {file.FirstSlice + s, {temps[i]->Fd(), &temps[i]->Path(), offset, size}});
            } else {
                knownSlices.push_back(
                    {file.FirstSlice + s, {fdOf(paths[i]), &paths[i], offset, size}});
            }
        }
    }
    if (!missing.empty()) {
        // The first recovery slices found, or when they cannot solve it, other choices.
        std::vector<std::size_t> order(set.Recovery.size());
        for (std::size_t r = 0; r < order.size(); ++r)
            order[r] = r;
        std::mt19937 random(1);
        bool solved = false;
        for (int attempt = 0; attempt < 20 && !solved; ++attempt) {
            if (attempt > 0)
                std::shuffle(order.begin(), order.end(), random);
            std::vector<TRecoveryData> recovery;
            for (std::size_t j = 0; j < missing.size(); ++j) {
                const TRecoverySlice& slice = set.Recovery[order[j]];
                recovery.push_back(
                    {slice.Exponent, {fdOf(slice.Path), &slice.Path, slice.Offset, set.SliceSize}});
            }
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
            progress.Set(work + rebuildWork);
            for (const std::size_t i : rewrite) {
                temps[i]->Remove();
                report.Files[i].Line += "; these recovery slices cannot rebuild it";
            }
            return TRewritten::Unsolved;
        }
    }
    bool allRepaired = true;
    for (const std::size_t i : rewrite) {
        const TSetFile& file = set.Files[i];
        TFileReport& entry = report.Files[i];
        TTempFile& temp = *temps[i];
        const bool matches = Md5OfFile(temp.Fd(), temp.Path(), file.Length,
                                       [&](std::uint64_t read) { progress.Add(read); }) == file.Md5;
        const std::string target = PathIn(set.Folder, file.Name);
        if (!matches) {
            temp.Remove();
            entry.Outcome = TFileOutcome::RepairFailed;
            entry.Line += "; the repaired file did not match its MD5, so " + Quoted(file.Name) +
                          " was left as it was";
            allRepaired = false;
            continue;
        }
        temp.Finish();
        if (verdicts[i].Exists && !verdicts[i].FoundByContent) {
            RenameOver(temp.Path(), target);
        } else if (!RenameNoReplace(temp.Path(), target)) {
            temp.Remove();
            entry.Outcome = TFileOutcome::RepairFailed;
            entry.Line += "; repaired, but a file " + Quoted(file.Name) +
                          " came meanwhile and was left as it was";
            allRepaired = false;
            continue;
        }
        temp.Keep();
        if (const int error = SyncFolder(set.Folder); error != 0)
            throw ERepairError(Quoted(file.Name) + " was repaired, but the folder " +
                               Quoted(set.Folder.empty() ? "." : set.Folder) +
                               " could not be written: " + std::strerror(error));
        entry.Outcome = TFileOutcome::Repaired;
        entry.Line += ": repaired";
    }
    return allRepaired ? TRewritten::Repaired : TRewritten::NotEvery;
}

} // namespace

std::vector<std::string> TFolderReport::Lines() const {
    std::vector<std::string> lines;
    for (const TFinding& problem : Problems)
        lines.push_back(Words(problem));
    for (const TSetReport& set : Sets) {
        for (const TFileReport& file : set.Files)
            lines.push_back(file.Line);
        lines.push_back(set.Line);
    }
    return lines;
}

TFolderReport RepairFolder(const std::string& folder, const TRepairOptions& options) {
    const std::vector<std::string> names = RegularFilesIn(folder);
    TSetScan scan = ReadRecoverySets(folder, names);
    TFolderReport report;
    report.Problems = std::move(scan.Problems);
    for (const TRecoverySet& set : scan.Sets)
        report.Sets.push_back(RepairSet(set, names, scan.Par2Files, options));
    if (scan.Sets.empty() && report.Problems.empty())
        report.Problems.push_back({.Kind = TFact::NoRecoverySet});
    return report;
}
