/*
 * Builds the lines that tell what became of the files and their recovery sets. Two kinds of report
 * are put into words: FolderLines gives the repair wing's own through FileLine and SetLine, and
 * RecoveryLines gives a TRecoveryReport through RenameLine and RecoveryFileLine. Both lean on
 * FileBody, which starts from the text of Damage and wraps it in further clauses, and on the same
 * small phrases for slice counts.
 */
#include "decoding/fields/Names.h"
#include "decoding/report/RepairWords.h"
#include "decoding/report/Wording.h"

// "3 of 40 slices damaged".
std::string SlicesDamaged(const TWords& words, std::uint32_t damaged, std::uint32_t slices) {
    return Fill(words(QT_TRANSLATE_NOOP("Report", "%1 of %2 slices damaged")),
                {words.Number(damaged), words.Number(slices)});
}

// The count is added to a finished text, such as "3 of 40 slices damaged". The singular is for
// exactly 1, and 0 takes the plural; each form is a whole text, so that a translation can word
// them differently.
std::string SlicesFound(const TWords& words, std::string_view before, std::uint32_t recovery) {
    return Fill(recovery == 1 ? words(QT_TRANSLATE_NOOP("Report", "%1, %2 recovery slice found"))
                              : words(QT_TRANSLATE_NOOP("Report", "%1, %2 recovery slices found")),
                {before, words.Number(recovery)});
}

std::string NeedsMore(const TWords& words, std::uint32_t more) {
    return Fill(more == 1 ? words(QT_TRANSLATE_NOOP("Report", "needs %1 more recovery slice"))
                          : words(QT_TRANSLATE_NOOP("Report", "needs %1 more recovery slices")),
                {words.Number(more)});
}

std::string TooMany(const TWords& words, std::uint32_t limit) {
    return Fill(
        words(QT_TRANSLATE_NOOP("Report", "more than the %1 slices one repair can rebuild")),
        {words.Number(limit)});
}

namespace {

// What the file's check found wrong: "missing", or "found as 'x', 3 of 40 slices damaged, 900
// bytes long instead of 1000".
std::string Damage(const TWords& words, const TFileReport& f) {
    // Goes first, as a file that is not there has no slices, other name or size to tell.
    if (!f.Exists)
        return words(QT_TRANSLATE_NOOP("Report", "missing"));
    // Each step from here wraps the text so far, so their order sets the order of the words: the
    // slices, then the name it was found under in front, then the length behind.
    std::string text = f.Protected ? SlicesDamaged(words, f.DamagedSlices, f.Slices)
                                   : words(QT_TRANSLATE_NOOP("Report", "does not match its MD5"));
    if (!f.FoundAs.empty())
        text = Fill(words(QT_TRANSLATE_NOOP("Report", "found as %1, %2")),
                    {QuoteInput(f.FoundAs), text});
    if (f.Size != f.Length)
        text = Fill(words(QT_TRANSLATE_NOOP("Report", "%1, %2 bytes long instead of %3")),
                    {text, words.Number(static_cast<std::int64_t>(f.Size)),
                     words.Number(static_cast<std::int64_t>(f.Length))});
    return text;
}

// A file's line after its name, as the repair wing says it.
std::string FileBody(const TWords& words, const TFileReport& f) {
    const std::string foundAs = QuoteInput(f.FoundAs);
    if (f.Outcome == TFileOutcome::Complete)
        return words(QT_TRANSLATE_NOOP("Report", "complete"));
    // Comes before the test of FoundComplete, so that a file already renamed back is not told as
    // one still under the other name.
    if (f.Outcome == TFileOutcome::Renamed)
        return Fill(words(QT_TRANSLATE_NOOP("Report", "found as %1, complete, and renamed back")),
                    {foundAs});
    if (f.FoundComplete)
        return Fill(
            f.NameCame ? words(QT_TRANSLATE_NOOP("Report", "found as %1, complete, but not renamed "
                                                           "back, as a file of its name came"))
                       : words(QT_TRANSLATE_NOOP("Report", "found as %1, complete")),
            {foundAs});
    // From here the clauses pile up: a missing file without protection gives "missing; the set
    // does not protect it, so it cannot be repaired".
    std::string text = Damage(words, f);
    // An empty file has no bytes to rebuild, so lack of protection is not held against it.
    if (!f.Protected && f.Length > 0)
        text = Fill(
            words(QT_TRANSLATE_NOOP("Report", "%1; the set does not protect it, so it cannot be "
                                              "repaired")),
            {text});
    if (f.Unsolved)
        text =
            Fill(words(QT_TRANSLATE_NOOP("Report", "%1; these recovery slices cannot rebuild it")),
                 {text});
    const std::string name = QuoteInput(f.Name);
    // MatchedButCame tells two failures apart: the rebuilt file was right but a file of its name
    // came in the meantime, or it failed its MD5. Both texts say that the file in place was left
    // alone.
    if (f.Outcome == TFileOutcome::RepairFailed)
        text =
            Fill(f.MatchedButCame
                     ? words(QT_TRANSLATE_NOOP("Report", "%1; repaired, but a file %2 came "
                                                         "meanwhile and was left as it was"))
                     : words(QT_TRANSLATE_NOOP("Report", "%1; the repaired file did not match its "
                                                         "MD5, so %2 was left as it was")),
                 {text, name});
    if (f.Outcome == TFileOutcome::Repaired)
        text = Fill(words(QT_TRANSLATE_NOOP("Report", "%1: repaired")), {text});
    return text;
}

} // namespace

std::string FileLine(const TFileReport& file, const TFace& face) {
    const TWords words(face);
    return Fill(words(QT_TRANSLATE_NOOP("Report", "%1: %2")),
                {QuoteInput(file.Name), FileBody(words, file)});
}

std::string SetLine(const TSetReport& set, const TFace& face) {
    const TWords words(face);
    const std::string named =
        Fill(words(QT_TRANSLATE_NOOP("Report", "recovery set %1")), {set.Name});
    const std::string counts = SlicesFound(
        words, SlicesDamaged(words, set.DamagedSlices, set.InputSlices), set.RecoverySlices);
    // Filled by the outcomes that are told with slice counts; AllComplete and NotAllInPlace return
    // from the switch without them.
    std::string verdict;
    switch (set.Outcome) {
    case TSetOutcome::AllComplete:
        return Fill(words(QT_TRANSLATE_NOOP("Report", "%1: all %2 files complete")),
                    {named, words.Number(static_cast<std::int64_t>(set.Files.size()))});
    case TSetOutcome::NotAllInPlace:
        return Fill(
            words(QT_TRANSLATE_NOOP("Report", "%1: every file found, not every one in place")),
            {named});
    case TSetOutcome::NeedsMore:
        verdict = NeedsMore(words, set.NeedMore);
        break;
    case TSetOutcome::TooMany:
        verdict = TooMany(words, set.MaxRebuild);
        break;
    case TSetOutcome::CanRepair:
        verdict = words(QT_TRANSLATE_NOOP("Report", "can be repaired"));
        break;
    case TSetOutcome::Unsolved:
        verdict =
            words(QT_TRANSLATE_NOOP("Report", "these recovery slices cannot rebuild the damage"));
        break;
    case TSetOutcome::Repaired:
        verdict = words(QT_TRANSLATE_NOOP("Report", "repaired"));
        break;
    case TSetOutcome::NotEvery:
        verdict = words(QT_TRANSLATE_NOOP("Report", "not every file could be repaired"));
        break;
    }
    return Fill(words(QT_TRANSLATE_NOOP("Report", "%1: %2: %3")), {named, counts, verdict});
}

std::vector<std::string> FolderLines(const TFolderReport& report, const TFace& face) {
    std::vector<std::string> lines;
    for (const TFinding& problem : report.Problems)
        lines.push_back(Words(problem, face));
    for (const TSetReport& set : report.Sets) {
        for (const TFileReport& file : set.Files)
            lines.push_back(FileLine(file, face));
        lines.push_back(SetLine(set, face));
    }
    return lines;
}

std::string RecoveryFileLine(const TRecoverySetReport& set, const TRecoveryFile& file,
                             const TFace& face) {
    const TWords words(face);
    const std::string name = DesktopName(file.Name);
    switch (file.Says) {
    case TRecoveryLine::Verified:
        return Fill(words(QT_TRANSLATE_NOOP("Report", "%1: verified by its recovery set")), {name});
    case TRecoveryLine::Repaired:
        return Fill(words(QT_TRANSLATE_NOOP("Report", "%1: repaired")), {name});
    // Leaves the switch for the last line, which gives the file's state without the recovery
    // slices found or a verdict.
    case TRecoveryLine::Damage:
        break;
    case TRecoveryLine::RenameBack:
        return Fill(
            words(QT_TRANSLATE_NOOP("Report", "%1: found as %2, complete: can be renamed back")),
            {name, QuoteInput(file.Found.FoundAs)});
    case TRecoveryLine::Mendable: {
        // Worked out from the set's numbers as Verdict in Summary.cpp does, so the two must stay
        // in step. Missing slices are told first: with NeedMore 2 the limit is not looked at,
        // while NeedMore 0, 5 damaged slices and a MaxRebuild of 4 give "more than the 4 slices
        // one repair can rebuild".
        const std::string verdict = set.NeedMore > 0 ? NeedsMore(words, set.NeedMore)
                                    : set.DamagedSlices > set.MaxRebuild
                                        ? TooMany(words, set.MaxRebuild)
                                        : words(QT_TRANSLATE_NOOP("Report", "can be repaired"));
        // The damage is this file's, but the recovery slices and the verdict are the set's, since
        // its files draw on the same slices.
        return Fill(
            words(QT_TRANSLATE_NOOP("Report", "%1: %2: %3")),
            {name, SlicesFound(words, FileBody(words, file.Found), set.RecoverySlices), verdict});
    }
    }
    return Fill(words(QT_TRANSLATE_NOOP("Report", "%1: %2")), {name, FileBody(words, file.Found)});
}

std::string RenameLine(const TRecoveryFile& file, const TFace& face) {
    const TWords words(face);
    // FoundAs, the name the file was found under, comes first; Name is the one it has in the set.
    return Fill(file.Removed ? words(QT_TRANSLATE_NOOP("Report", "%1: removed, the same as %2"))
                             : words(QT_TRANSLATE_NOOP("Report", "%1: renamed to %2")),
                {DesktopName(file.FoundAs), DesktopName(file.Name)});
}

// Unlike FolderLines, this gives no line for the set itself, so what the set can do is told in the
// files' lines. A rename is told before the file's state.
std::vector<std::string> RecoveryLines(const TRecoveryReport& report, const TFace& face) {
    std::vector<std::string> lines;
    for (const TFinding& problem : report.Problems)
        lines.push_back(Words(problem, face));
    for (const TRecoverySetReport& set : report.Sets)
        for (const TRecoveryFile& file : set.Files) {
            if (file.Renamed)
                lines.push_back(RenameLine(file, face));
            lines.push_back(RecoveryFileLine(set, file, face));
        }
    return lines;
}
