// The words for what reading a folder's PAR2 files met: the terminal's English, and a face's words
// through its Translate and Number.
#include "decoding/report/Words.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Every text the face translates is marked, and every number it writes, so that a row shows which
// pieces go through the face and where its arguments land.
const TFace Marked{[](std::int64_t number) { return "<" + std::to_string(number) + ">"; },
                   [](const char* text) { return "«" + std::string(text) + "»"; }};

// One finding and the two texts it must give: English from Words without a face, Translated from
// Words with Marked. The finding is written with only the fields its kind needs, and the others
// keep their defaults.
struct TWordsCase {
    TFinding Finding;
    std::string English;
    // The marks nest, because a sentence is put together from texts that are each translated. A
    // packet's row has two: what is wrong with the packet, and the text that joins it to the
    // file's name. A set that cannot be used has three: the set's label, the reason, and the
    // sentence around both. Names and IDs stand inside without marks of their own, since they are
    // not translated.
    std::string Translated;
};

// A set's facts carry its ID's first digits.
TFinding OfSet(TFinding finding) {
    // Works on its own copy and overwrites Text, so a row leaves that field out. The ID of a file,
    // as in the rows for a missing description, goes in Other instead.
    finding.Text = "1a2b3c4d";
    return finding;
}

// As a signed number this is -1, but the words must read the same 64 bits as unsigned:
// 18446744073709551615. AllOnes - 2 is -3 in the same way and must come out as
// 18446744073709551613. Printed as signed, both would show a minus sign.
const std::int64_t AllOnes = static_cast<std::int64_t>(~0ull);

// Offsets, slice sizes and file lengths go through the face's Number and show in angle brackets;
// counts of packets, slices and sets, and recovery exponents, are written as plain digits. A
// length or slice size too large for a signed 64-bit number is also plain, as Number could only
// take it as negative: 1ll << 42 still fits and is marked, AllOnes is not. The byte E9 in a name
// must come out as the two UTF-8 bytes C3 A9. The literal with "joyst" is split after it because a
// hex escape takes every hex digit that follows, and the c of "ck.jpg" is one.
const TWordsCase Cases[] = {
    {{.Kind = TFact::PacketCutOff, .Name = "h.par2", .Found = 5000},
     "h.par2: the packet at offset 5000 is cut off by the end of the file; it is not used",
     "«h.par2: «the packet at offset <5000> is cut off by the end of the file; it is not used»»"},
    {{.Kind = TFact::PacketPastEnd, .Name = "h.par2", .Found = 64},
     "h.par2: the packet at offset 64 is longer than the rest of the file; it is not used",
     "«h.par2: «the packet at offset <64> is longer than the rest of the file; it is not used»»"},
    {{.Kind = TFact::PacketLengthWrong, .Name = "h.par2", .Found = 0},
     "h.par2: the packet at offset 0 has a length that is not a multiple of 4 of at least 64 "
     "bytes; it is not used",
     "«h.par2: «the packet at offset <0> has a length that is not a multiple of 4 of at least 64 "
     "bytes; it is not used»»"},
    {{.Kind = TFact::PacketTooLong, .Name = "h.par2", .Found = 128},
     "h.par2: the packet at offset 128 is longer than any such packet can be; it is not used",
     "«h.par2: «the packet at offset <128> is longer than any such packet can be; it is not "
     "used»»"},
    // A name from an older system, shown as the desktop shows it.
    {{.Kind = TFact::PacketMd5Mismatch, .Name = "s\xE9t.par2", .Found = 10108},
     "s\xC3\xA9t.par2: the packet at offset 10108 does not match its MD5; it is not used",
     "«s\xC3\xA9t.par2: «the packet at offset <10108> does not match its MD5; it is not used»»"},
    {{.Kind = TFact::PacketsDamaged, .Name = "h.par2", .Total = 25},
     "h.par2: 25 damaged packets in all",
     "«h.par2: «25 damaged packets in all»»"},
    {OfSet({.Kind = TFact::SetMainMissing}),
     "recovery set 1a2b3c4d cannot be used: its main packet is missing",
     "««recovery set 1a2b3c4d» cannot be used: «its main packet is missing»»"},
    {OfSet({.Kind = TFact::SetMainWrongId}),
     "recovery set 1a2b3c4d cannot be used: its main packet does not give the set's ID",
     "««recovery set 1a2b3c4d» cannot be used: «its main packet does not give the set's ID»»"},
    {OfSet({.Kind = TFact::SetMainWrongLength}),
     "recovery set 1a2b3c4d cannot be used: its main packet has a wrong length",
     "««recovery set 1a2b3c4d» cannot be used: «its main packet has a wrong length»»"},
    {OfSet({.Kind = TFact::SetSliceSizeWrong, .Found = 66, .Expected = 67108864}),
     "recovery set 1a2b3c4d cannot be used: its slice size 66 is not a multiple of 4 from 4 to "
     "67108864",
     "««recovery set 1a2b3c4d» cannot be used: «its slice size <66> is not a multiple of 4 from 4 "
     "to <67108864>»»"},
    {OfSet({.Kind = TFact::SetSliceSizeWrong, .Found = 0, .Expected = 67108864}),
     "recovery set 1a2b3c4d cannot be used: its slice size 0 is not a multiple of 4 from 4 to "
     "67108864",
     "««recovery set 1a2b3c4d» cannot be used: «its slice size <0> is not a multiple of 4 from 4 "
     "to <67108864>»»"},
    // The PAR2 file's 64 bits, past what the face's numbers take.
    {OfSet({.Kind = TFact::SetSliceSizeWrong, .Found = AllOnes - 2, .Expected = 67108864}),
     "recovery set 1a2b3c4d cannot be used: its slice size 18446744073709551613 is not a multiple "
     "of 4 from 4 to 67108864",
     "««recovery set 1a2b3c4d» cannot be used: «its slice size 18446744073709551613 is not a "
     "multiple of 4 from 4 to <67108864>»»"},
    {OfSet({.Kind = TFact::SetFilesUncounted}),
     "recovery set 1a2b3c4d cannot be used: its main packet lists fewer files than it counts",
     "««recovery set 1a2b3c4d» cannot be used: «its main packet lists fewer files than it "
     "counts»»"},
    {OfSet({.Kind = TFact::SetFileListedTwice}),
     "recovery set 1a2b3c4d cannot be used: its main packet lists a file twice",
     "««recovery set 1a2b3c4d» cannot be used: «its main packet lists a file twice»»"},
    {OfSet({.Kind = TFact::SetDescMissing, .Other = "99aa00ff"}),
     "recovery set 1a2b3c4d cannot be used: the description of its file 99aa00ff is missing",
     "««recovery set 1a2b3c4d» cannot be used: «the description of its file 99aa00ff is "
     "missing»»"},
    {OfSet({.Kind = TFact::SetDescTooShort}),
     "recovery set 1a2b3c4d cannot be used: a file description is too short",
     "««recovery set 1a2b3c4d» cannot be used: «a file description is too short»»"},
    {OfSet({.Kind = TFact::SetDescWrongId}),
     "recovery set 1a2b3c4d cannot be used: a file description does not give its file's ID",
     "««recovery set 1a2b3c4d» cannot be used: «a file description does not give its file's "
     "ID»»"},
    {OfSet({.Kind = TFact::SetNameLeaves, .Name = "../rose.jpg"}),
     "recovery set 1a2b3c4d cannot be used: it names a file '../rose.jpg' that would not stay in "
     "its folder",
     "««recovery set 1a2b3c4d» cannot be used: «it names a file '../rose.jpg' that would not stay "
     "in its folder»»"},
    {OfSet({.Kind = TFact::SetNameTwice, .Name = "same"}),
     "recovery set 1a2b3c4d cannot be used: it names the file 'same' twice",
     "««recovery set 1a2b3c4d» cannot be used: «it names the file 'same' twice»»"},
    {OfSet({.Kind = TFact::SetLengthImpossible, .Name = "huge.bin", .Found = AllOnes}),
     "recovery set 1a2b3c4d cannot be used: it gives 'huge.bin' the impossible length "
     "18446744073709551615",
     "««recovery set 1a2b3c4d» cannot be used: «it gives 'huge.bin' the impossible length "
     "18446744073709551615»»"},
    {OfSet({.Kind = TFact::SetLengthImpossible, .Name = "huge.bin", .Found = 1ll << 42}),
     "recovery set 1a2b3c4d cannot be used: it gives 'huge.bin' the impossible length "
     "4398046511104",
     "««recovery set 1a2b3c4d» cannot be used: «it gives 'huge.bin' the impossible length "
     "<4398046511104>»»"},
    {OfSet({.Kind = TFact::SetTooManySlices, .Expected = 32768}),
     "recovery set 1a2b3c4d cannot be used: it has more than 32768 input slices",
     "««recovery set 1a2b3c4d» cannot be used: «it has more than 32768 input slices»»"},
    {OfSet({.Kind = TFact::SetNamesClash}),
     "recovery set 1a2b3c4d cannot be used: another set names the same files",
     "««recovery set 1a2b3c4d» cannot be used: «another set names the same files»»"},
    {OfSet({.Kind = TFact::SetChecksumsStranger}),
     "recovery set 1a2b3c4d: slice checksums for a file it does not list; not used",
     "««recovery set 1a2b3c4d»: «slice checksums for a file it does not list; not used»»"},
    {OfSet({.Kind = TFact::SetDescStranger}),
     "recovery set 1a2b3c4d: a description for a file it does not list; not used",
     "««recovery set 1a2b3c4d»: «a description for a file it does not list; not used»»"},
    {OfSet({.Kind = TFact::SetUnprotectedDescMissing, .Other = "99aa00ff"}),
     "recovery set 1a2b3c4d: the description of its unprotected file 99aa00ff is missing; it is "
     "not checked",
     "««recovery set 1a2b3c4d»: «the description of its unprotected file 99aa00ff is missing; it "
     "is not checked»»"},
    // A name from an older system, quoted as the desktop shows it.
    {OfSet({.Kind = TFact::SetChecksumsUnfit,
            .Name = "joyst\xE9"
                    "ck.jpg"}),
     "recovery set 1a2b3c4d: the slice checksums of 'joyst\xC3\xA9"
     "ck.jpg' do not fit its length; "
     "it is checked whole",
     "««recovery set 1a2b3c4d»: «the slice checksums of 'joyst\xC3\xA9"
     "ck.jpg' do not fit its "
     "length; it is checked whole»»"},
    {OfSet({.Kind = TFact::SetChecksumsMissing, .Name = "two.bin"}),
     "recovery set 1a2b3c4d: the slice checksums of 'two.bin' are missing; it is checked whole",
     "««recovery set 1a2b3c4d»: «the slice checksums of 'two.bin' are missing; it is checked "
     "whole»»"},
    {OfSet({.Kind = TFact::SetSliceWrongLength}),
     "recovery set 1a2b3c4d: a recovery slice is not as long as its slice size; not used",
     "««recovery set 1a2b3c4d»: «a recovery slice is not as long as its slice size; not used»»"},
    {OfSet({.Kind = TFact::SetExponentOutOfRange, .Found = 65535}),
     "recovery set 1a2b3c4d: the recovery exponent 65535 is out of range; not used",
     "««recovery set 1a2b3c4d»: «the recovery exponent 65535 is out of range; not used»»"},
    {OfSet({.Kind = TFact::SetExponentTwice, .Found = 1}),
     "recovery set 1a2b3c4d: the recovery exponent 1 comes more than once; one is used",
     "««recovery set 1a2b3c4d»: «the recovery exponent 1 comes more than once; one is used»»"},
    {{.Kind = TFact::FolderSets, .Total = 3},
     "the folder holds 3 recovery sets; each is checked on its own",
     "«the folder holds 3 recovery sets; each is checked on its own»"},
    {{.Kind = TFact::NoRecoverySet}, "no recovery set found", "«no recovery set found»"},
};

} // namespace

// Each row is worded twice from the same finding, so the English and the translated form cannot
// drift apart unnoticed. The comparison is of whole strings: a text that skips the face, a number
// that is marked where it should be plain, or a mark in the wrong place fails the row.
TEST(Par2Words, WordsEveryFactInEnglishAndThroughTheFace) {
    for (const TWordsCase& c : Cases) {
        // The English text names the row in a failure, as several rows can share one kind and the
        // kind alone would not tell them apart.
        SCOPED_TRACE(c.English);
        EXPECT_EQ(Words(c.Finding), c.English);
        EXPECT_EQ(Words(c.Finding, Marked), c.Translated);
    }
}

// Fails when a fact is added without a row in Cases, which would otherwise leave its words
// untested. It asks only that the kind appears, not that each of its variants does.
TEST(Par2Words, HasARowForEveryFact) {
    // A set, because some kinds have more than one row: SetSliceSizeWrong has three and
    // SetLengthImpossible two.
    std::set<TFact> covered;
    for (const TWordsCase& c : Cases)
        covered.insert(c.Finding.Kind);
    // Steps through the values as integers, since a scoped enum has no increment. This relies on
    // PacketCutOff being the first fact and NoRecoverySet the last, with no unused values between
    // them: a fact placed before the first or after the last would not be looked for, and a gap in
    // the values would fail as a fact without a row. The number printed is the fact's place in the
    // enum.
    for (auto kind = static_cast<int>(TFact::PacketCutOff);
         kind <= static_cast<int>(TFact::NoRecoverySet); ++kind)
        EXPECT_TRUE(covered.contains(static_cast<TFact>(kind))) << kind;
}
