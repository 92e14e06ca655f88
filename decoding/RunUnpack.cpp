/*
 * Works out which archive sets the run's output files form, whether each is fit to unpack, and
 * then unpacks the fit ones. FindRunArchives gathers per-folder facts through FactsOf, groups the
 * folder's names into sets and gives each a state, findings and the PAR2 files that cover it.
 * UnpackRunArchives takes that report and hands each set still Ready to ExtractSet, recording the
 * outcome. Removal of volumes and PAR2 files comes last, only on request and only after an
 * extraction with no findings. The state set in the first step is what the second goes by, so it
 * should run after any recovery check or repair has finished.
 */
#include "decoding/RunUnpack.h"

#include "decoding/fields/Names.h"
#include "decoding/repair/RecoverySet.h"
#include "decoding/repair/RepairFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>
#include <string_view>
#include <utility>

namespace {

// What is known of a volume's bytes.
enum class TVolumeState { Sound, Damaged, Missing };

// The result keeps its trailing slash, so "dir/a.rar" gives "dir/". With no slash, rfind returns
// npos, which wraps to 0 when 1 is added, and the result is "", the current folder.
std::string FolderOf(const std::string& path) {
    return path.substr(0, path.rfind('/') + 1);
}

// The same wrap to 0 makes a path without a slash come back whole.
std::string NameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// The same folder however the run wrote it: "dir" and "dir/" alike.
std::string SameFolder(const std::string& folder) {
    // "" stays "", because adding a slash would turn the current folder into the root. The result
    // has the form FolderOf gives, so both can be keys of one map.
    return folder.empty() || folder.ends_with('/') ? folder : folder + "/";
}

// The first bytes of a file, never through a link, for its signature.
std::string HeadOf(const std::string& path, std::size_t length = 64) {
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; O_NOFOLLOW makes it
    // fail on a symbolic link.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {};
    char bytes[512];
    // Requests above the buffer's 512 bytes are cut to it. A file that cannot be opened or read
    // gives an empty string, and a short one gives what it has.
    length = std::min(length, sizeof bytes);
    const ssize_t got = read(fd, bytes, length);
    close(fd);
    return got > 0 ? std::string(bytes, static_cast<std::size_t>(got)) : std::string();
}

// Whether bytes start as an archive or a compressed stream that libarchive reads: what the first
// piece of a file split into numbered pieces (movie.mkv.001) must be for the pieces to be unpacked.
bool ArchiveStart(std::string_view head) {
    using namespace std::string_view_literals;
    // The sv suffix keeps the zero byte that ends the xz signature, which a plain C string would
    // lose. That signature is written as two literals because the hex escape would otherwise take
    // the following 7 as one of its digits.
    for (const std::string_view magic :
         {"Rar!\x1a\x07"sv, "7z\xbc\xaf\x27\x1c"sv, "PK\x03\x04"sv, "\x1f\x8b"sv,
          "\xfd"
          "7zXZ\x00"sv,
          "BZh"sv})
        if (head.starts_with(magic))
            return true;
    // A tar header has its mark at offset 257, so at least 262 bytes are needed to see it.
    // HeadOf's default of 64 is too few for this test.
    return head.size() >= 262 && head.substr(257, 5) == "ustar";
}

// Uses lstat, so a symbolic link counts as absent even when its target is a regular file.
bool Exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A file that cannot be examined counts as 0 bytes, which only shrinks its part of the progress
// total.
std::uint64_t SizeOf(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

// What one folder of the run holds: the run's files in it, and what the recovery sets said of
// the files they name there.
struct TFolderFacts {
    std::set<std::string> RunNames;
    std::map<std::string, TVolumeState> States;
    // Paths of the PAR2 files, with their set's folder in front, since that folder can differ from
    // the one these facts are about.
    std::map<std::string, std::vector<std::string>> Par2ByName;
};

std::map<std::string, TFolderFacts> FactsOf(const TRunOutputs& run,
                                            const TRecoveryReport* recovery) {
    std::map<std::string, TFolderFacts> folders;
    // Indexing creates an entry even for a folder with no files listed, and the lookup by set
    // folder below skips folders that have none.
    for (const std::string& folder : run.Folders)
        folders[SameFolder(folder)];
    for (const TRunOutput& file : run.Files) {
        TFolderFacts& facts = folders[FolderOf(file.Path)];
        facts.RunNames.insert(NameOf(file.Path));
        facts.States[NameOf(file.Path)] =
            file.Damaged ? TVolumeState::Damaged : TVolumeState::Sound;
    }
    if (recovery == nullptr)
        return folders;
    // A set's word on a file outweighs the run's own checks: it verified or mended the bytes.
    for (const TRecoverySetReport& set : recovery->Sets) {
        std::vector<std::string> par2;
        for (const std::string& name : set.Par2Files)
            par2.push_back(PathIn(set.Folder, name));
        for (const TRecoveryFile& file : set.Files) {
            // A set beside the inputs names the run's files in the folder they went to.
            std::string folder = SameFolder(set.Folder);
            // Without this, a file whose set lies beside the inputs would be looked up in the
            // input folder, and the set's verdict would miss the volume it is about.
            if (file.FromRun)
                for (const TRunOutput& output : run.Files)
                    if (NameOf(output.Path) == file.Name)
                        folder = FolderOf(output.Path);
            const auto found = folders.find(folder);
            if (found == folders.end())
                continue;
            TFolderFacts& facts = found->second;
            switch (file.Outcome) {
            case TFileOutcome::Complete:
            case TFileOutcome::Renamed:
            case TFileOutcome::Repaired:
                facts.States[file.Name] = TVolumeState::Sound;
                break;
            case TFileOutcome::Missing:
                facts.States[file.Name] = TVolumeState::Missing;
                break;
            case TFileOutcome::Damaged:
            case TFileOutcome::RepairFailed:
                facts.States[file.Name] = TVolumeState::Damaged;
                break;
            }
            // Appended rather than assigned, since more than one set may name the same file;
            // repeats are dropped when FindRunArchives gathers them into a std::set.
            auto& held = facts.Par2ByName[file.Name];
            held.insert(held.end(), par2.begin(), par2.end());
        }
    }
    return folders;
}

} // namespace

TUnpackReport FindRunArchives(const TRunOutputs& run, const TRecoveryReport* recovery) {
    TUnpackReport report;
    for (const auto& folderFacts : FactsOf(run, recovery)) {
        const std::string& folder = folderFacts.first;
        const TFolderFacts& facts = folderFacts.second;
        if (facts.RunNames.empty())
            continue;
        // The binary search and upper_bound below need these names sorted, and inserting at
        // upper_bound keeps them so.
        std::vector<std::string> names = RegularFilesIn(folder.empty() ? "./" : folder);
        // A volume the recovery set knows is missing still places the set's others.
        for (const auto& [name, state] : facts.States)
            if (state == TVolumeState::Missing &&
                !std::binary_search(names.begin(), names.end(), name))
                names.insert(std::upper_bound(names.begin(), names.end(), name), name);
        // Names added for missing volumes have no file behind them, so asking for their first
        // bytes gives an empty string.
        const std::vector<TArchiveSet> sets = FindArchiveSets(
            names, [&](const std::string& name) { return HeadOf(PathIn(folder, name)); });
        for (const TArchiveSet& set : sets) {
            bool ours = false;
            for (const std::string& volume : set.Volumes)
                ours = ours || facts.RunNames.contains(volume);
            // Numbered pieces of a file that is no archive are not the unpack's to report.
            if (!ours || (set.Kind == TArchiveKind::Split &&
                          !ArchiveStart(HeadOf(PathIn(folder, set.Volumes.front()), 512))))
                continue;
            TUnpackSetReport entry;
            entry.Folder = folder;
            entry.Set = set;
            std::set<std::string> par2;
            for (const std::string& volume : set.Volumes) {
                const auto state = facts.States.find(volume);
                // Either the disk or the recovery set can say that a volume is missing. Missing
                // wins over damaged, so a volume gets one finding, not two.
                const bool missing =
                    !Exists(PathIn(folder, volume)) ||
                    (state != facts.States.end() && state->second == TVolumeState::Missing);
                const bool damaged = !missing && state != facts.States.end() &&
                                     state->second == TVolumeState::Damaged;
                if (missing || damaged) {
                    entry.State = TUnpackState::Damaged;
                    entry.Findings.push_back(
                        {.Kind = missing ? TFact::VolumeMissing : TFact::VolumeDamaged,
                         .Name = volume});
                }
                if (const auto held = facts.Par2ByName.find(volume); held != facts.Par2ByName.end())
                    par2.insert(held->second.begin(), held->second.end());
            }
            // A numbering with a long gap is told by its first volumes and a count.
            constexpr std::size_t Told = 3;
            // With five names in set.Missing, the first three get a finding each and one
            // MoreVolumesMissing finding carries the count 2.
            for (std::size_t k = 0; k < set.Missing.size() && k < Told; ++k)
                entry.Findings.push_back({.Kind = TFact::VolumeMissing, .Name = set.Missing[k]});
            if (set.Missing.size() > Told)
                entry.Findings.push_back(
                    {.Kind = TFact::MoreVolumesMissing,
                     .Name = set.Name,
                     .Found = static_cast<std::int64_t>(set.Missing.size() - Told)});
            if (!set.Missing.empty())
                entry.State = TUnpackState::Damaged;
            entry.Par2Files.assign(par2.begin(), par2.end());
            // Both flags can end up true, when one set is ready and another is not.
            report.CanUnpack = report.CanUnpack || entry.State == TUnpackState::Ready;
            report.Incomplete = report.Incomplete || entry.State != TUnpackState::Ready;
            report.Sets.push_back(std::move(entry));
        }
    }
    return report;
}

TUnpackReport UnpackRunArchives(const TUnpackReport& found, const TUnpackOptions& options) {
    TUnpackReport report = found;
    report.CanUnpack = false;
    report.Incomplete = false;
    // The bar follows the volumes' bytes: a set's share of them is its share of the bar.
    std::uint64_t total = 0;
    // Keyed by the address of each entry in report.Sets, so that vector must not grow or be
    // reordered before the second loop has looked its shares up.
    std::map<const TUnpackSetReport*, std::uint64_t> packed;
    for (const TUnpackSetReport& set : report.Sets)
        if (set.State == TUnpackState::Ready) {
            for (const std::string& volume : set.Set.Volumes)
                packed[&set] += SizeOf(PathIn(set.Folder, volume));
            total += packed[&set];
        }
    std::uint64_t before = 0;
    bool stopped = false;
    for (TUnpackSetReport& set : report.Sets) {
        if (set.State != TUnpackState::Ready) {
            report.Incomplete = true;
            continue;
        }
        // Once set, stopped holds for the remaining sets without asking the callback again; each
        // Ready one is marked as not begun.
        if (stopped || (options.Stopped && options.Stopped())) {
            stopped = true;
            set.State = TUnpackState::Stopped;
            set.Findings.push_back({.Kind = TFact::SetNotBegun, .Name = set.Set.Name});
            report.Incomplete = true;
            continue;
        }
        const std::string first = DesktopName(set.Set.Volumes.front());
        const std::uint64_t share = packed[&set];
        TExtractRequest request;
        request.Folder = set.Folder;
        request.Volumes = set.Set.Volumes;
        request.Parent = options.Folder.empty() ? set.Folder : options.Folder;
        request.Name = set.Set.Name;
        if (options.Password)
            request.Password = [&](bool wrong) { return options.Password(first, wrong); };
        // The callback reads before by reference and adds this set's part. With 300 bytes of
        // earlier sets, a share of 200 and 30 done of 60, it reports 400. An of of 0 counts as the
        // whole share, which avoids dividing by zero.
        if (options.Progress)
            request.Progress = [&](std::uint64_t done, std::uint64_t of) {
                const std::uint64_t part = of == 0 ? share : share * std::min(done, of) / of;
                options.Progress(before + part, total);
            };
        request.Stopped = options.Stopped;
        TExtractResult result = ExtractSet(request);
        // Must follow ExtractSet, whose progress calls still need the old value. The share is
        // added whatever the outcome, so the next set starts at its own place on the bar.
        before += share;
        // Copied, not moved, because whether result.Findings is empty is tested again below.
        set.Findings.insert(set.Findings.end(), result.Findings.begin(), result.Findings.end());
        set.Target = result.Target;
        set.Written = std::move(result.Written);
        set.Files = result.Files;
        set.Bytes = result.Bytes;
        switch (result.Outcome) {
        case TExtractOutcome::Extracted:
            set.State = TUnpackState::Extracted;
            break;
        case TExtractOutcome::Encrypted:
            set.State = TUnpackState::Encrypted;
            break;
        case TExtractOutcome::Failed:
            set.State = TUnpackState::Failed;
            break;
        case TExtractOutcome::Stopped:
            set.State = TUnpackState::Stopped;
            stopped = true;
            break;
        }
        if (set.State != TUnpackState::Extracted) {
            report.Incomplete = true;
            continue;
        }
        // An extraction can succeed and still carry findings. It then counts as incomplete, and
        // its archives are kept even when removal was asked for.
        const bool refused = !result.Findings.empty();
        report.Incomplete = report.Incomplete || refused;
        set.Findings.push_back({.Kind = TFact::SetExtracted,
                                .Name = set.Set.Name,
                                .Other = set.Target,
                                .Found = static_cast<std::int64_t>(set.Files)});
        if (!options.RemoveArchives)
            continue;
        if (refused) {
            set.Findings.push_back({.Kind = TFact::ArchivesKept, .Name = set.Set.Name});
            continue;
        }
        std::vector<std::string> removing;
        for (const std::string& volume : set.Set.Volumes)
            removing.push_back(PathIn(set.Folder, volume));
        // These paths already carry their folder from FactsOf, while volumes are bare names and
        // get theirs just above.
        removing.insert(removing.end(), set.Par2Files.begin(), set.Par2Files.end());
        std::vector<TFinding> failures;
        // A file already gone counts as removed, as when two archive sets share PAR2 files and the
        // first has deleted them. A failure does not end the loop; the remaining paths are still
        // tried.
        for (const std::string& path : removing)
            if (unlink(path.c_str()) != 0 && errno != ENOENT)
                failures.push_back({.Kind = TFact::CannotRemove,
                                    .Name = set.Set.Name,
                                    .Other = NameOf(path),
                                    .Found = errno});
        // True only when no removal failed. Otherwise some files may be gone already, and each
        // failure is reported with its errno.
        set.Removed = failures.empty();
        if (set.Removed)
            set.Findings.push_back({.Kind = TFact::ArchivesRemoved, .Name = set.Set.Name});
        set.Findings.insert(set.Findings.end(), failures.begin(), failures.end());
    }
    return report;
}
