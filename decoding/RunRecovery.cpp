#include "decoding/RunRecovery.h"

#include "decoding/fields/Names.h"
#include "decoding/repair/Progress.h"
#include "decoding/repair/RecoverySet.h"
#include "decoding/repair/RepairFiles.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <span>
#include <utility>

namespace {

using TIdentityKey = std::pair<dev_t, ino_t>;

std::optional<TIdentityKey> IdentityOf(const std::string& path, bool regular) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || (regular && !S_ISREG(info.st_mode)))
        return std::nullopt;
    return TIdentityKey{info.st_dev, info.st_ino};
}

std::string NameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// A folder as the repair wing lists it: the current one is ".".
std::string ListedFolder(const std::string& folder) {
    return folder.empty() ? "." : folder;
}

// A line of RepairSet's without the quoted name it begins with.
std::string BodyOf(const TFileReport& entry) {
    const std::string prefix = QuoteInput(entry.Name) + ": ";
    return entry.Line.starts_with(prefix) ? entry.Line.substr(prefix.size()) : entry.Line;
}

std::string Plural(std::uint32_t count, const std::string& what) {
    return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

// Reads of one file's slices that the check still has to make.
struct TReadJob {
    std::size_t Set = 0, File = 0;
    std::vector<std::uint32_t> Slices;
    std::uint64_t Bytes = 0;
};

} // namespace

std::vector<std::string> TRecoveryReport::Lines() const {
    std::vector<std::string> lines = Problems;
    for (const TRecoverySetReport& set : Sets)
        for (const TRecoveryFile& file : set.Files) {
            if (file.Renamed)
                lines.push_back(file.RenameLine);
            lines.push_back(file.Line);
        }
    return lines;
}

// A set being checked, and what is known of its files.
struct TCheckedSet {
    TRecoverySet Set;
    std::vector<std::string> Names, Par2Files;
    std::vector<std::optional<TFileVerdict>> Verdicts;
    std::vector<bool> FromRun;
    // The name a file of the run had before the check renamed it to the set's.
    std::vector<std::string> RenamedFrom;
    std::size_t Folder = 0;
    TRecoverySetReport Report;
};

struct TRunRecovery::TState {
    std::vector<TCheckedSet> Sets;
    // The problems met reading each folder's sets.
    std::vector<std::vector<std::string>> Problems;
    // Damage of the run's own that no set covers.
    bool Uncovered = false;
    bool Checked = false;
};

TRunRecovery::TRunRecovery() : F(std::make_unique<TState>()) {}
TRunRecovery::~TRunRecovery() = default;

namespace {

// The report of a set from what RepairSet said of it, checking or repairing.
TRecoverySetReport ReportOf(const TCheckedSet& checked, const TSetReport& set, bool repairing) {
    TRecoverySetReport report;
    report.Folder = checked.Set.Folder;
    report.Name = HexOf(checked.Set.Id).substr(0, 8);
    report.DamagedSlices = set.DamagedSlices;
    report.RecoverySlices = set.RecoverySlices;
    report.NeedMore = set.NeedMore;
    bool mendable = set.NeedMore == 0 && set.DamagedSlices <= MaxRebuildSlices;
    const std::string found = ", " + Plural(set.RecoverySlices, "recovery slice") + " found: ";
    const std::string verdict = set.NeedMore > 0
                                    ? "needs " + Plural(set.NeedMore, "more recovery slice")
                                    : (set.DamagedSlices > MaxRebuildSlices
                                           ? "more than the " + std::to_string(MaxRebuildSlices) +
                                                 " slices one repair can rebuild"
                                           : "can be repaired");
    for (std::size_t i = 0; i < set.Files.size(); ++i) {
        const TFileReport& entry = set.Files[i];
        const TSetFile& file = checked.Set.Files[i];
        TRecoveryFile line;
        line.Name = entry.Name;
        line.Outcome = entry.Outcome;
        line.FromRun = checked.FromRun[i];
        line.FoundAs = entry.FoundAs;
        if (!checked.RenamedFrom[i].empty()) {
            line.FoundAs = checked.RenamedFrom[i];
            line.Renamed = true;
        }
        const std::string name = entry.Name + ": ";
        switch (entry.Outcome) {
        case TFileOutcome::Complete:
            line.Line = name + "verified by its recovery set";
            break;
        case TFileOutcome::Renamed:
            line.Renamed = true;
            line.Line = name + "verified by its recovery set";
            break;
        case TFileOutcome::Repaired:
            line.Line = name + "repaired";
            break;
        case TFileOutcome::Damaged:
        case TFileOutcome::Missing:
        case TFileOutcome::RepairFailed:
            report.Damaged = true;
            if (repairing) {
                line.Line = name + BodyOf(entry);
            } else if (entry.DamagedSlices == 0 && !entry.FoundAs.empty() &&
                       entry.Outcome == TFileOutcome::Damaged &&
                       checked.Verdicts[i]->IsComplete(file)) {
                line.Line = name + "found as " + QuoteInput(entry.FoundAs) +
                            ", complete: can be renamed back";
            } else if (!file.Protected && file.Length > 0) {
                // Its own line says it cannot be repaired.
                line.Line = name + BodyOf(entry);
                mendable = false;
            } else {
                line.Line = name + BodyOf(entry) + found + verdict;
            }
            break;
        }
        // The name it was found under is the folder's, whatever its bytes.
        if (line.Renamed)
            line.RenameLine = DesktopName(line.FoundAs) + ": renamed to " + line.Name;
        report.Files.push_back(std::move(line));
    }
    report.CanRepair = report.Damaged && mendable && !repairing;
    return report;
}

// The run's file at each identity.
std::map<TIdentityKey, std::size_t> RunFilesById(const TRunOutputs& run) {
    std::map<TIdentityKey, std::size_t> byId;
    for (std::size_t k = 0; k < run.Files.size(); ++k)
        byId[{run.Files[k].Identity.Device, run.Files[k].Identity.Inode}] = k;
    return byId;
}

} // namespace

TRecoveryReport TRunRecovery::Check(TRunOutputs& run, const TRecoveryProgress& progress) {
    F->Sets.clear();
    F->Problems.clear();
    F->Checked = false;
    const std::map<TIdentityKey, std::size_t> runById = RunFilesById(run);
    std::set<TIdentityKey> seenFolders, covered;
    std::vector<TReadJob> jobs;
    for (const std::string& named : run.Folders) {
        const std::string folder = ListedFolder(named);
        const auto folderId = IdentityOf(folder, false);
        if (!folderId || !seenFolders.insert(*folderId).second)
            continue;
        std::vector<std::string> names = RegularFilesIn(folder);
        // The recovery slices are checked only where there is damage to repair.
        TSetScan scan = ReadRecoverySetsUnverified(folder, names);
        const std::size_t folderIndex = F->Problems.size();
        F->Problems.emplace_back();
        // Which of the folder's files are the run's, by name.
        std::map<std::string, std::size_t> runByName;
        for (const std::string& name : names)
            if (const auto id = IdentityOf(PathIn(folder, name), true))
                if (const auto it = runById.find(*id); it != runById.end())
                    runByName[name] = it->second;
        std::vector<std::string> runNames;
        for (const auto& [name, k] : runByName)
            runNames.push_back(name);
        bool anySet = false;
        for (TRecoverySet& set : scan.Sets) {
            // A set is the run's when it protects a file the run wrote, or the run wrote some of
            // its recovery slices; other sets of the folder are not this run's business.
            bool ours = false;
            for (const TSetFile& file : set.Files)
                ours = ours || runByName.contains(file.Name);
            for (const TRecoverySlice& slice : set.Recovery)
                ours = ours || runByName.contains(NameOf(slice.Path));
            std::vector<std::optional<std::string>> byContent(set.Files.size());
            for (std::size_t i = 0; i < set.Files.size(); ++i)
                if (!IdentityOf(PathIn(folder, set.Files[i].Name), false)) {
                    byContent[i] = FindByContent(set, i, runNames, scan.Par2Files);
                    ours = ours || byContent[i].has_value();
                }
            if (!ours)
                continue;
            anySet = true;
            TCheckedSet checked;
            checked.Names = names;
            checked.Par2Files = scan.Par2Files;
            checked.Verdicts.resize(set.Files.size());
            checked.FromRun.resize(set.Files.size(), false);
            checked.RenamedFrom.resize(set.Files.size());
            checked.Folder = folderIndex;
            const std::size_t index = F->Sets.size();
            for (std::size_t i = 0; i < set.Files.size(); ++i) {
                const TSetFile& file = set.Files[i];
                std::string path = PathIn(folder, file.Name);
                bool foundByContent = false;
                // Two files of the set alike in length and first 16 KiB find the same one.
                if (byContent[i] && runByName.contains(*byContent[i])) {
                    const std::string from = PathIn(folder, *byContent[i]);
                    if (RenameNoReplace(from, path)) {
                        checked.RenamedFrom[i] = *byContent[i];
                        std::replace(checked.Names.begin(), checked.Names.end(), *byContent[i],
                                     file.Name);
                        run.Files[runByName.at(*byContent[i])].Path = path;
                        runByName[file.Name] = runByName.at(*byContent[i]);
                        runByName.erase(*byContent[i]);
                    } else {
                        path = from;
                        foundByContent = true;
                    }
                } else if (!IdentityOf(path, false)) {
                    if (const auto other = FindByContent(set, i, names, scan.Par2Files)) {
                        path = PathIn(folder, *other);
                        foundByContent = true;
                    }
                }
                TFileVerdict verdict;
                verdict.Path = path;
                verdict.FoundByContent = foundByContent;
                struct stat info {};
                verdict.Exists = lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
                TReadJob job{index, i, {}, 0};
                std::vector<std::uint32_t> all(file.SliceCount);
                for (std::uint32_t s = 0; s < file.SliceCount; ++s)
                    all[s] = s;
                if (!verdict.Exists) {
                    verdict.Damaged = all;
                    checked.Verdicts[i] = verdict;
                    continue;
                }
                verdict.Size = static_cast<std::uint64_t>(info.st_size);
                const auto run_it = runById.find({info.st_dev, info.st_ino});
                const TRunOutput* mine =
                    run_it == runById.end() ? nullptr : &run.Files[run_it->second];
                if (mine)
                    covered.insert({info.st_dev, info.st_ino});
                checked.FromRun[i] = mine != nullptr;
                if (!file.Protected) {
                    // Checked whole, by its MD5: nothing to gain from the pieces.
                    checked.Verdicts[i] = VerifyByReading(set, i, path);
                    checked.Verdicts[i]->FoundByContent = foundByContent;
                    continue;
                }
                if (mine && mine->Created) {
                    const TQuickVerdict quick = VerifyWithoutReading(set, i, mine->Pieces);
                    const bool sound =
                        mine->WhollyWritten &&
                        std::all_of(mine->Pieces.begin(), mine->Pieces.end(),
                                    [](const TWrittenPiece& piece) { return piece.Good; });
                    // Every section checked out, yet the set disagrees: the file was damaged
                    // before it was posted, and only reading all of it tells where.
                    job.Slices = sound && !quick.ToRead.empty() ? all : quick.ToRead;
                } else {
                    job.Slices = all;
                }
                for (const std::uint32_t s : job.Slices)
                    job.Bytes +=
                        std::min(set.SliceSize, file.Length - std::uint64_t{s} * set.SliceSize);
                checked.Verdicts[i] = verdict;
                if (!job.Slices.empty())
                    jobs.push_back(std::move(job));
            }
            checked.Set = std::move(set);
            F->Sets.push_back(std::move(checked));
        }
        if (anySet) {
            F->Problems.back() = std::move(scan.Problems);
            // A PAR2 file of the run's is the set's business: damage in it is the set's.
            for (const std::string& name : scan.Par2Files)
                if (const auto it = runByName.find(name); it != runByName.end())
                    covered.insert({run.Files[it->second].Identity.Device,
                                    run.Files[it->second].Identity.Inode});
        }
    }

    // The reads, in batches that keep the progress going.
    std::uint64_t total = 0;
    for (const TReadJob& job : jobs)
        total += job.Bytes;
    TProgress ticker(progress, total);
    constexpr std::uint64_t BatchBytes = 32u << 20;
    for (const TReadJob& job : jobs) {
        TCheckedSet& checked = F->Sets[job.Set];
        const TSetFile& file = checked.Set.Files[job.File];
        TFileVerdict& verdict = *checked.Verdicts[job.File];
        // Without slice checksums the file is checked whole, at once.
        const std::size_t step = file.Slices.size() != file.SliceCount
                                     ? job.Slices.size()
                                     : static_cast<std::size_t>(std::max<std::uint64_t>(
                                           1, BatchBytes / checked.Set.SliceSize));
        for (std::size_t at = 0; at < job.Slices.size(); at += step) {
            const std::span<const std::uint32_t> batch(job.Slices.data() + at,
                                                       std::min(step, job.Slices.size() - at));
            const std::vector<std::uint32_t> damaged =
                DamagedSlicesOf(checked.Set, job.File, verdict.Path, batch);
            verdict.Damaged.insert(verdict.Damaged.end(), damaged.begin(), damaged.end());
            std::uint64_t bytes = 0;
            for (const std::uint32_t s : batch)
                bytes += std::min(checked.Set.SliceSize,
                                  file.Length - std::uint64_t{s} * checked.Set.SliceSize);
            // Never past the total, whatever the batches' sizes.
            ticker.Set(std::min(ticker.Done() + bytes, total));
        }
        std::sort(verdict.Damaged.begin(), verdict.Damaged.end());
    }
    ticker.Set(total);

    for (TCheckedSet& checked : F->Sets) {
        const auto whole = [&](std::size_t i) {
            return checked.Verdicts[i]->IsComplete(checked.Set.Files[i]);
        };
        bool damaged = false;
        for (std::size_t i = 0; i < checked.Set.Files.size(); ++i)
            damaged = damaged || !whole(i);
        if (!damaged || RecoverySlicesSound(checked.Set))
            continue;
        // A damaged recovery packet: the folder is read again as a repair reads it.
        TSetScan again = ReadRecoverySets(checked.Set.Folder, checked.Names);
        F->Problems[checked.Folder] = std::move(again.Problems);
        checked.Set.Recovery.clear();
        for (const TRecoverySet& set : again.Sets)
            if (set.Id == checked.Set.Id)
                checked.Set.Recovery = set.Recovery;
    }

    F->Uncovered = run.UntrackedDamage;
    for (const TRunOutput& file : run.Files)
        if (file.Damaged && !covered.contains({file.Identity.Device, file.Identity.Inode}))
            F->Uncovered = true;
    TRecoveryReport report;
    for (const auto& problems : F->Problems)
        report.Problems.insert(report.Problems.end(), problems.begin(), problems.end());
    report.DamageRemains = F->Uncovered;
    for (TCheckedSet& checked : F->Sets) {
        const TSetReport set = RepairSet(checked.Set, checked.Names, checked.Par2Files,
                                         {.Repair = false}, checked.Verdicts);
        checked.Report = ReportOf(checked, set, false);
        report.Sets.push_back(checked.Report);
        report.CanRepair = report.CanRepair || checked.Report.CanRepair;
        report.DamageRemains = report.DamageRemains || checked.Report.Damaged;
    }
    F->Checked = true;
    return report;
}

TRecoveryReport TRunRecovery::Repair(TRunOutputs& run, const TRecoveryProgress& progress) {
    if (!F->Checked)
        Check(run, progress);
    // What is repaired is no longer what was checked: the next repair checks again.
    F->Checked = false;
    std::size_t mendable = 0;
    for (const TCheckedSet& checked : F->Sets)
        mendable += checked.Report.CanRepair ? 1 : 0;
    // Each set's share of the progress.
    constexpr std::uint64_t Share = 1u << 20;
    std::uint64_t finished = 0;
    const std::uint64_t total = mendable * Share;
    TRecoveryReport report;
    for (const auto& problems : F->Problems)
        report.Problems.insert(report.Problems.end(), problems.begin(), problems.end());
    report.DamageRemains = F->Uncovered;
    for (TCheckedSet& checked : F->Sets) {
        if (checked.Report.CanRepair) {
            TRepairOptions options;
            options.Progress = [&](std::uint64_t done, std::uint64_t all) {
                if (progress)
                    progress(finished + (all == 0 ? Share : done * Share / all), total);
            };
            const TSetReport set =
                RepairSet(checked.Set, checked.Names, checked.Par2Files, options, checked.Verdicts);
            finished += Share;
            checked.Report = ReportOf(checked, set, true);
            // A file renamed back is the run's own under its new name.
            for (std::size_t i = 0; i < set.Files.size(); ++i)
                if (set.Files[i].Outcome == TFileOutcome::Renamed)
                    for (TRunOutput& file : run.Files)
                        if (NameOf(file.Path) == set.Files[i].FoundAs &&
                            IdentityOf(PathIn(checked.Set.Folder, set.Files[i].Name), true) ==
                                TIdentityKey{file.Identity.Device, file.Identity.Inode})
                            file.Path = PathIn(checked.Set.Folder, set.Files[i].Name);
        }
        report.Sets.push_back(checked.Report);
        report.DamageRemains = report.DamageRemains || checked.Report.Damaged;
    }
    return report;
}
