/*
 * Checks how decoding results become one summary per file and one line per damaged recovery set.
 * Small builders make the checks of a 3000-byte file in three parts and a report of its recovery
 * set; table rows change single fields of these and state the expected size, counts, byte ranges
 * and wording. Summarise turns checks and an optional recovery report into file summaries, which
 * SummaryLine words in English or through a marking face. The order of the checks matters, as a
 * later one can paint over an earlier one's bytes. The remaining tests cover several files, a
 * set's own line and single words.
 */
#include "decoding/report/Summary.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr auto V = TRangeState::Verified;
constexpr auto D = TRangeState::Damaged;
constexpr auto M = TRangeState::Missing;

// The two values only need to differ. Neither shows up in an expected line, because a part with
// this problem is counted as damaged and its CRC-32 is not worded.
const TFinding WrongCrc{.Kind = TFact::CrcMismatch, .Found = 1, .Expected = 2};

// Part k of movie.mkv, 3000 bytes in three parts of 1000, as the run checks it.
TCheck Part(std::int64_t k, std::vector<TFinding> problems = {}, std::vector<TFinding> notes = {},
            std::int64_t total = 3) {
    // These five are set by position and so depend on the order of TCheck's members: name, part
    // number, a flag that is true in the whole file's own check, problems, notes.
    TCheck check{"movie.mkv", k, false, std::move(problems), std::move(notes)};
    check.Input = "movie.ntx";
    // Offsets count from 0 and End is exclusive: part 2 covers 1000 to 2000, which a reader sees
    // as bytes 1001–2000. Neighbouring parts share a boundary, so sound ones can join into one
    // range.
    check.Begin = (k - 1) * 1000;
    check.End = k * 1000;
    // A total of 0 stands for a header without total=. The file's size stays 3000 either way, so
    // such parts still give that size while the number of parts falls back to those that came.
    check.Total = total;
    check.FileSize = 3000;
    return check;
}

// movie.mkv's own check, when the run wrote none of part 2.
TCheck PartTwoMissing(const std::string& name = "movie.mkv") {
    // Part number 0 with the flag true marks a check of the whole file. Its gap uses the same
    // half-open offsets as the parts. No FileSize is set here; the size of 3000 and the total of 3
    // stand in the finding instead.
    return {name,
            0,
            true,
            {{.Kind = TFact::BytesMissing,
              .Size = 3000,
              .Total = 3,
              .Gaps = {{1000, 2000}},
              .Parts = {2},
              .PartCount = 1}}};
}

// A recovery set of movie.mkv alone, which says what its line says of the run's file.
TRecoveryReport Recovery(TRecoveryLine says, TFileOutcome outcome, std::uint32_t needMore = 0,
                         const std::string& foundAs = {}) {
    TRecoveryFile file;
    file.Name = "movie.mkv";
    file.Outcome = outcome;
    file.FoundAs = foundAs;
    // A non-empty foundAs means that the run wrote the file under another name than the set gives
    // it.
    file.Renamed = !foundAs.empty();
    file.FromRun = true;
    file.Says = says;
    // What the set counted in the file. These numbers reach the file's line when its parts show no
    // damage of their own: three sound parts with this report read "2 of 3 slices damaged".
    file.Found = {.Name = "movie.mkv",
                  .Outcome = outcome,
                  .DamagedSlices = 2,
                  .Slices = 3,
                  .Size = 3000,
                  .Length = 3000};
    TRecoverySetReport set;
    set.Name = "1a2b3c4d";
    set.Files = {file};
    set.DamagedSlices = 2;
    set.RecoverySlices = 4;
    set.NeedMore = needMore;
    // Far above the 2 damaged slices, so the limit of one repair plays no role unless a test
    // lowers it.
    set.MaxRebuild = 32768;
    set.Damaged = outcome != TFileOutcome::Complete && outcome != TFileOutcome::Repaired;
    // With a Damaged outcome, needMore 0 makes the set able to repair and needMore 5 does not. A
    // Complete file leaves nothing to repair, so this is false there too.
    set.CanRepair = set.Damaged && needMore == 0;
    // The longer name stands first, so a line that says movie.par2 shows that the shortest name
    // was chosen and not simply the first.
    set.Par2Files = {"movie.vol0+4.par2", "movie.par2"};
    return {{}, {set}};
}

// One case: the checks and the optional recovery report that go in, then what the single resulting
// file must hold. Rows are filled by position, so a member added or moved here shifts the values
// of the whole table.
struct TSummaryRow {
    const char* What;
    std::vector<TCheck> Checks;
    // Rows that write {} here leave it empty, and the file is then summarised from its checks
    // alone.
    std::optional<TRecoveryReport> Recovery;
    // Parts is the total the parts state, the number that came if they state none, or 0 for a file
    // in one section. DamagedParts goes by the copy of a part written last, and keeps its count
    // even where the set has verified the file.
    std::int64_t Size, DamagedParts, Parts;
    // In order of offset and without overlap, with touching ranges of one state joined. Bytes that
    // no check speaks of get no range: two sound parts of three end at 2000, and nothing is listed
    // as missing.
    std::vector<TByteRange> Ranges;
    std::string English;
    // Guillemets surround each text asked of the face, <> each number it writes. The nesting shows
    // which phrases are translated as one piece, so a change in how a line is put together fails
    // here even if its English stays the same.
    std::string Marked;
};

} // namespace

TEST(Summary, SaysEachFileInALineWithTheStatesOfItsBytes) {
    const std::vector<TSummaryRow> rows = {
        {"all verified",
         {Part(1), Part(2), Part(3)},
         {},
         3000,
         0,
         3,
         {{0, 3000, V}},
         "movie.mkv: verified",
         "«movie.mkv: «verified»»"},
        {"a part damaged",
         {Part(1), Part(2, {WrongCrc}), Part(3)},
         {},
         3000,
         1,
         3,
         {{0, 1000, V}, {1000, 2000, D}, {2000, 3000, V}},
         "movie.mkv: 1 of 3 parts damaged",
         "«movie.mkv: «<1> of <3> parts damaged»»"},
        {"parts damaged, and a set that can repair them",
         {Part(1, {WrongCrc}), Part(2), Part(3, {WrongCrc})},
         Recovery(TRecoveryLine::Mendable, TFileOutcome::Damaged),
         3000,
         2,
         3,
         {{0, 1000, D}, {1000, 2000, V}, {2000, 3000, D}},
         "movie.mkv: 2 of 3 parts damaged; can be repaired",
         "«movie.mkv: ««<2> of <3> parts damaged»; «can be repaired»»»"},
        {"parts damaged, and a set that lacks recovery slices",
         {Part(1, {WrongCrc}), Part(2), Part(3, {WrongCrc})},
         Recovery(TRecoveryLine::Mendable, TFileOutcome::Damaged, 5),
         3000,
         2,
         3,
         {{0, 1000, D}, {1000, 2000, V}, {2000, 3000, D}},
         "movie.mkv: 2 of 3 parts damaged; needs 5 more recovery slices",
         "«movie.mkv: ««<2> of <3> parts damaged»; «needs <5> more recovery slices»»»"},
        {"bytes missing",
         {Part(1), Part(3), PartTwoMissing()},
         {},
         3000,
         0,
         3,
         {{0, 1000, V}, {1000, 2000, M}, {2000, 3000, V}},
         "movie.mkv: bytes 1001–2000 of 3000 are missing (part 2 of 3)",
         "«movie.mkv: ««bytes «<1001>–<2000>» of <3000> are missing» («part 2 of 3»)»»"},
        {"bytes missing and a part damaged, beyond what a repair rebuilds",
         {Part(1, {WrongCrc}), Part(3), PartTwoMissing()},
         [] {
             TRecoveryReport report = Recovery(TRecoveryLine::Mendable, TFileOutcome::Damaged);
             // One repair can rebuild 1 slice, and the set counts 2 as damaged. The limit must win
             // although the set says Mendable and CanRepair is true.
             report.Sets[0].MaxRebuild = 1;
             return report;
         }(),
         3000,
         1,
         3,
         {{0, 1000, D}, {1000, 2000, M}, {2000, 3000, V}},
         "movie.mkv: 1 of 3 parts damaged; bytes 1001–2000 of 3000 are missing (part 2 of 3); "
         "more than the 1 slices one repair can rebuild",
         "«movie.mkv: «««<1> of <3> parts damaged»; ««bytes «<1001>–<2000>» of <3000> are "
         "missing» («part 2 of 3»)»»; «more than the <1> slices one repair can rebuild»»»"},
        {"as many damaged slices as a repair rebuilds",
         {Part(1, {WrongCrc}), Part(2), Part(3)},
         [] {
             TRecoveryReport report = Recovery(TRecoveryLine::Mendable, TFileOutcome::Damaged);
             // The boundary case: 2 damaged slices against a limit of 2 still can be repaired, so
             // only a count above the limit is too many.
             report.Sets[0].MaxRebuild = report.Sets[0].DamagedSlices;
             return report;
         }(),
         3000,
         1,
         3,
         {{0, 1000, D}, {1000, 3000, V}},
         "movie.mkv: 1 of 3 parts damaged; can be repaired",
         "«movie.mkv: ««<1> of <3> parts damaged»; «can be repaired»»»"},
        {"a file repaired",
         {Part(1), Part(3), PartTwoMissing()},
         Recovery(TRecoveryLine::Repaired, TFileOutcome::Repaired),
         3000,
         0,
         3,
         {{0, 3000, TRangeState::Repaired}},
         "movie.mkv: repaired",
         "«movie.mkv: «repaired»»"},
        {"a file repaired to its set's length",
         [] {
             TCheck first = Part(1);
             // The header claims 5000 bytes, the set 3000. After a repair the set's length counts,
             // and the whole of it is repaired, though only part 1 was checked.
             first.FileSize = 5000;
             return std::vector<TCheck>{first};
         }(),
         Recovery(TRecoveryLine::Repaired, TFileOutcome::Repaired),
         3000,
         0,
         3,
         {{0, 3000, TRangeState::Repaired}},
         "movie.mkv: repaired",
         "«movie.mkv: «repaired»»"},
        // A set's word is for the file it found among the run's.
        {"a file of that name that the set did not find among the run's",
         {Part(1), Part(2, {WrongCrc}), Part(3)},
         [] {
             TRecoveryReport report = Recovery(TRecoveryLine::Verified, TFileOutcome::Complete);
             // The set calls its own copy verified, but that copy is not the run's. Were the flag
             // ignored, the damaged part 2 would be reported as verified.
             report.Sets[0].Files[0].FromRun = false;
             return report;
         }(),
         3000,
         1,
         3,
         {{0, 1000, V}, {1000, 2000, D}, {2000, 3000, V}},
         "movie.mkv: 1 of 3 parts damaged",
         "«movie.mkv: «<1> of <3> parts damaged»»"},
        {"a repair that did not match",
         {Part(1), Part(3), PartTwoMissing()},
         Recovery(TRecoveryLine::Damage, TFileOutcome::RepairFailed),
         3000,
         0,
         3,
         {{0, 1000, V}, {1000, 2000, M}, {2000, 3000, V}},
         "movie.mkv: bytes 1001–2000 of 3000 are missing (part 2 of 3); the repair did not "
         "match, so it was left as it was",
         "«movie.mkv: «««bytes «<1001>–<2000>» of <3000> are missing» («part 2 of 3»)»; «the "
         "repair did not match, so it was left as it was»»»"},
        {"damage its set cannot rebuild",
         {Part(1, {WrongCrc}), Part(2), Part(3)},
         Recovery(TRecoveryLine::Damage, TFileOutcome::Damaged),
         3000,
         1,
         3,
         {{0, 1000, D}, {1000, 3000, V}},
         "movie.mkv: 1 of 3 parts damaged; its recovery set cannot rebuild it",
         "«movie.mkv: ««<1> of <3> parts damaged»; «its recovery set cannot rebuild it»»»"},
        // An obfuscated post: the run wrote x7f3k.dat, and its set renamed it.
        {"a file verified by its set, under the set's name",
         [] {
             // The checks carry the name the run wrote, which matches the report's FoundAs. The
             // summary must connect the two and show movie.mkv. The set's word replaces the CRC-32
             // problem in line and ranges, while the count of damaged parts stays 1.
             std::vector<TCheck> checks = {Part(1), Part(2, {WrongCrc}), Part(3)};
             for (TCheck& check : checks)
                 check.Name = "x7f3k.dat";
             return checks;
         }(),
         Recovery(TRecoveryLine::Verified, TFileOutcome::Renamed, 0, "x7f3k.dat"),
         3000,
         1,
         3,
         {{0, 3000, TRangeState::SetVerified}},
         "movie.mkv: verified by its recovery set",
         "«movie.mkv: «verified by its recovery set»»"},
        {"damage that only its set found",
         {Part(1), Part(2), Part(3)},
         Recovery(TRecoveryLine::Mendable, TFileOutcome::Damaged),
         3000,
         0,
         3,
         {{0, 3000, V}},
         "movie.mkv: 2 of 3 slices damaged; can be repaired",
         "«movie.mkv: ««<2> of <3> slices damaged»; «can be repaired»»»"},
        // The whole file's findings in its line, what is missing first; its size is its own.
        {"bytes missing, and a header's size past the file's end",
         [] {
             TCheck whole = PartTwoMissing();
             // Put in front of the missing bytes, yet the expected line names the missing bytes
             // first. The order therefore comes from the kind of finding and not from its place in
             // the list.
             whole.Problems.insert(
                 whole.Problems.begin(),
                 {.Kind = TFact::HeaderSizeMismatch, .Found = 3000, .Expected = 5000});
             std::vector<TCheck> checks{Part(1), Part(3), whole};
             // The parts repeat the header's 5000, while the expected size is the 3000 that both
             // findings of the whole file carry.
             checks[0].FileSize = checks[1].FileSize = 5000;
             return checks;
         }(),
         {},
         3000,
         0,
         3,
         {{0, 1000, V}, {1000, 2000, M}, {2000, 3000, V}},
         "movie.mkv: bytes 1001–2000 of 3000 are missing (part 2 of 3); size is 3000 bytes, the "
         "header says 5000",
         "«movie.mkv: «««bytes «<1001>–<2000>» of <3000> are missing» («part 2 of 3»)»; «size is "
         "<3000> bytes, the header says <5000>»»»"},
        {"the whole file's CRC-32 wrong",
         [] {
             std::vector<TCheck> checks{Part(1), Part(2), Part(3)};
             for (TCheck& check : checks)
                 check.FileSize = 5000;
             TCheck whole{"movie.mkv",
                          0,
                          true,
                          {{.Kind = TFact::FileCrcMismatch, .Found = 1, .Expected = 2}}};
             // Unlike its parts, the whole file's check knows the real size, and that one counts.
             // Its wrong CRC-32 belongs to no part, so the ranges stay verified and no part is
             // counted as damaged; only the line tells of it.
             whole.FileSize = 3000;
             checks.push_back(whole);
             return checks;
         }(),
         {},
         3000,
         0,
         3,
         {{0, 3000, V}},
         "movie.mkv: CRC-32 of the whole file is 00000001, the trailer says 00000002",
         "«movie.mkv: «CRC-32 of the whole file is 00000001, the trailer says 00000002»»"},
        {"a file in one section",
         [] {
             // Part number 0 with the flag false is a file that came in one section. It is simply
             // "damaged", without "1 of n parts". The byte E9 in its name is not UTF-8 and must
             // come out as é in UTF-8, C3 A9.
             TCheck check{"ros\xe9.jpg", 0, false, {WrongCrc}};
             check.End = 500;
             check.FileSize = 500;
             return std::vector<TCheck>{check};
         }(),
         {},
         500,
         1,
         0,
         {{0, 500, D}},
         "ros\xc3\xa9.jpg: damaged",
         "«ros\xc3\xa9.jpg: «damaged»»"},
        {"parts without total=, counted as they came",
         {Part(1, {}, {}, 0), Part(2, {WrongCrc}, {}, 0)},
         {},
         3000,
         1,
         2,
         {{0, 1000, V}, {1000, 2000, D}},
         "movie.mkv: 1 of 2 parts damaged",
         "«movie.mkv: «<1> of <2> parts damaged»»"},
        // The file holds the copy written last, whatever it replaced.
        {"a damaged part replaced by a sound copy",
         {Part(1), Part(2, {WrongCrc}), Part(3),
          Part(2, {}, {{.Kind = TFact::ReplacesDamaged, .Text = "movie.ntx"}})},
         {},
         3000,
         0,
         3,
         {{0, 3000, V}},
         "movie.mkv: verified",
         "«movie.mkv: «verified»»"},
        {"a sound part replaced by a damaged copy",
         {Part(1), Part(2), Part(3), Part(2, {WrongCrc})},
         {},
         3000,
         1,
         3,
         {{0, 1000, V}, {1000, 2000, D}, {2000, 3000, V}},
         "movie.mkv: 1 of 3 parts damaged",
         "«movie.mkv: «<1> of <3> parts damaged»»"},
        {"a damaged copy that was not written",
         {Part(1), Part(2), Part(3), Part(2, {WrongCrc}, {{.Kind = TFact::SoundCopyKept}})},
         {},
         3000,
         0,
         3,
         {{0, 3000, V}},
         "movie.mkv: verified",
         "«movie.mkv: «verified»»"},
        // A size of 0 is one the run could not tell.
        {"a later section that does not know its file's size",
         [] {
             std::vector<TCheck> checks{Part(1), Part(2)};
             // The 3000 from part 1 must survive this 0. If the last value simply won, the file's
             // size would be lost.
             checks[1].FileSize = 0;
             return checks;
         }(),
         {},
         3000,
         0,
         3,
         {{0, 2000, V}},
         "movie.mkv: verified",
         "«movie.mkv: «verified»»"},
        {"a later section that ends where an earlier one does",
         [] {
             TCheck first = Part(1);
             // The first section now covers 0 to 2000 and the damaged one 1000 to 2000, with the
             // same end. The later one must cut the earlier back to 0–1000 instead of vanishing
             // behind it.
             first.End = 2000;
             return std::vector<TCheck>{first, Part(2, {WrongCrc})};
         }(),
         {},
         3000,
         1,
         3,
         {{0, 1000, V}, {1000, 2000, D}},
         "movie.mkv: 1 of 3 parts damaged",
         "«movie.mkv: «<1> of <3> parts damaged»»"},
        // A cut-off part ends where its bytes do; the gap after it is the whole file's.
        {"a part that overlaps another",
         [] {
             TCheck wide = Part(2);
             // Written last, from 500 to 2500, it covers the end of part 1 and the first half of
             // part 3. Its sound bytes join part 1's up to 2500, and only 2500–3000 stay damaged;
             // part 3 still counts as a damaged part.
             wide.Begin = 500;
             wide.End = 2500;
             return std::vector<TCheck>{Part(1), Part(3, {WrongCrc}), wide};
         }(),
         {},
         3000,
         1,
         3,
         {{0, 2500, V}, {2500, 3000, D}},
         "movie.mkv: 1 of 3 parts damaged",
         "«movie.mkv: «<1> of <3> parts damaged»»"},
    };
    for (const TSummaryRow& row : rows) {
        // Summarise takes a pointer, and null stands for a run without a recovery report. It
        // points into the row, which outlives the call.
        const TRecoveryReport* recovery = row.Recovery ? &*row.Recovery : nullptr;
        const std::vector<TFileSummary> files = Summarise(row.Checks, recovery);
        // An ASSERT and not an EXPECT, as files[0] below would be read out of bounds if no summary
        // came back.
        ASSERT_EQ(files.size(), 1u) << row.What;
        const TFileSummary& file = files[0];
        EXPECT_EQ(file.Size, row.Size) << row.What;
        EXPECT_EQ(file.DamagedParts, row.DamagedParts) << row.What;
        EXPECT_EQ(file.Parts, row.Parts) << row.What;
        EXPECT_EQ(file.Ranges, row.Ranges) << row.What;
        EXPECT_EQ(SummaryLine(file), row.English) << row.What;
        EXPECT_EQ(SummaryLine(file, Marking()), row.Marked) << row.What;
    }
}

TEST(Summary, GivesTheFilesInTheOrderTheyCameAndNoneForAnInputsNote) {
    // The last true marks this as a check of an input and not of a file written, so it must give
    // no summary.
    TCheck note{"in2.txt", 0, false, {}, {{.Kind = TFact::NameTaken}}, true};
    TCheck other{"other.bin", 0, false, {}};
    // No FileSize is set, so the size of 10 expected below comes from where the section ends.
    other.End = 10;
    const std::vector<TFileSummary> files =
        Summarise({Part(2), note, other, Part(1), PartTwoMissing()});
    // Five checks give two files: the three of movie.mkv are joined by name, though other.bin
    // stands between them. Each file keeps the place of its first check.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].Name, "movie.mkv");
    EXPECT_EQ(files[1].Name, "other.bin");
    EXPECT_EQ(files[1].Size, 10);
    EXPECT_EQ(files[1].Parts, 0);
    EXPECT_FALSE(files[0].Noted);
    // Only the file's own notes count, not those of an input.
    EXPECT_FALSE(files[1].Noted);
    other.Notes = {{.Kind = TFact::DotStuffingUndone}};
    // The input's note gives no file, so other.bin is at index 0 here.
    EXPECT_TRUE(Summarise({note, other})[0].Noted);
    // The gap of the whole file's check, which came last, paints over the part that came first.
    EXPECT_EQ(files[0].Ranges, (std::vector<TByteRange>{{0, 1000, V}, {1000, 2000, M}}));
}

TEST(Summary, NamesADamagedSetByItsFileWithItsCountsAndVerdict) {
    TRecoveryReport report = Recovery(TRecoveryLine::Mendable, TFileOutcome::Damaged);
    EXPECT_EQ(SetSummaryLine(report.Sets[0]),
              "recovery set movie.par2: 2 of 3 slices damaged, 4 recovery slices found: can be "
              "repaired");
    EXPECT_EQ(SetSummaryLine(report.Sets[0], Marking()),
              "««recovery set movie.par2»: ««<2> of <3> slices damaged», <4> recovery slices "
              "found»: «can be repaired»»");
    // The first of the shortest names, and as many damaged slices as a repair rebuilds.
    report.Sets[0].Par2Files = {"movie.vol0+4.par2", "movie.par2", "other.par2"};
    report.Sets[0].MaxRebuild = report.Sets[0].DamagedSlices;
    EXPECT_EQ(SetSummaryLine(report.Sets[0]),
              "recovery set movie.par2: 2 of 3 slices damaged, 4 recovery slices found: can be "
              "repaired");
    report = Recovery(TRecoveryLine::Mendable, TFileOutcome::Damaged, 1);
    // Without PAR2 file names the line falls back to the set's own name, 1a2b3c4d. The missing
    // count of 1 also tests the singular "slice".
    report.Sets[0].Par2Files.clear();
    EXPECT_EQ(SetSummaryLine(report.Sets[0]),
              "recovery set 1a2b3c4d: 2 of 3 slices damaged, 4 recovery slices found: needs 1 "
              "more recovery slice");
    // With no slices lacking, the limit of one repair becomes the reason: 2 damaged slices against
    // 1. CanRepair is still false from the report's building, yet the line must give this reason
    // and not the plain "cannot be repaired".
    report.Sets[0].NeedMore = 0;
    report.Sets[0].MaxRebuild = 1;
    EXPECT_EQ(SetSummaryLine(report.Sets[0]),
              "recovery set 1a2b3c4d: 2 of 3 slices damaged, 4 recovery slices found: more than "
              "the 1 slices one repair can rebuild");
    report = Recovery(TRecoveryLine::Damage, TFileOutcome::Damaged);
    // No slices are lacking and the limit is far off, so no more exact reason is left to give.
    report.Sets[0].CanRepair = false;
    EXPECT_EQ(SetSummaryLine(report.Sets[0], Marking()),
              "««recovery set movie.par2»: ««<2> of <3> slices damaged», <4> recovery slices "
              "found»: «cannot be repaired»»");
    // An undamaged set has no line at all, which the empty string stands for.
    EXPECT_EQ(SetSummaryLine(Recovery(TRecoveryLine::Verified, TFileOutcome::Complete).Sets[0]),
              "");
}

TEST(Summary, HasAWordForEveryStateAndForTheFilesPastAList) {
    // Listed by hand, so a state added to TRangeState is tested only once it has a row here.
    const std::vector<std::pair<TRangeState, std::string>> words = {
        {V, "verified"},
        {D, "damaged"},
        {M, "missing"},
        {TRangeState::Repaired, "repaired"},
        {TRangeState::SetVerified, "verified by its recovery set"},
    };
    for (const auto& [state, word] : words) {
        EXPECT_EQ(StateWord(state), word);
        EXPECT_EQ(StateWord(state, Marking()), "«" + word + "»");
    }
    EXPECT_EQ(UncheckedWord(Marking()), "«not checked»");
    // One file takes the singular. The larger count goes through the face's number writer, inside
    // a text that is translated as a whole.
    EXPECT_EQ(MoreFilesLine(1), "and 1 more file");
    EXPECT_EQ(MoreFilesLine(1200, Marking()), "«and <1200> more files»");
}
