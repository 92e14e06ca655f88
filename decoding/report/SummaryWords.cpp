/*
 * Turns a run's per-file and per-set results into the lines a face shows, putting the fixed texts
 * through the face's translation. A file's line is built from clauses in a fixed order: what its
 * own checks found, then, if they found nothing, the damage its set counted, and last what the set
 * can do about it. A set's line instead picks one verdict from the set's counts. Both use the same
 * helpers for slice counts and verdicts, so they read alike, and nothing is kept between calls.
 */
#include "decoding/report/Summary.h"
#include "decoding/report/Wording.h"

#include "decoding/fields/Names.h"

#include <algorithm>

namespace {

// What the file's set can do about its damage, where it has a say.
std::string SetClause(const TWords& words, const TFileSummary& file) {
    // None, Verified and Repaired fall to the default: SummaryLine takes the empty string to mean
    // that there is no clause to add.
    switch (file.Recovery) {
    case TSetVerdict::CanRepair:
        return words(QT_TRANSLATE_NOOP("Report", "can be repaired"));
    case TSetVerdict::NeedsMore:
        return NeedsMore(words, file.NeedMore);
    case TSetVerdict::TooMany:
        return TooMany(words, file.MaxRebuild);
    case TSetVerdict::CannotRepair:
        return words(QT_TRANSLATE_NOOP("Report", "its recovery set cannot rebuild it"));
    case TSetVerdict::RepairFailed:
        return words(
            QT_TRANSLATE_NOOP("Report", "the repair did not match, so it was left as it was"));
    default:
        return {};
    }
}

} // namespace

std::string StateWord(TRangeState state, const TFace& face) {
    const TWords words(face);
    switch (state) {
    case TRangeState::Verified:
        break;
    case TRangeState::Damaged:
        return words(QT_TRANSLATE_NOOP("Report", "damaged"));
    case TRangeState::Missing:
        return words(QT_TRANSLATE_NOOP("Report", "missing"));
    case TRangeState::Repaired:
        return words(QT_TRANSLATE_NOOP("Report", "repaired"));
    case TRangeState::SetVerified:
        return words(QT_TRANSLATE_NOOP("Report", "verified by its recovery set"));
    }
    // Verified breaks out of the switch to get here, so the function returns a word on every path.
    return words(QT_TRANSLATE_NOOP("Report", "verified"));
}

std::string UncheckedWord(const TFace& face) {
    return TWords(face)(QT_TRANSLATE_NOOP("Report", "not checked"));
}

std::string SummaryLine(const TFileSummary& file, const TFace& face) {
    const TWords words(face);
    const auto line = [&](std::string_view said) {
        return Fill(words(QT_TRANSLATE_NOOP("Report", "%1: %2")), {DesktopName(file.Name), said});
    };
    // The set's word covers the whole file, so these two verdicts return before damaged parts or
    // file problems are looked at: a repaired file is not also called damaged.
    if (file.Recovery == TSetVerdict::Verified)
        return line(StateWord(TRangeState::SetVerified, face));
    if (file.Recovery == TSetVerdict::Repaired)
        return line(StateWord(TRangeState::Repaired, face));
    std::string said;
    // Joins clauses left to right, so "a" and then "b" give "a; b". Fill builds a new string
    // before the assignment, so passing it a view of said is sound.
    const auto add = [&](const std::string& clause) {
        said = said.empty() ? clause
                            : Fill(words(QT_TRANSLATE_NOOP("Report", "%1; %2")), {said, clause});
    };
    if (file.DamagedParts > 0)
        add(file.Parts > 0 ? Fill(words(QT_TRANSLATE_NOOP("Report", "%1 of %2 parts damaged")),
                                  {words.Number(file.DamagedParts), words.Number(file.Parts)})
                           : StateWord(TRangeState::Damaged, face));
    for (const TFinding& problem : file.FileProblems)
        add(Words(problem, face));
    // Damage that only the set found: the file was damaged before it was posted.
    if (said.empty() && file.Recovery != TSetVerdict::None)
        add(SlicesDamaged(words, file.DamagedSlices, file.Slices));
    // Reached with nothing said only when the verdict is None, as any other verdict has added its
    // slice count above.
    if (said.empty())
        add(StateWord(TRangeState::Verified, face));
    if (const std::string clause = SetClause(words, file); !clause.empty())
        add(clause);
    return line(said);
}

std::string SetSummaryLine(const TRecoverySetReport& set, const TFace& face) {
    if (!set.Damaged)
        return {};
    const TWords words(face);
    // Named by its shortest PAR2 file, the one without a volume's numbers, as the user sees it.
    std::string named = set.Name;
    // Gives the first of several names of equal length, and end() for an empty list, in which case
    // the set's own name stays.
    const auto shortest = std::min_element(
        set.Par2Files.begin(), set.Par2Files.end(),
        [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
    if (shortest != set.Par2Files.end())
        named = DesktopName(*shortest);
    std::uint32_t slices = 0;
    for (const TRecoveryFile& file : set.Files)
        slices += file.Found.Slices;
    // The order decides when several hold: a set short of 2 slices says so even if its damage is
    // also above MaxRebuild, and CanRepair is asked last.
    const std::string verdict =
        set.NeedMore > 0                     ? NeedsMore(words, set.NeedMore)
        : set.DamagedSlices > set.MaxRebuild ? TooMany(words, set.MaxRebuild)
        : set.CanRepair                      ? words(QT_TRANSLATE_NOOP("Report", "can be repaired"))
                        : words(QT_TRANSLATE_NOOP("Report", "cannot be repaired"));
    // With 5 damaged slices of 15 and 8 recovery slices, this gives "recovery set movie.par2: 5 of
    // 15 slices damaged, 8 recovery slices found: can be repaired".
    return Fill(
        words(QT_TRANSLATE_NOOP("Report", "%1: %2: %3")),
        {Fill(words(QT_TRANSLATE_NOOP("Report", "recovery set %1")), {named}),
         SlicesFound(words, SlicesDamaged(words, set.DamagedSlices, slices), set.RecoverySlices),
         verdict});
}

std::string MoreFilesLine(std::int64_t count, const TFace& face) {
    const TWords words(face);
    // Singular and plural are two whole texts, so that each can be translated on its own; a count
    // of 0 takes the plural.
    return Fill(count == 1 ? words(QT_TRANSLATE_NOOP("Report", "and %1 more file"))
                           : words(QT_TRANSLATE_NOOP("Report", "and %1 more files")),
                {words.Number(count)});
}
