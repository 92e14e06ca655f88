/*
 * Checks the texts that Words, Fill, RecoveryFileLine and RenameLine make from findings and
 * recovery results. Two tables pair a TFinding with its plain English and with the form made under
 * Marking(); both forms are compared for each row, so a change of wording has to be made in both
 * strings. The other tests cover how long lists are cut, how numbered places are filled, how lines
 * about a recovery set depend on the state of the set and the file, and how an exception's what()
 * agrees with the words of its fact. Names that go in with Latin-1 bytes are expected back as
 * UTF-8.
 */
#include "decoding/report/Words.h"
#include "TestSupport.h"

#include "decoding/Errors.h"
#include "decoding/files/LineReader.h"
#include "decoding/report/RepairWords.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

// A finding with its two expected texts, used by both tables. Rows are brace-initialized by
// position, so reordering the members would put the plain text in place of the marked one without
// a compile error.
struct TWordsRow {
    // Streamed after a failed comparison. The loops print no index, so this has to tell the row
    // apart by itself.
    const char* What;
    // Rows name just the fields their Kind needs and leave the others at their defaults.
    // Designated initializers have to follow the order in which TFinding declares its fields,
    // which is why .Name comes before .Text even where the sentence says the text first.
    TFinding Finding;
    // Expected from Words without a second argument. It is UTF-8 even where the finding holds
    // Latin-1: the byte \xe9 going in comes out as \xc3\xa9.
    std::string English;
    // Expected from Words with Marking(). « and » enclose a phrase and can nest, while < and >
    // enclose sizes, byte positions and slice counts. CRCs, part numbers and line numbers stay
    // bare, so "more than 2 parts of at most <640> bytes hold" marks the 640 and not the 2.
    std::string Marked;
};

} // namespace

// Gaps are half-open and count from zero, while the text counts bytes from one and includes both
// ends. So {640, 1280} reads "641–1280": the start gains one and the end stays. A gap of a single
// byte, {8, 9}, loses the dash and reads "byte 9", with "is" in place of "are".
TEST(Words, SaysEveryFindingOfTheDecodeWithItsNamesAndNumbersInPlace) {
    // Rows that share a Kind show which fields change the sentence. HeaderSizeMismatch gains its
    // last clause when Total and Largest are given: 2 parts of 640 bytes hold 1280, less than the
    // 9000 declared. SizeNotReserved says "1 byte" but "0 bytes". BytesMissing without Parts has
    // no bracket at the end. CRCs are eight lowercase hex digits with leading zeros, so 1 reads
    // 00000001, while sizes are decimal. The name a%1.ntx has to come through with its %1
    // unfilled.
    const std::vector<TWordsRow> rows = {
        {"cut off",
         {.Kind = TFact::TrailerMissing},
         "the trailer is missing: the article is cut off",
         "«the trailer is missing: the article is cut off»"},
        {"size unreadable",
         {.Kind = TFact::SizeUnreadable, .Text = "12x"},
         "the trailer's size '12x' is unreadable",
         "«the trailer's size '12x' is unreadable»"},
        {"size",
         {.Kind = TFact::SizeMismatch, .Found = 3, .Expected = 5000},
         "size is 3 bytes, the trailer says 5000",
         "«size is <3> bytes, the trailer says <5000>»"},
        {"crc unreadable",
         {.Kind = TFact::CrcUnreadable, .Text = "zz"},
         "the trailer's CRC-32 'zz' is unreadable",
         "«the trailer's CRC-32 'zz' is unreadable»"},
        {"crc",
         {.Kind = TFact::CrcMismatch, .Found = 0x1a2b3c4d, .Expected = 0xaca76043},
         "CRC-32 is 1a2b3c4d, the trailer says aca76043",
         "«CRC-32 is 1a2b3c4d, the trailer says aca76043»"},
        {"file crc unreadable",
         {.Kind = TFact::FileCrcUnreadable, .Text = "q"},
         "the trailer's CRC-32 of the whole file 'q' is unreadable",
         "«the trailer's CRC-32 of the whole file 'q' is unreadable»"},
        {"end unreadable",
         {.Kind = TFact::EndUnreadable, .Text = "-"},
         "the part line's end '-' is unreadable",
         "«the part line's end '-' is unreadable»"},
        {"end",
         {.Kind = TFact::EndMismatch, .Found = 640, .Expected = 641},
         "it ends at byte 640, the part line says 641",
         "«it ends at byte <640>, the part line says <641>»"},
        {"header size",
         {.Kind = TFact::HeaderSizeMismatch, .Found = 10, .Expected = 20},
         "size is 10 bytes, the header says 20",
         "«size is <10> bytes, the header says <20>»"},
        {"header size, more than the parts hold",
         {.Kind = TFact::HeaderSizeMismatch,
          .Found = 10,
          .Expected = 9000,
          .Total = 2,
          .Largest = 640},
         "size is 10 bytes, the header says 9000, more than 2 parts of at most 640 bytes hold",
         "««size is <10> bytes, the header says <9000>», «more than 2 parts of at most <640> bytes "
         "hold»»"},
        {"more than one part holds",
         {.Kind = TFact::PartsCannotHold, .Found = 700, .Total = 1, .Largest = 640},
         "size is 700 bytes, more than 1 part of at most 640 bytes hold",
         "«size is <700> bytes, «more than 1 part of at most <640> bytes hold»»"},
        {"one byte missing",
         {.Kind = TFact::BytesMissing, .Size = 9, .Gaps = {{8, 9}}},
         "byte 9 of 9 is missing",
         "«byte <9> of <9> is missing»"},
        {"ranges and parts missing",
         {.Kind = TFact::BytesMissing,
          .Size = 3200,
          .Total = 5,
          .Gaps = {{640, 1280}, {1920, 2560}},
          .Parts = {2, 4},
          .PartCount = 2},
         "bytes 641–1280 and 1921–2560 of 3200 are missing (parts 2 and 4 of 5)",
         "««bytes ««<641>–<1280>» and «<1921>–<2560>»» of <3200> are missing» («parts «2 and 4» "
         "of 5»)»"},
        {"one part missing",
         {.Kind = TFact::BytesMissing,
          .Size = 30,
          .Total = 3,
          .Gaps = {{10, 20}},
          .Parts = {2},
          .PartCount = 1},
         "bytes 11–20 of 30 are missing (part 2 of 3)",
         "««bytes «<11>–<20>» of <30> are missing» («part 2 of 3»)»"},
        {"file crc",
         {.Kind = TFact::FileCrcMismatch, .Found = 1, .Expected = 0xffffffff},
         "CRC-32 of the whole file is 00000001, the trailer says ffffffff",
         "«CRC-32 of the whole file is 00000001, the trailer says ffffffff»"},
        {"no room, one byte written",
         {.Kind = TFact::SizeNotReserved, .Found = 1, .Expected = 5000},
         "the declared size of 5000 bytes could not be reserved on the disk; the file holds the 1 "
         "byte written",
         "«the declared size of <5000> bytes could not be reserved on the disk; the file holds the "
         "<1> byte written»"},
        {"no room",
         {.Kind = TFact::SizeNotReserved, .Found = 0, .Expected = 5000},
         "the declared size of 5000 bytes could not be reserved on the disk; the file holds the 0 "
         "bytes written",
         "«the declared size of <5000> bytes could not be reserved on the disk; the file holds the "
         "<0> bytes written»"},
        {"name that cannot be a file's",
         {.Kind = TFact::NameCannotBeFile, .Name = "in.bin", .Text = " . "},
         "the name ' . ' cannot be a file's; written as in.bin",
         "«the name ' . ' cannot be a file's; written as in.bin»"},
        {"name too long, in Latin-1",
         {.Kind = TFact::NameTooLong, .Name = "caf\xe9.bin", .Text = "caf\xe9"},
         "the name 'caf\xc3\xa9' is too long for a file; written as caf\xc3\xa9.bin",
         "«the name 'caf\xc3\xa9' is too long for a file; written as caf\xc3\xa9.bin»"},
        {"name taken, in Latin-1",
         {.Kind = TFact::NameTaken, .Name = "ros\xe9 (2).jpg", .Other = "ros\xe9.jpg"},
         "ros\xc3\xa9.jpg already exists; written as ros\xc3\xa9 (2).jpg",
         "«ros\xc3\xa9.jpg already exists; written as ros\xc3\xa9 (2).jpg»"},
        {"replaces a copy",
         {.Kind = TFact::ReplacesCopy},
         "it replaces another copy the file held",
         "«it replaces another copy the file held»"},
        {"replaces a damaged copy",
         {.Kind = TFact::ReplacesDamaged, .Text = "a%1.ntx"},
         "it replaces the damaged copy from a%1.ntx",
         "«it replaces the damaged copy from a%1.ntx»"},
        {"sound copy kept",
         {.Kind = TFact::SoundCopyKept},
         "not written: the file holds a sound copy of these bytes",
         "«not written: the file holds a sound copy of these bytes»"},
        {"dot-stuffing",
         {.Kind = TFact::DotStuffingUndone},
         "NNTP dot-stuffing was undone (raw capture)",
         "«NNTP dot-stuffing was undone (raw capture)»"},
        {"dots unproven",
         {.Kind = TFact::DotsUnproven},
         "written with NNTP's dots taken off, unproven: as they stand, its lines would write over "
         "bytes past its end",
         "«written with NNTP's dots taken off, unproven: as they stand, its lines would write over "
         "bytes past its end»"},
    };
    // EXPECT rather than ASSERT, so a wrong row is reported and the remaining rows still run.
    for (const TWordsRow& row : rows) {
        EXPECT_EQ(Words(row.Finding), row.English) << row.What;
        // The same finding goes through again with marks. Taking the marks out of Marked gives
        // English, so a row that fails here alone points at the grouping and not at the words.
        EXPECT_EQ(Words(row.Finding, Marking()), row.Marked) << row.What;
    }
}

// Fixes the cut of long lists at ten items. Every gap is one byte long: k gives {2k, 2k + 1},
// which reads as byte 2k + 1, so the twelve gaps are bytes 1, 3 and so on to 23. The first ten end
// at 19, and 21 and 23 become "2 more".
TEST(Words, ListsTenRangesAndCountsTheRest) {
    // PartCount is the full number of missing parts, which may exceed the entries in Parts. With
    // 12 counted and ten listed, the bracket says "2 more".
    TFinding missing{.Kind = TFact::BytesMissing, .Size = 100, .Total = 50, .PartCount = 12};
    for (std::int64_t k = 0; k < 12; ++k) {
        missing.Gaps.emplace_back(2 * k, 2 * k + 1);
        // Parts stops at ten entries while Gaps gets all twelve, so the two remainders are reached
        // differently: one from the gaps themselves, the other from PartCount less the parts
        // listed.
        if (k < 10)
            missing.Parts.push_back(k + 1);
    }
    // Both remainders come before their totals: "of 100" is Size, "of 50" is Total. The "and"
    // stands before "2 more" and not before the tenth item.
    EXPECT_EQ(Words(missing),
              "bytes 1, 3, 5, 7, 9, 11, 13, 15, 17, 19 and 2 more of 100 are missing "
              "(parts 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 and 2 more of 50)");
}

TEST(Words, FillsEachPlaceOnceAndLeavesWhatItPutThereAlone) {
    // The number after % picks the argument, not its position in the text. The %2 inside "a%2"
    // arrived with an argument and has to survive; replacing %1 and then %2 over the whole string
    // would give "b before ab".
    EXPECT_EQ(Fill("%2 before %1", {"a%2", "b"}), "b before a%2");
    // A % without a digit after it is plain text, and %3 stays as written because there is just
    // one argument.
    EXPECT_EQ(Fill("100% of %1, %3", {"x"}), "100% of x, %3");
    // A % as the last character has nothing after it to read as a place number, so it is kept.
    EXPECT_EQ(Fill("%", {"x"}), "%");
}

// One set and one file are changed step by step, and later expectations rely on the values set
// earlier. Moving a block changes what it checks.
TEST(Words, SaysARecoverySetsFilesInTheFacesWords) {
    TRecoverySetReport set;
    set.RecoverySlices = 1;
    set.DamagedSlices = 3;
    set.MaxRebuild = 2048;
    TRecoveryFile file;
    // The literal is split because a hex escape takes in all the hex digits that follow it, and
    // the c of "ck" is one. Unsplit, \xe9c would be read as a single escape too large for a char.
    file.Name = "joyst\xe9"
                "ck.jpg";
    // The line takes "3 of 40" from these per-file counts, whereas "1 recovery slice found" comes
    // from the set, in the singular because RecoverySlices is 1.
    file.Found = {.Name = file.Name,
                  .Outcome = TFileOutcome::Damaged,
                  .DamagedSlices = 3,
                  .Slices = 40,
                  .Size = 9,
                  .Length = 9};
    file.Outcome = TFileOutcome::Damaged;
    // Stays Mendable for both RecoveryFileLine wordings below, so the change in how the line ends
    // is due to the set's numbers alone.
    file.Says = TRecoveryLine::Mendable;
    // Equals the 3 damaged slices less the 1 recovery slice, but it is entered by hand here: the
    // test covers how the number is worded, not how it is worked out.
    set.NeedMore = 2;
    EXPECT_EQ(RecoveryFileLine(set, file),
              "joyst\xc3\xa9"
              "ck.jpg: 3 of 40 slices damaged, 1 recovery slice found: needs 2 more "
              "recovery slices");
    // What was found and what is needed are separate phrases inside the whole, and the damage
    // count is a phrase within the first.
    EXPECT_EQ(RecoveryFileLine(set, file, Marking()),
              "«joyst\xc3\xa9"
              "ck.jpg: ««<3> of <40> slices damaged», <1> recovery slice found»: "
              "«needs <2> more recovery slices»»");
    // With nothing more needed and 3000 damaged slices in the set against a MaxRebuild of 2048,
    // the ending turns from a request for slices into the limit of one repair.
    set.NeedMore = 0;
    // This total belongs to the whole set. The line still opens with "3 of 40", which shows that
    // it reads the file's own counts.
    set.DamagedSlices = 3000;
    EXPECT_EQ(RecoveryFileLine(set, file),
              "joyst\xc3\xa9"
              "ck.jpg: 3 of 40 slices damaged, 1 recovery slice found: more than "
              "the 2048 slices one repair can rebuild");
    // RenameLine puts FoundAs, the name on the disk, first and Name, the one it should have, last.
    // Both are converted to UTF-8.
    file.Renamed = true;
    file.FoundAs = "x\xe9";
    EXPECT_EQ(RenameLine(file), "x\xc3\xa9: renamed to joyst\xc3\xa9"
                                "ck.jpg");
    // Renamed is still true at this point, so the expectation also fixes that Removed wins when
    // both are set.
    file.Removed = true;
    EXPECT_EQ(RenameLine(file, Marking()), "«x\xc3\xa9: removed, the same as joyst\xc3\xa9"
                                           "ck.jpg»");
}

// The reason after the colon has two sources: Error, an errno value worded by the system, or Why,
// a cause with a phrase of its own. The system texts are those of glibc in English, such as
// "Invalid cross-device link" for EXDEV, so these rows depend on the platform's C library and
// language.
TEST(Words, SaysWhyARunEndedWithTheFileAndTheReason) {
    // A Why phrase gets marks of its own inside the sentence, while a system text does not.
    // NotInteger adds its bracket when Name, Other and Found say where the value stood; with Text
    // alone the sentence ends after "value" and loses the inner marks. RepairNoMemory and Message
    // give the same words here, yet Message passes its Text through with no marks at all, since it
    // is a finished message and not a sentence built from parts.
    const std::vector<TWordsRow> rows = {
        {"open, the system's reason",
         {.Kind = TFact::OpenFailed, .Name = "/in/caf\xe9.txt", .Error = ENOENT},
         "Cannot open file /in/caf\xc3\xa9.txt: No such file or directory",
         "«Cannot open file /in/caf\xc3\xa9.txt: No such file or directory»"},
        {"open, a folder",
         {.Kind = TFact::OpenFailed, .Name = "d", .Why = TWhy::Directory},
         "Cannot open file d: it is a directory",
         "«Cannot open file d: «it is a directory»»"},
        {"open, held",
         {.Kind = TFact::OpenFailed, .Name = "d", .Why = TWhy::InUse},
         "Cannot open file d: it is in use by another program",
         "«Cannot open file d: «it is in use by another program»»"},
        {"read, not a file",
         {.Kind = TFact::ReadFailed, .Name = "standard input", .Why = TWhy::NotRegular},
         "Cannot read standard input: it is not a regular file",
         "«Cannot read standard input: «it is not a regular file»»"},
        {"copy",
         {.Kind = TFact::CopyFailed, .Name = "descriptor 3", .Other = "/tmp", .Error = ENOSPC},
         "Cannot copy descriptor 3 into /tmp: No space left on device",
         "«Cannot copy descriptor 3 into /tmp: No space left on device»"},
        {"create, a link",
         {.Kind = TFact::CreateFailed, .Name = "o/a", .Why = TWhy::SymbolicLink},
         "Cannot create file o/a: it is a symbolic link",
         "«Cannot create file o/a: «it is a symbolic link»»"},
        {"create, no name",
         {.Kind = TFact::CreateFailed, .Name = "o/", .Why = TWhy::EmptyName},
         "Cannot create file o/: the name is empty",
         "«Cannot create file o/: «the name is empty»»"},
        {"create, the input",
         {.Kind = TFact::CreateFailed, .Name = "a", .Why = TWhy::InputFile},
         "Cannot create file a: it is the input file",
         "«Cannot create file a: «it is the input file»»"},
        {"create, every name taken",
         {.Kind = TFact::CreateFailed, .Name = "a", .Why = TWhy::NamesTaken},
         "Cannot create file a: every name like it is taken",
         "«Cannot create file a: «every name like it is taken»»"},
        {"write, replaced",
         {.Kind = TFact::WriteFailed, .Name = "a", .Why = TWhy::PlaceTaken},
         "Cannot write file a: another file has taken its place",
         "«Cannot write file a: «another file has taken its place»»"},
        {"not an integer",
         {.Kind = TFact::NotInteger, .Text = "12x"},
         "'12x' is not a valid integer value",
         "«'12x' is not a valid integer value»"},
        {"not an integer, where",
         {.Kind = TFact::NotInteger,
          .Name = "r\xe9.ntx",
          .Other = "size=",
          .Text = "9z",
          .Found = 4},
         "'9z' is not a valid integer value (size= in r\xc3\xa9.ntx, line 4)",
         "««'9z' is not a valid integer value» (size= in r\xc3\xa9.ntx, line 4)»"},
        {"no part line",
         {.Kind = TFact::NoPartLine, .Found = 7},
         "List index out of bounds (7)",
         "«List index out of bounds (7)»"},
        {"header without name",
         {.Kind = TFact::HeaderWithoutName, .Text = "=ybegin line=128 size=3"},
         "yEnc header without name: =ybegin line=128 size=3",
         "«yEnc header without name: =ybegin line=128 size=3»"},
        {"part line without begin",
         {.Kind = TFact::PartWithoutBegin, .Text = "=ypart end=3"},
         "yEnc part line without begin: =ypart end=3",
         "«yEnc part line without begin: =ypart end=3»"},
        {"bad begin",
         {.Kind = TFact::BadBegin, .Text = "0"},
         "'0' is not a valid begin position",
         "«'0' is not a valid begin position»"},
        {"repair, open",
         {.Kind = TFact::RepairOpenFailed, .Name = "s\xe9t.par2", .Error = EACCES},
         "Could not open 's\xc3\xa9t.par2': Permission denied",
         "«Could not open 's\xc3\xa9t.par2': Permission denied»"},
        {"repair, read, changed",
         {.Kind = TFact::RepairReadFailed, .Name = "a", .Why = TWhy::Changed},
         "Could not read 'a': it changed while it was read",
         "«Could not read 'a': «it changed while it was read»»"},
        {"repair, position",
         {.Kind = TFact::RepairPositionFailed, .Name = "a", .Error = EINVAL},
         "Could not position in 'a': Invalid argument",
         "«Could not position in 'a': Invalid argument»"},
        {"repair, write",
         {.Kind = TFact::RepairWriteFailed, .Name = "a", .Error = ENOSPC},
         "Could not write 'a': No space left on device",
         "«Could not write 'a': No space left on device»"},
        {"repair, create",
         {.Kind = TFact::RepairCreateFailed, .Name = "a", .Error = EEXIST},
         "Could not create 'a': File exists",
         "«Could not create 'a': File exists»"},
        {"repair, remove",
         {.Kind = TFact::RepairRemoveFailed, .Name = "a", .Error = EPERM},
         "Could not remove 'a': Operation not permitted",
         "«Could not remove 'a': Operation not permitted»"},
        {"repair, copy",
         {.Kind = TFact::RepairCopyFailed, .Name = "a", .Other = "b", .Error = EIO},
         "Could not copy 'a' to 'b': Input/output error",
         "«Could not copy 'a' to 'b': Input/output error»"},
        {"repair, rename",
         {.Kind = TFact::RepairRenameFailed, .Name = "a", .Other = "b", .Error = EXDEV},
         "Could not rename 'a' to 'b': Invalid cross-device link",
         "«Could not rename 'a' to 'b': Invalid cross-device link»"},
        {"repaired, its folder not written",
         {.Kind = TFact::RepairedFolderFailed, .Name = "a", .Other = ".", .Error = EIO},
         "'a' was repaired, but the folder '.' could not be written: Input/output error",
         "«'a' was repaired, but the folder '.' could not be written: Input/output error»"},
        {"repair, list a folder",
         {.Kind = TFact::RepairListFailed, .Name = "d", .Error = EACCES},
         "Could not list the folder 'd': Permission denied",
         "«Could not list the folder 'd': Permission denied»"},
        {"no memory",
         {.Kind = TFact::RepairNoMemory},
         "Not enough memory to repair",
         "«Not enough memory to repair»"},
        {"cannot rebuild",
         {.Kind = TFact::RepairCannotRebuild},
         "These recovery slices cannot rebuild the missing slices",
         "«These recovery slices cannot rebuild the missing slices»"},
        {"a message of its own",
         {.Kind = TFact::Message, .Text = "Not enough memory to repair"},
         "Not enough memory to repair",
         "Not enough memory to repair"},
    };
    for (const TWordsRow& row : rows) {
        EXPECT_EQ(Words(row.Finding), row.English) << row.What;
        EXPECT_EQ(Words(row.Finding, Marking()), row.Marked) << row.What;
    }
}

// Ties the exception to the finding it carries, so that a caller can word the fact anew, marked
// for example, and still agree with what().
TEST(Words, GivesAnErrorItsFactAndItsEnglishWords) {
    TTempDir dir;
    // A plain try block is used because the checks need the caught object, not just the knowledge
    // that something was thrown.
    try {
        // The constructor itself has to throw: nothing is read from lines.
        TLineReader lines(dir.Path());
        // Reached when the constructor returns normally. FAIL ends the test there, so the missing
        // exception cannot pass unnoticed.
        FAIL() << "a folder was opened as an input";
    } catch (const EFOpenError& error) {
        EXPECT_EQ(error.Fact().Kind, TFact::OpenFailed);
        // The cause is given as a Why and not as a bare system error, which leads to the wording
        // "it is a directory".
        EXPECT_EQ(error.Fact().Why, TWhy::Directory);
        EXPECT_EQ(error.Fact().Name, dir.Path());
        // The message equals the unmarked English. Building what() from anything but the fact
        // would let the two drift apart.
        EXPECT_EQ(std::string(error.what()), Words(error.Fact()));
    }
}
