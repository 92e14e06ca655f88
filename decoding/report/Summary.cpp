#include "decoding/report/Summary.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>

namespace {

// A file's bytes as ranges of one state each, each check painting over what came before it.
class TRangeMap {
  public:
    void Paint(std::int64_t start, std::int64_t end, TRangeState state);
    // In order, neighbours of one state joined.
    std::vector<TByteRange> Ranges() const;

  private:
    // Each range's end and state, by its start.
    std::map<std::int64_t, std::pair<std::int64_t, TRangeState>> FRanges;
};

void TRangeMap::Paint(std::int64_t start, std::int64_t end, TRangeState state) {
    if (end <= start)
        return;
    auto next = FRanges.lower_bound(start);
    // A range that begins before start keeps what lies outside [start, end).
    if (next != FRanges.begin()) {
        auto before = std::prev(next);
        const auto [oldEnd, oldState] = before->second;
        if (oldEnd > start) {
            before->second.first = start;
            if (oldEnd > end)
                FRanges.emplace(end, std::pair(oldEnd, oldState));
        }
    }
    while (next != FRanges.end() && next->first < end) {
        const auto [oldEnd, oldState] = next->second;
        next = FRanges.erase(next);
        if (oldEnd > end)
            FRanges.emplace(end, std::pair(oldEnd, oldState));
    }
    FRanges.emplace(start, std::pair(end, state));
}

std::vector<TByteRange> TRangeMap::Ranges() const {
    std::vector<TByteRange> ranges;
    for (const auto& [start, range] : FRanges) {
        if (!ranges.empty() && ranges.back().End == start && ranges.back().State == range.second)
            ranges.back().End = range.first;
        else
            ranges.push_back({start, range.first, range.second});
    }
    return ranges;
}

// What the checks of one file have said so far.
struct TFileBook {
    TFileSummary Summary;
    TRangeMap Bytes;
    // Whether the copy of each section that the file holds failed its check, by its part number,
    // or for a section that is no part, by its place (negative, apart from the parts).
    std::map<std::int64_t, bool> Sections;
    bool InParts = false;
    std::int64_t Total = 0;
    std::int64_t End = 0;
    std::int64_t FileSize = 0;
    std::int64_t MissingSize = 0;
};

bool Has(const std::vector<TFinding>& findings, TFact kind) {
    return std::any_of(findings.begin(), findings.end(),
                       [kind](const TFinding& f) { return f.Kind == kind; });
}

void AddSection(TFileBook& book, const TCheck& check) {
    const std::int64_t key = check.Part != 0 ? check.Part : -check.Begin - 1;
    book.InParts = book.InParts || check.Part != 0;
    book.Total = std::max(book.Total, check.Total);
    if (check.FileSize != 0)
        book.FileSize = check.FileSize;
    // A copy that was not written leaves the file as it was.
    if (Has(check.Notes, TFact::SoundCopyKept)) {
        book.Sections.try_emplace(key, false);
        return;
    }
    const bool damaged = !check.Problems.empty();
    book.Sections[key] = damaged;
    book.End = std::max(book.End, check.End);
    book.Bytes.Paint(check.Begin, check.End,
                     damaged ? TRangeState::Damaged : TRangeState::Verified);
}

void AddWholeFile(TFileBook& book, const TCheck& check) {
    if (check.FileSize != 0)
        book.FileSize = check.FileSize;
    for (const TFinding& problem : check.Problems) {
        std::vector<TFinding>& problems = book.Summary.FileProblems;
        if (problem.Kind != TFact::BytesMissing) {
            problems.push_back(problem);
            continue;
        }
        problems.insert(problems.begin(), problem);
        book.MissingSize = problem.Size;
        for (const auto& [start, end] : problem.Gaps)
            book.Bytes.Paint(start, end, TRangeState::Missing);
    }
}

// The file of the set that is the run's file name, if any, and its set.
std::pair<const TRecoverySetReport*, const TRecoveryFile*>
FindInSets(const TRecoveryReport& recovery, const std::string& name) {
    for (const TRecoverySetReport& set : recovery.Sets)
        for (const TRecoveryFile& file : set.Files)
            // The run's file is the one found by its content, where it was.
            if (file.FromRun && (file.FoundAs.empty() ? file.Name : file.FoundAs) == name)
                return {&set, &file};
    return {nullptr, nullptr};
}

TSetVerdict Verdict(const TRecoverySetReport& set, const TRecoveryFile& file) {
    switch (file.Says) {
    case TRecoveryLine::Verified:
    case TRecoveryLine::RenameBack:
        return TSetVerdict::Verified;
    case TRecoveryLine::Repaired:
        return TSetVerdict::Repaired;
    case TRecoveryLine::Mendable:
        return set.NeedMore > 0                     ? TSetVerdict::NeedsMore
               : set.DamagedSlices > set.MaxRebuild ? TSetVerdict::TooMany
                                                    : TSetVerdict::CanRepair;
    case TRecoveryLine::Damage:
        break;
    }
    return file.Outcome == TFileOutcome::RepairFailed ? TSetVerdict::RepairFailed
                                                      : TSetVerdict::CannotRepair;
}

void AddRecovery(TFileSummary& summary, const TRecoverySetReport& set, const TRecoveryFile& file) {
    if (file.Renamed || file.Removed)
        summary.Name = file.Name;
    summary.Recovery = Verdict(set, file);
    summary.NeedMore = set.NeedMore;
    summary.MaxRebuild = set.MaxRebuild;
    summary.DamagedSlices = file.Found.DamagedSlices;
    summary.Slices = file.Found.Slices;
    if (summary.Recovery != TSetVerdict::Verified && summary.Recovery != TSetVerdict::Repaired)
        return;
    // The set vouches for every byte, whatever the sections said, and knows the file's length.
    summary.Size = static_cast<std::int64_t>(file.Found.Length);
    summary.Ranges = {{0, summary.Size,
                       summary.Recovery == TSetVerdict::Repaired ? TRangeState::Repaired
                                                                 : TRangeState::SetVerified}};
}

} // namespace

std::vector<TFileSummary> Summarise(const std::vector<TCheck>& checks,
                                    const TRecoveryReport* recovery) {
    std::vector<TFileBook> books;
    std::map<std::string, std::size_t> byName;
    for (const TCheck& check : checks) {
        if (check.InputNote)
            continue;
        const auto [at, added] = byName.try_emplace(check.Name, books.size());
        if (added)
            books.emplace_back().Summary.Name = check.Name;
        TFileBook& book = books[at->second];
        book.Summary.Noted = book.Summary.Noted || !check.Notes.empty();
        if (check.WholeFile)
            AddWholeFile(book, check);
        else
            AddSection(book, check);
    }
    std::vector<TFileSummary> summaries;
    for (TFileBook& book : books) {
        TFileSummary& summary = book.Summary;
        summary.Size = book.MissingSize ? book.MissingSize
                       : book.FileSize  ? book.FileSize
                                        : book.End;
        for (const auto& [key, damaged] : book.Sections)
            summary.DamagedParts += damaged ? 1 : 0;
        if (book.InParts)
            summary.Parts = std::max(book.Total, static_cast<std::int64_t>(book.Sections.size()));
        summary.Ranges = book.Bytes.Ranges();
        if (recovery)
            if (const auto [set, file] = FindInSets(*recovery, summary.Name); file)
                AddRecovery(summary, *set, *file);
        summaries.push_back(std::move(summary));
    }
    return summaries;
}
