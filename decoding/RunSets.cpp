#include "decoding/RunSets.h"

#include "decoding/repair/RepairFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <span>

std::optional<TIdentityKey> IdentityOf(const std::string& path, bool regular) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || (regular && !S_ISREG(info.st_mode)))
        return std::nullopt;
    return TIdentityKey{info.st_dev, info.st_ino};
}

std::uint64_t SliceBytes(const TRecoverySet& set, const TSetFile& file, std::uint32_t slice) {
    return std::min(set.SliceSize, file.Length - std::uint64_t{slice} * set.SliceSize);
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

namespace {

// A folder as the repair wing lists it: the current one is ".".
std::string ListedFolder(const std::string& folder) {
    return folder.empty() ? "." : folder;
}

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

TRunSets RunSets(TRunOutputs& run) {
    TRunSets found;
    TCheckPass pass{run, found.Sets};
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
        const std::size_t problems = found.Problems.size();
        found.Problems.emplace_back();
        bool anySet = false;
        for (TRecoverySet& set : scan.Sets) {
            const TMatch match = MatchSet(pass, set, here, here.Named);
            if (!match.Ours)
                continue;
            anySet = true;
            Claim(pass, std::move(set), here, match, problems, folder, scan.Par2Files);
        }
        if (anySet) {
            found.Problems.back() = std::move(scan.Problems);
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
        const std::size_t problems = found.Problems.size();
        found.Problems.emplace_back();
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
            found.Problems.back() = std::move(scan.Problems);
    }
    found.Covered = std::move(pass.Covered);
    found.Jobs = std::move(pass.Jobs);
    return found;
}
