/*
 * Checks the files a run wrote against the PAR2 sets that RunSets finds for them, and repairs what
 * those sets can mend. Check does the reading: it works through the jobs RunSets gives, gathers
 * each file's damaged slices in its verdict, and has RepairSet judge every set without repairing.
 * Repair takes up the same sets and verdicts, held in TState between the two calls, and runs
 * RepairSet for real where the report said CanRepair. A check serves one repair; without one,
 * Repair runs Check first. Both may change paths in the caller's TRunOutputs, and Check identities
 * too.
 */
#include "decoding/RunRecovery.h"

#include "decoding/RunSets.h"
#include "decoding/fields/Names.h"
#include "decoding/repair/Progress.h"
#include "decoding/repair/RecoverySet.h"
#include "decoding/repair/RepairFiles.h"
#include "decoding/report/Words.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <set>
#include <span>
#include <utility>

namespace {

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path comes back.
std::string NameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// Whether the files at a and b both begin with the same length bytes; read hears of each stretch
// compared, by its size.
bool SameBytes(const std::string& a, const std::string& b, std::uint64_t length,
               const std::function<void(std::uint64_t)>& read) {
    const TDescriptor first = OpenForReading(a), second = OpenForReading(b);
    std::vector<char> one(1 << 20), other(one.size());
    for (std::uint64_t done = 0; done < length;) {
        // The last stretch is cut to what is left: a length of 2.5 MiB is compared as 1 MiB, 1 MiB
        // and 0.5 MiB.
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(one.size(), length - done));
        // A short read counts as a difference, so a file that ends before length is never taken
        // for the same.
        if (ReadAt(first.Get(), a, done, one.data(), want) != want ||
            ReadAt(second.Get(), b, done, other.data(), want) != want ||
            std::memcmp(one.data(), other.data(), want) != 0)
            return false;
        done += want;
        // Called only after a stretch matched, so a comparison that stops early has told less than
        // length; Check makes up the rest.
        read(want);
    }
    return true;
}

} // namespace

struct TRunRecovery::TState {
    // The sets with their verdicts and latest reports. Read jobs point into this by index, so its
    // order must hold while Check runs.
    std::vector<TCheckedSet> Sets;
    // The problems met reading each folder's sets.
    std::vector<std::vector<TFinding>> Problems;
    // Damage of the run's own that no set covers.
    bool Uncovered = false;
    // True only once Check has run to its end and no Repair has started since. A Check that throws
    // leaves it false, so its half-filled verdicts are not repaired from.
    bool Checked = false;
};

TRunRecovery::TRunRecovery() : F(std::make_unique<TState>()) {}
// Defined here, where TState is complete, because the unique_ptr must be able to delete it.
TRunRecovery::~TRunRecovery() = default;

namespace {

// The part of a PAR2 file's name that the files of one set share: movie for movie.par2 and
// movie.vol03+04.par2.
std::string Par2Stem(const std::string& name) {
    // The search runs on a lower-case copy but the stem is cut from the name itself, so
    // Movie.VOL03+04.PAR2 gives Movie, with its case kept.
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // A ".vol" at the very start would leave an empty stem, so it is passed over: .vol1.par2 gives
    // .vol1. A name with neither ending is its own stem.
    std::size_t end = lower.rfind(".vol");
    if (end == std::string::npos || end == 0)
        end = lower.ends_with(".par2") ? lower.size() - 5 : lower.size();
    return name.substr(0, end);
}

// Works in two passes: first the files that a recovery slice of this set came from, then those
// that share a stem with one of them, such as a movie.par2 without recovery slices of its own. A
// set with no recovery slices gets an empty list.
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
    // The set's files, its reports, Verdicts, FromRun, RenamedFrom and Removed all go by the same
    // index.
    for (std::size_t i = 0; i < set.Files.size(); ++i) {
        const TFileReport& entry = set.Files[i];
        const TSetFile& file = checked.Set.Files[i];
        TRecoveryFile line;
        line.Name = entry.Name;
        line.Outcome = entry.Outcome;
        line.FromRun = checked.FromRun[i];
        line.FoundAs = entry.FoundAs;
        line.Found = entry;
        // A copy that Check removed takes precedence over the name RepairSet found.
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
                // No slice is damaged and the verdict is complete under another name, so a rename
                // is all it needs.
                line.Says = TRecoveryLine::RenameBack;
            } else if (!file.Protected && file.Length > 0) {
                // Its own line says it cannot be repaired.
                line.Says = TRecoveryLine::Damage;
                // One such file keeps the whole set from being offered for repair, however many
                // recovery slices it has. An empty file does not, as it has no data to rebuild.
                mendable = false;
            } else {
                line.Says = TRecoveryLine::Mendable;
            }
            break;
        }
        report.Files.push_back(std::move(line));
    }
    // After a repair this is false whatever the outcome, so a set is offered again only by a new
    // Check.
    report.CanRepair = report.Damaged && mendable && !repairing;
    return report;
}

} // namespace

TRecoveryReport TRunRecovery::Check(TRunOutputs& run, const TRecoveryProgress& progress) {
    F->Checked = false;
    TRunSets found = RunSets(run);
    F->Sets = std::move(found.Sets);
    F->Problems = std::move(found.Problems);

    // The reads, in batches that keep the progress going.
    std::uint64_t total = 0;
    for (const TReadJob& job : found.Jobs)
        total += job.Bytes;
    TProgress ticker(progress, total);
    const auto advance = [&](std::uint64_t bytes) {
        // Never past the total, whatever the batches' sizes.
        ticker.Set(std::min(ticker.Done() + bytes, total));
    };
    constexpr std::uint64_t BatchBytes = 32u << 20;
    for (TReadJob& job : found.Jobs) {
        TCheckedSet& checked = F->Sets[job.Set];
        const TSetFile& file = checked.Set.Files[job.File];
        TFileVerdict& verdict = *checked.Verdicts[job.File];
        if (job.Copy) {
            TRunOutput& copy = run.Files[*job.Copy];
            const std::uint64_t before = ticker.Done();
            // The size is compared first, so a file of another length is ruled out without reading
            // either one.
            const bool same = verdict.Size == file.Length &&
                              SameBytes(copy.Path, verdict.Path, file.Length,
                                        [&](std::uint64_t bytes) { advance(2 * bytes); });
            // Counts the comparison as done in full even if it stopped early or never began. With
            // 100 MiB files that differ in the third MiB, advance has added 4 MiB, and this moves
            // the progress to 200 MiB past before.
            ticker.Set(std::min(before + 2 * file.Length, total));
            if (same) {
                // The file at the set's name is what the run wrote: the run's copy goes, and that
                // one is the run's, with what the run knows of the copy.
                if (unlink(copy.Path.c_str()) != 0)
                    throw ERepairError(TFinding{
                        .Kind = TFact::RepairRemoveFailed, .Name = copy.Path, .Error = errno});
                // Taken before copy.Path is overwritten below, which would lose the old name.
                checked.RenamedFrom[job.File] = NameOf(copy.Path);
                checked.Removed[job.File] = true;
                checked.FromRun[job.File] = true;
                copy.Path = verdict.Path;
                copy.Identity = {job.Identity.first, job.Identity.second, true};
                // The copy now bears this identity, and the test for uncovered damage below looks
                // it up by that. Without this, damage the run noted on the copy would count as
                // covered by no set.
                found.Covered.insert(job.Identity);
                // The slices are chosen anew, since the run's knowledge of the copy now applies to
                // this file.
                job.Slices = SlicesToRead(checked.Set, job.File, &copy);
            }
        }
        // Without slice checksums the file is checked whole, at once.
        const std::size_t step = file.Slices.size() != file.SliceCount
                                     ? job.Slices.size()
                                     : static_cast<std::size_t>(std::max<std::uint64_t>(
                                           1, BatchBytes / checked.Set.SliceSize));
        // A batch holds at least one slice: slices of 1 MiB go 32 at a time, while at 64 MiB the
        // division gives 0 and is raised to 1. When the step is the job's own count and that is 0,
        // the loop is not entered.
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
    // A job whose slices were chosen anew may have read less than was counted for it, so the
    // progress is brought to its end here.
    ticker.Set(total);

    for (TCheckedSet& checked : F->Sets) {
        const auto whole = [&](std::size_t i) {
            return checked.Verdicts[i]->IsComplete(checked.Set.Files[i]);
        };
        bool damaged = false;
        for (std::size_t i = 0; i < checked.Set.Files.size(); ++i)
            damaged = damaged || !whole(i);
        // Recovery slices are tested only for a set with a file that is not complete, as the
        // others have no use for them.
        if (!damaged || RecoverySlicesSound(checked.Set))
            continue;
        // A damaged recovery packet: the PAR2 files are read again as a repair reads them.
        TSetScan again = ReadRecoverySets(checked.Par2Folder, checked.Par2Names);
        // Replaces the folder's problems instead of adding to them, so those met in both readings
        // are not reported twice.
        F->Problems[checked.Folder] = std::move(again.Problems);
        // Cleared first, so that a set the second reading does not find is left with no recovery
        // slices instead of the unsound ones.
        checked.Set.Recovery.clear();
        for (const TRecoverySet& set : again.Sets)
            if (set.Id == checked.Set.Id)
                checked.Set.Recovery = set.Recovery;
    }

    F->Uncovered = run.UntrackedDamage;
    for (const TRunOutput& file : run.Files)
        if (file.Damaged && !found.Covered.contains({file.Identity.Device, file.Identity.Inode}))
            F->Uncovered = true;
    TRecoveryReport report;
    for (const auto& problems : F->Problems)
        report.Problems.insert(report.Problems.end(), problems.begin(), problems.end());
    report.DamageRemains = F->Uncovered;
    for (TCheckedSet& checked : F->Sets) {
        // Every file has its verdict: RepairSet looks for none in the folder.
        const TSetReport set = RepairSet(checked.Set, {}, {}, {.Repair = false}, checked.Verdicts);
        // Kept with the set as well, since Repair decides by its CanRepair and returns it
        // unchanged for a set it does not repair.
        checked.Report = ReportOf(checked, set, false);
        report.Sets.push_back(checked.Report);
        report.CanRepair = report.CanRepair || checked.Report.CanRepair;
        report.DamageRemains = report.DamageRemains || checked.Report.Damaged;
    }
    // Set last, once every verdict and report is in place.
    F->Checked = true;
    return report;
}

TRecoveryReport TRunRecovery::Repair(TRunOutputs& run, const TRecoveryProgress& progress) {
    if (!F->Checked)
        Check(run, progress);
    // What is repaired is no longer what was checked: the next repair checks again.
    F->Checked = false;
    // Only the sets that will be repaired count towards the total, so the progress ends at exactly
    // total.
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
            // Scales a set's own progress to its share. With two sets to repair, the second half
            // done gives 1048576 + 524288 of 2097152. An all of 0 counts as a full share, which
            // also avoids dividing by zero.
            options.Progress = [&](std::uint64_t done, std::uint64_t all) {
                if (progress)
                    progress(finished + (all == 0 ? Share : done * Share / all), total);
            };
            const TSetReport set = RepairSet(checked.Set, {}, {}, options, checked.Verdicts);
            // Added only after RepairSet returns, because the callback reads finished by reference
            // as the sum of the sets before this one.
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
        // Covers the sets that were not repaired too, so damage beyond repair still shows in the
        // result.
        report.DamageRemains = report.DamageRemains || checked.Report.Damaged;
    }
    return report;
}
