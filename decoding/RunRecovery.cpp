#include "decoding/RunRecovery.h"

#include "decoding/fields/Names.h"
#include "decoding/repair/Progress.h"
#include "decoding/repair/RecoverySet.h"
#include "decoding/repair/RepairFiles.h"
#include "decoding/report/Words.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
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

std::uint64_t SliceBytes(const TRecoverySet& set, const TSetFile& file, std::uint32_t slice) {
    return std::min(set.SliceSize, file.Length - std::uint64_t{slice} * set.SliceSize);
}

std::vector<std::uint32_t> AllSlices(const TSetFile& file) {
    std::vector<std::uint32_t> all(file.SliceCount);
    for (std::uint32_t s = 0; s < file.SliceCount; ++s)
        all[s] = s;
    return all;
}

// Reads of one file's slices that the check still has to make.
struct TReadJob {
    std::size_t Set = 0, File = 0;
    std::vector<std::uint32_t> Slices;
    std::uint64_t Bytes = 0;
    // The run's file that may be a copy of this one, which is at the set's name: compared first.
    std::optional<std::size_t> Copy;
    TIdentityKey Identity{};
};

// A folder the run wrote into, as the check lists it.
struct TRunFolder {
    std::string Path;
    std::vector<std::string> Names, Par2Files;
    // Its files that are the run's, by name, and those that its sets name.
    std::map<std::string, std::size_t> RunByName;
    std::set<std::string> Named;
};

std::set<std::string> NamesOf(const std::vector<TRecoverySet>& sets) {
    std::set<std::string> names;
    for (const TRecoverySet& set : sets)
        for (const TSetFile& file : set.Files)
            names.insert(file.Name);
    return names;
}

// The slices of the set's file i to read: those that the pieces the run wrote into it cannot vouch
// for, when the run created it; else all.
std::vector<std::uint32_t> SlicesToRead(const TRecoverySet& set, std::size_t i,
                                        const TRunOutput* mine) {
    if (!mine || !mine->Created)
        return AllSlices(set.Files[i]);
    const TQuickVerdict quick = VerifyWithoutReading(set, i, mine->Pieces);
    const bool sound =
        mine->WhollyWritten && std::all_of(mine->Pieces.begin(), mine->Pieces.end(),
                                           [](const TWrittenPiece& piece) { return piece.Good; });
    // Every section checked out, yet the set disagrees: the file was damaged before it was
    // posted, and only reading all of it tells where.
    return sound && !quick.ToRead.empty() ? AllSlices(set.Files[i]) : quick.ToRead;
}

// The first slice of file that lies wholly within good pieces, which follow each other without a
// gap.
std::optional<std::uint32_t> WrittenSlice(const TRecoverySet& set, const TSetFile& file,
                                          std::span<const TWrittenPiece> written) {
    std::vector<TWrittenPiece> pieces;
    for (const TWrittenPiece& piece : written)
        if (piece.Good)
            pieces.push_back(piece);
    std::sort(pieces.begin(), pieces.end(),
              [](const TWrittenPiece& a, const TWrittenPiece& b) { return a.Offset < b.Offset; });
    // The run of pieces so far, from its first byte to past its last.
    std::uint64_t start = 0, end = 0;
    for (const TWrittenPiece& piece : pieces) {
        if (piece.Offset > end)
            start = piece.Offset;
        end = std::max(end, piece.Offset + piece.Size);
        const std::uint64_t slice = (start + set.SliceSize - 1) / set.SliceSize;
        if (slice < file.SliceCount &&
            slice * set.SliceSize + SliceBytes(set, file, static_cast<std::uint32_t>(slice)) <= end)
            return static_cast<std::uint32_t>(slice);
    }
    return std::nullopt;
}

// A file of runNames, the run's in folder that no set names, of the length of the set's file i and
// holding a slice of it where the run wrote one: the file under another name when its first 16 KiB
// are not there to find it by. One slice of each such file is read.
std::optional<std::string> FindBySlices(const TRecoverySet& set, std::size_t i,
                                        const std::vector<std::string>& runNames,
                                        const TRunFolder& folder, const TRunOutputs& run) {
    const TSetFile& file = set.Files[i];
    if (file.SliceCount == 0 || file.Slices.size() != file.SliceCount)
        return std::nullopt;
    for (const std::string& name : runNames) {
        const std::string path = PathIn(set.Folder, name);
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 ||
            static_cast<std::uint64_t>(info.st_size) != file.Length)
            continue;
        if (const auto slice = WrittenSlice(set, file, run.Files[folder.RunByName.at(name)].Pieces))
            if (DamagedSlicesOf(set, i, path, std::span(&*slice, 1)).empty())
                return name;
    }
    return std::nullopt;
}

// Whether the files at a and b both begin with the same length bytes; read hears of each stretch
// compared, by its size.
bool SameBytes(const std::string& a, const std::string& b, std::uint64_t length,
               const std::function<void(std::uint64_t)>& read) {
    const TDescriptor first = OpenForReading(a), second = OpenForReading(b);
    std::vector<char> one(1 << 20), other(one.size());
    for (std::uint64_t done = 0; done < length;) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(one.size(), length - done));
        if (ReadAt(first.Get(), a, done, one.data(), want) != want ||
            ReadAt(second.Get(), b, done, other.data(), want) != want ||
            std::memcmp(one.data(), other.data(), want) != 0)
            return false;
        done += want;
        read(want);
    }
    return true;
}

} // namespace

// A set being checked, and what is known of its files.
struct TCheckedSet {
    TRecoverySet Set;
    // Where its PAR2 files are, which is another folder than its files' for a set beside the
    // run's inputs, and their names.
    std::string Par2Folder;
    std::vector<std::string> Par2Names;
    std::vector<std::optional<TFileVerdict>> Verdicts;
    std::vector<bool> FromRun;
    // The name a file of the run had before the check renamed it to the set's, or removed it as a
    // copy of the file there (Removed).
    std::vector<std::string> RenamedFrom;
    std::vector<bool> Removed;
    std::size_t Folder = 0;
    TRecoverySetReport Report;
};

struct TRunRecovery::TState {
    std::vector<TCheckedSet> Sets;
    // The problems met reading each folder's sets.
    std::vector<std::vector<TFinding>> Problems;
    // Damage of the run's own that no set covers.
    bool Uncovered = false;
    bool Checked = false;
};

TRunRecovery::TRunRecovery() : F(std::make_unique<TState>()) {}
TRunRecovery::~TRunRecovery() = default;

namespace {

// The part of a PAR2 file's name that the files of one set share: movie for movie.par2 and
// movie.vol03+04.par2.
std::string Par2Stem(const std::string& name) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::size_t end = lower.rfind(".vol");
    if (end == std::string::npos || end == 0)
        end = lower.ends_with(".par2") ? lower.size() - 5 : lower.size();
    return name.substr(0, end);
}

std::vector<std::string> SetPar2Files(const TCheckedSet& checked) {
    std::set<std::string> paths, stems;
    for (const TRecoverySlice& slice : checked.Set.Recovery)
        paths.insert(slice.Path);
    std::vector<std::string> holding;
    for (const std::string& name : checked.Par2Names)
        if (paths.contains(PathIn(checked.Par2Folder, name))) {
            holding.push_back(name);
            stems.insert(Par2Stem(name));
        }
    for (const std::string& name : checked.Par2Names)
        if (!paths.contains(PathIn(checked.Par2Folder, name)) && stems.contains(Par2Stem(name)))
            holding.push_back(name);
    return holding;
}

// The report of a set from what RepairSet said of it, checking or repairing.
TRecoverySetReport ReportOf(const TCheckedSet& checked, const TSetReport& set, bool repairing) {
    TRecoverySetReport report;
    report.Folder = checked.Par2Folder;
    report.Name = HexOf(checked.Set.Id).substr(0, 8);
    report.DamagedSlices = set.DamagedSlices;
    report.RecoverySlices = set.RecoverySlices;
    report.NeedMore = set.NeedMore;
    report.Par2Files = SetPar2Files(checked);
    report.MaxRebuild = MaxRebuildSlices;
    bool mendable = set.NeedMore == 0 && set.DamagedSlices <= MaxRebuildSlices;
    for (std::size_t i = 0; i < set.Files.size(); ++i) {
        const TFileReport& entry = set.Files[i];
        const TSetFile& file = checked.Set.Files[i];
        TRecoveryFile line;
        line.Name = entry.Name;
        line.Outcome = entry.Outcome;
        line.FromRun = checked.FromRun[i];
        line.FoundAs = entry.FoundAs;
        line.Found = entry;
        if (!checked.RenamedFrom[i].empty()) {
            line.FoundAs = checked.RenamedFrom[i];
            line.Renamed = true;
        }
        line.Removed = checked.Removed[i];
        switch (entry.Outcome) {
        case TFileOutcome::Complete:
            line.Says = TRecoveryLine::Verified;
            break;
        case TFileOutcome::Renamed:
            line.Renamed = true;
            line.Says = TRecoveryLine::Verified;
            break;
        case TFileOutcome::Repaired:
            line.Says = TRecoveryLine::Repaired;
            break;
        case TFileOutcome::Damaged:
        case TFileOutcome::Missing:
        case TFileOutcome::RepairFailed:
            report.Damaged = true;
            if (repairing) {
                line.Says = TRecoveryLine::Damage;
            } else if (entry.DamagedSlices == 0 && !entry.FoundAs.empty() &&
                       entry.Outcome == TFileOutcome::Damaged &&
                       checked.Verdicts[i]->IsComplete(file)) {
                line.Says = TRecoveryLine::RenameBack;
            } else if (!file.Protected && file.Length > 0) {
                // Its own line says it cannot be repaired.
                line.Says = TRecoveryLine::Damage;
                mendable = false;
            } else {
                line.Says = TRecoveryLine::Mendable;
            }
            break;
        }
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

// What one check goes by: the run's files by identity, those whose damage a set covers, the sets
// found and the reads left to make.
struct TCheckPass {
    TRunOutputs& Run;
    std::vector<TCheckedSet>& Sets;
    std::map<TIdentityKey, std::size_t> RunById = RunFilesById(Run);
    std::set<TIdentityKey> Covered = {};
    std::vector<TReadJob> Jobs = {};
};

TRunFolder ListRunFolder(const TCheckPass& pass, const std::string& folder) {
    TRunFolder listed;
    listed.Path = folder;
    listed.Names = RegularFilesIn(folder);
    for (const std::string& name : listed.Names)
        if (const auto id = IdentityOf(PathIn(folder, name), true))
            if (const auto it = pass.RunById.find(*id); it != pass.RunById.end())
                listed.RunByName[name] = it->second;
    return listed;
}

// How a set's files meet the run's in one of the run's folders.
struct TMatch {
    bool Ours = false;
    // For each file of the set that is not the run's under its name: the run's file that is it
    // under another name.
    std::vector<std::optional<std::string>> RunCopy;
};

// named: the files that a set at hand names, which are under their own names whatever they hold.
TMatch MatchSet(const TCheckPass& pass, const TRecoverySet& set, const TRunFolder& folder,
                const std::set<std::string>& named) {
    TMatch match;
    match.RunCopy.resize(set.Files.size());
    // A set is the run's when it protects a file the run wrote, or the run wrote some of its
    // recovery slices; other sets of the folder are not this run's business.
    for (const TSetFile& file : set.Files)
        match.Ours = match.Ours || folder.RunByName.contains(file.Name);
    std::set<std::string> par2Files;
    for (const TRecoverySlice& slice : set.Recovery)
        par2Files.insert(slice.Path);
    for (const std::string& path : par2Files)
        if (const auto id = IdentityOf(path, true))
            match.Ours = match.Ours || pass.RunById.contains(*id);
    std::vector<std::string> runNames;
    for (const auto& [name, k] : folder.RunByName)
        if (!named.contains(name))
            runNames.push_back(name);
    for (std::size_t i = 0; i < set.Files.size(); ++i) {
        if (folder.RunByName.contains(set.Files[i].Name))
            continue;
        // Also where a file has its name: an earlier run's, renamed, which this one decoded again.
        match.RunCopy[i] = FindByContent(set, i, runNames, folder.Par2Files);
        if (!match.RunCopy[i])
            match.RunCopy[i] = FindBySlices(set, i, runNames, folder, pass.Run);
        match.Ours = match.Ours || match.RunCopy[i].has_value();
    }
    return match;
}

// Takes up a set that match found to be the run's, its files in folder and its PAR2 files, of
// those names, in par2Folder: what the run knows of each file, and the reads still to make.
void Claim(TCheckPass& pass, TRecoverySet set, TRunFolder& folder, const TMatch& match,
           std::size_t problems, const std::string& par2Folder,
           const std::vector<std::string>& par2Names) {
    TCheckedSet checked;
    checked.Par2Folder = par2Folder;
    checked.Par2Names = par2Names;
    checked.Verdicts.resize(set.Files.size());
    checked.FromRun.resize(set.Files.size(), false);
    checked.RenamedFrom.resize(set.Files.size());
    checked.Removed.resize(set.Files.size(), false);
    checked.Folder = problems;
    const std::size_t index = pass.Sets.size();
    for (std::size_t i = 0; i < set.Files.size(); ++i) {
        const TSetFile& file = set.Files[i];
        std::string path = PathIn(set.Folder, file.Name);
        bool foundByContent = false;
        std::optional<std::size_t> copy;
        // Two files of the set alike in length and first 16 KiB find the same one.
        const std::optional<std::string>& other = match.RunCopy[i];
        if (other && folder.RunByName.contains(*other)) {
            const std::size_t k = folder.RunByName.at(*other);
            const std::string from = PathIn(set.Folder, *other);
            if (IdentityOf(path, true)) {
                // Never over it; the bytes tell whether the run's file is only a copy of it.
                copy = k;
                folder.RunByName.erase(*other);
            } else if (RenameNoReplace(from, path)) {
                checked.RenamedFrom[i] = *other;
                pass.Run.Files[k].Path = path;
                // Under its new name it is no other set's: sets that name one file are not used.
                folder.RunByName.erase(*other);
            } else {
                path = from;
                foundByContent = true;
            }
        } else if (!IdentityOf(path, false)) {
            if (const auto found = FindByContent(set, i, folder.Names, folder.Par2Files)) {
                path = PathIn(set.Folder, *found);
                foundByContent = true;
            }
        }
        TFileVerdict verdict;
        verdict.Path = path;
        verdict.FoundByContent = foundByContent;
        struct stat info {};
        verdict.Exists = lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
        if (!verdict.Exists) {
            verdict.Damaged = AllSlices(file);
            checked.Verdicts[i] = verdict;
            continue;
        }
        verdict.Size = static_cast<std::uint64_t>(info.st_size);
        const TIdentityKey identity{info.st_dev, info.st_ino};
        const auto run_it = pass.RunById.find(identity);
        const TRunOutput* mine =
            run_it == pass.RunById.end() ? nullptr : &pass.Run.Files[run_it->second];
        if (mine)
            pass.Covered.insert(identity);
        checked.FromRun[i] = mine != nullptr;
        if (!file.Protected) {
            // Checked whole, by its MD5: nothing to gain from the pieces.
            checked.Verdicts[i] = VerifyByReading(set, i, path);
            checked.Verdicts[i]->FoundByContent = foundByContent;
            continue;
        }
        TReadJob job{index, i, SlicesToRead(set, i, mine), 0, copy, identity};
        for (const std::uint32_t s : job.Slices)
            job.Bytes += SliceBytes(set, file, s);
        if (copy)
            job.Bytes += 2 * file.Length;
        checked.Verdicts[i] = verdict;
        if (!job.Slices.empty())
            pass.Jobs.push_back(std::move(job));
    }
    checked.Set = std::move(set);
    pass.Sets.push_back(std::move(checked));
}

// Whether a set of that ID is checked among the files of folder already.
bool Claimed(const TCheckPass& pass, const TMd5Hash& id, const std::string& folder) {
    return std::any_of(pass.Sets.begin(), pass.Sets.end(), [&](const TCheckedSet& checked) {
        return checked.Set.Id == id && checked.Set.Folder == folder;
    });
}

} // namespace

TRecoveryReport TRunRecovery::Check(TRunOutputs& run, const TRecoveryProgress& progress) {
    F->Sets.clear();
    F->Problems.clear();
    F->Checked = false;
    TCheckPass pass{run, F->Sets};
    std::set<TIdentityKey> seenFolders;
    std::vector<TRunFolder> folders;
    for (const std::string& named : run.Folders) {
        const std::string folder = ListedFolder(named);
        const auto folderId = IdentityOf(folder, false);
        if (!folderId || !seenFolders.insert(*folderId).second)
            continue;
        TRunFolder& here = folders.emplace_back(ListRunFolder(pass, folder));
        // The recovery slices are checked only where there is damage to repair.
        TSetScan scan = ReadRecoverySetsUnverified(folder, here.Names);
        here.Par2Files = scan.Par2Files;
        here.Named = NamesOf(scan.Sets);
        const std::size_t problems = F->Problems.size();
        F->Problems.emplace_back();
        bool anySet = false;
        for (TRecoverySet& set : scan.Sets) {
            const TMatch match = MatchSet(pass, set, here, here.Named);
            if (!match.Ours)
                continue;
            anySet = true;
            Claim(pass, std::move(set), here, match, problems, folder, scan.Par2Files);
        }
        if (anySet) {
            F->Problems.back() = std::move(scan.Problems);
            // A PAR2 file of the run's is the set's business: damage in it is the set's.
            for (const std::string& name : scan.Par2Files)
                if (const auto it = here.RunByName.find(name); it != here.RunByName.end())
                    pass.Covered.insert({run.Files[it->second].Identity.Device,
                                         run.Files[it->second].Identity.Inode});
        }
    }
    // The sets beside the inputs, for the files the run wrote elsewhere; a folder this user may
    // not list holds none of theirs.
    for (const std::string& input : run.InputFolders) {
        const std::string folder = ListedFolder(input);
        const auto folderId = IdentityOf(folder, false);
        if (!folderId || !seenFolders.insert(*folderId).second ||
            access(folder.c_str(), R_OK | X_OK) != 0)
            continue;
        TSetScan scan = ReadRecoverySetsUnverified(folder, RegularFilesIn(folder));
        const std::size_t problems = F->Problems.size();
        F->Problems.emplace_back();
        bool anySet = false;
        std::set<std::string> named = NamesOf(scan.Sets);
        for (const TRecoverySet& set : scan.Sets)
            for (TRunFolder& there : folders) {
                if (Claimed(pass, set.Id, there.Path))
                    continue;
                TRecoverySet moved = set;
                moved.Folder = there.Path;
                std::set<std::string> namedThere = named;
                namedThere.insert(there.Named.begin(), there.Named.end());
                const TMatch match = MatchSet(pass, moved, there, namedThere);
                if (!match.Ours)
                    continue;
                anySet = true;
                Claim(pass, std::move(moved), there, match, problems, folder, scan.Par2Files);
                break;
            }
        if (anySet)
            F->Problems.back() = std::move(scan.Problems);
    }

    // The reads, in batches that keep the progress going.
    std::uint64_t total = 0;
    for (const TReadJob& job : pass.Jobs)
        total += job.Bytes;
    TProgress ticker(progress, total);
    const auto advance = [&](std::uint64_t bytes) {
        // Never past the total, whatever the batches' sizes.
        ticker.Set(std::min(ticker.Done() + bytes, total));
    };
    constexpr std::uint64_t BatchBytes = 32u << 20;
    for (TReadJob& job : pass.Jobs) {
        TCheckedSet& checked = F->Sets[job.Set];
        const TSetFile& file = checked.Set.Files[job.File];
        TFileVerdict& verdict = *checked.Verdicts[job.File];
        if (job.Copy) {
            TRunOutput& copy = run.Files[*job.Copy];
            const std::uint64_t before = ticker.Done();
            const bool same = verdict.Size == file.Length &&
                              SameBytes(copy.Path, verdict.Path, file.Length,
                                        [&](std::uint64_t bytes) { advance(2 * bytes); });
            ticker.Set(std::min(before + 2 * file.Length, total));
            if (same) {
                // The file at the set's name is what the run wrote: the run's copy goes, and that
                // one is the run's, with what the run knows of the copy.
                if (unlink(copy.Path.c_str()) != 0)
                    throw ERepairError(TFinding{
                        .Kind = TFact::RepairRemoveFailed, .Name = copy.Path, .Error = errno});
                checked.RenamedFrom[job.File] = NameOf(copy.Path);
                checked.Removed[job.File] = true;
                checked.FromRun[job.File] = true;
                copy.Path = verdict.Path;
                copy.Identity = {job.Identity.first, job.Identity.second, true};
                pass.Covered.insert(job.Identity);
                job.Slices = SlicesToRead(checked.Set, job.File, &copy);
            }
        }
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
                bytes += SliceBytes(checked.Set, file, s);
            advance(bytes);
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
        // A damaged recovery packet: the PAR2 files are read again as a repair reads them.
        TSetScan again = ReadRecoverySets(checked.Par2Folder, checked.Par2Names);
        F->Problems[checked.Folder] = std::move(again.Problems);
        checked.Set.Recovery.clear();
        for (const TRecoverySet& set : again.Sets)
            if (set.Id == checked.Set.Id)
                checked.Set.Recovery = set.Recovery;
    }

    F->Uncovered = run.UntrackedDamage;
    for (const TRunOutput& file : run.Files)
        if (file.Damaged && !pass.Covered.contains({file.Identity.Device, file.Identity.Inode}))
            F->Uncovered = true;
    TRecoveryReport report;
    for (const auto& problems : F->Problems)
        report.Problems.insert(report.Problems.end(), problems.begin(), problems.end());
    report.DamageRemains = F->Uncovered;
    for (TCheckedSet& checked : F->Sets) {
        // Every file has its verdict: RepairSet looks for none in the folder.
        const TSetReport set = RepairSet(checked.Set, {}, {}, {.Repair = false}, checked.Verdicts);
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
            const TSetReport set = RepairSet(checked.Set, {}, {}, options, checked.Verdicts);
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
