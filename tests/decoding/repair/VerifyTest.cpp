// Verifying a file without reading it, from the pieces the run wrote, and by reading it.
#include "decoding/kernels/Crc32.h"
#include "decoding/repair/Repair.h"
#include "decoding/repair/RepairFiles.h"
#include "decoding/report/RepairWords.h"

#include "Par2Sets.h"
#include "TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using ::testing::ElementsAreArray;

// 1000 bytes in 64-byte slices: 15 whole ones and a last one of 40.
const std::string Data = RandomBytes(1000, 31);
// A post of the file with more bytes after its end than the set gives it.
const std::string Post = Data + RandomBytes(88, 32);

// Writes a PAR2 file for f.bin alone and reads the set back from the folder, so the tests work
// with what the reader makes of the packets. It does not write f.bin itself: a test that needs the
// file writes its own good or damaged one. Without the second packet of Descs the set knows the
// file only as a whole, not slice by slice.
TRecoverySet SetOf(const TTempDir& dir, bool withChecksums = true) {
    const TPar2Set made = MakePar2Set({{"f.bin", Data}}, 64, {0, 1});
    std::string bytes = made.Main + made.Descs[0] + (withChecksums ? made.Descs[1] : "");
    for (const std::string& packet : made.Recovery)
        bytes += packet;
    WriteFile(dir / "f.par2", bytes);
    TSetScan scan = ReadRecoverySets(dir.Path());
    // ASSERT_EQ cannot be used in a function that returns a value, so this only records the
    // failure; on an empty list at(0) then throws.
    EXPECT_EQ(scan.Sets.size(), 1u);
    return scan.Sets.at(0);
}

struct TPieceCase {
    std::uint64_t Offset, Size;
    bool Good = true;
    bool Changed = false; // what was written differs from the file, with its own right CRC
};

// ToRead holds the slices that must be read back, in rising order; the test expects the others to
// be found fine.
struct TQuickCase {
    const char* Name;
    std::vector<TPieceCase> Pieces;
    std::vector<std::uint32_t> ToRead;
};

// Cuts [0, end) into pieces of one size, the last one shorter where they do not fit: Even(96)
// gives ten whole pieces up to 960 and one of 40. An end of 1088 runs on into the extra bytes of
// Post.
std::vector<TPieceCase> Even(std::uint64_t size, std::uint64_t end = 1000) {
    std::vector<TPieceCase> pieces;
    for (std::uint64_t at = 0; at < end; at += size)
        pieces.push_back({at, std::min(size, end - at)});
    return pieces;
}

// The index is not checked, so it must be that of a piece in the list. Even(128) has eight, and
// index 7 is [896, 1000), slices 14 and 15.
std::vector<TPieceCase> With(std::vector<TPieceCase> pieces, std::size_t index, bool good,
                             bool changed = false) {
    pieces[index].Good = good;
    pieces[index].Changed = changed;
    return pieces;
}

// The end is left out, so Range(0, 16) is every slice of the file.
std::vector<std::uint32_t> Range(std::uint32_t from, std::uint32_t to) {
    std::vector<std::uint32_t> slices;
    for (std::uint32_t s = from; s < to; ++s)
        slices.push_back(s);
    return slices;
}

// A stretch can be checked only between two slice edges where pieces also meet. Pieces of 96 meet
// such an edge every 192 bytes, so the bad piece [288, 384) puts all of [192, 384) in doubt:
// slices 3, 4 and 5, though slice 3 lies wholly in a good piece. Where two pieces overlap on [448,
// 512), slice 7 is read back. In the longer post the piece [960, 1024) has 24 bytes in its CRC
// that are not the file's, so slice 15 is read.
const TQuickCase QuickCases[] = {
    {"one piece, the whole file", {{0, 1000}}, {}},
    {"a piece per slice", Even(64), {}},
    {"pieces that never end with a slice: the whole file's CRC", Even(100), {}},
    {"pieces of 96: every third slice edge", Even(96), {}},
    {"no pieces", {}, Range(0, 16)},
    {"a gap",
     [] {
         auto pieces = Even(128);
         pieces.erase(pieces.begin() + 3); // [384, 512)
         return pieces;
     }(),
     {6, 7}},
    {"a bad piece", With(Even(128), 3, false), {6, 7}},
    {"a piece written wrong", With(Even(128), 7, true, true), {14, 15}},
    {"a bad piece among pieces of 96", With(Even(96), 3, false), {3, 4, 5}},
    {"a gap among pieces that never end with a slice",
     [] {
         auto pieces = Even(100);
         // Drops [300, 400). Multiples of 100 and of 64 meet first at 1600, so inside the file
         // there is no edge to check from, and one gap leaves every slice to be read.
         pieces.erase(pieces.begin() + 3);
         return pieces;
     }(),
     Range(0, 16)},
    {"the end missing", Even(128, 640), Range(10, 16)},
    {"the start missing",
     [] {
         auto pieces = Even(128);
         // Drops [0, 128), slices 0 and 1. The rest must still be vouched for, though no run of
         // pieces starts at offset 0.
         pieces.erase(pieces.begin());
         return pieces;
     }(),
     {0, 1}},
    {"overlapping pieces", {{0, 512}, {448, 552}}, {7}},
    {"a piece past the file's end", {{0, 1000}, {1000, 24}}, {}},
    {"a longer post, in pieces that end on slice edges past the file's end", Even(64, 1088), {15}},
    {"overlapping pieces past the file's end", {{0, 1088}, {1024, 64}}, Range(0, 16)},
    {"empty pieces", {{0, 0}, {0, 1000}, {1000, 0}}, {}},
};

} // namespace

TEST(VerifyWithoutReading, ReadsBackOnlyWhatThePiecesCannotVouchFor) {
    TTempDir dir;
    const TRecoverySet set = SetOf(dir);
    for (const TQuickCase& c : QuickCases) {
        SCOPED_TRACE(c.Name);
        std::vector<TWrittenPiece> pieces;
        for (const TPieceCase& piece : c.Pieces) {
            // Taken from Post, not Data, so that a piece past offset 1000 has bytes to its full
            // size.
            std::string bytes = Post.substr(piece.Offset, piece.Size);
            // Flipped before the CRC is taken, so the piece is good by its own CRC and only a
            // comparison with the set's checksums can show it wrong.
            if (piece.Changed)
                bytes[0] ^= 1;
            pieces.push_back(
                {piece.Offset, piece.Size, Crc32(0, bytes.data(), bytes.size()), piece.Good});
        }
        const TQuickVerdict verdict = VerifyWithoutReading(set, 0, pieces);
        EXPECT_THAT(verdict.ToRead, ElementsAreArray(c.ToRead));
        // Together the two lists must give each slice exactly once: one left out or put in both
        // would show here.
        std::vector<std::uint32_t> all = verdict.Fine;
        all.insert(all.end(), verdict.ToRead.begin(), verdict.ToRead.end());
        std::sort(all.begin(), all.end());
        EXPECT_THAT(all, ElementsAreArray(Range(0, 16)));
    }
}

// One good piece over the whole file, with the right CRC, would vouch for all of it if the set had
// slice checksums. Without them there is nothing to compare with, so all 16 slices are to be read.
TEST(VerifyWithoutReading, ReadsEverythingBackWithoutSliceChecksums) {
    TTempDir dir;
    const TRecoverySet set = SetOf(dir, false);
    const std::vector<TWrittenPiece> pieces = {{0, 1000, Crc32(0, Data.data(), Data.size()), true}};
    EXPECT_THAT(VerifyWithoutReading(set, 0, pieces).ToRead, ElementsAreArray(Range(0, 16)));
}

TEST(DamagedSlicesOf, ChecksOnlyTheSlicesAsked) {
    TTempDir dir;
    const TRecoverySet set = SetOf(dir);
    std::string damaged = Data;
    damaged[5] ^= 1;   // slice 0
    damaged[999] ^= 1; // slice 15, the short one
    WriteFile(dir / "f.bin", damaged);
    const std::vector<std::uint32_t> asked = {0, 1, 15};
    EXPECT_THAT(DamagedSlicesOf(set, 0, dir / "f.bin", asked),
                ElementsAreArray(std::vector<std::uint32_t>{0, 15}));
    // Slices 0 and 15 are still damaged, but they were not asked for and must not be reported.
    const std::vector<std::uint32_t> others = {1, 2, 14};
    EXPECT_TRUE(DamagedSlicesOf(set, 0, dir / "f.bin", others).empty());
    // The quick check and the read-back together, handed to the repair.
    const std::vector<TWrittenPiece> pieces = {
        {0, 500, Crc32(0, damaged.data(), 500), true},
        {500, 500, Crc32(0, damaged.data() + 500, 500), false}};
    // The pieces meet at 500, which is not a slice edge, and the second one is bad, so no slice
    // can be vouched for.
    const TQuickVerdict quick = VerifyWithoutReading(set, 0, pieces);
    EXPECT_THAT(quick.ToRead, ElementsAreArray(Range(0, 16)));
    std::optional<TFileVerdict> known = TFileVerdict{
        dir / "f.bin", true, false, 1000, DamagedSlicesOf(set, 0, dir / "f.bin", quick.ToRead)};
    EXPECT_THAT(known->Damaged, ElementsAreArray(std::vector<std::uint32_t>{0, 15}));
    // The verdict is passed as a pointer and a count of one, for the set's only file. Two damaged
    // slices against two recovery slices is the most this set can repair.
    const TSetReport report = RepairSet(set, FilesIn(dir.Path()), {"f.par2"}, {}, {&known, 1});
    EXPECT_EQ(SetLine(report), "recovery set " + HexOf(set.Id).substr(0, 8) +
                                   ": 2 of 16 slices damaged, 2 recovery slices found: repaired");
    EXPECT_EQ(ReadFile(dir / "f.bin"), Data);
}

// With no slice checksums a file is either right as a whole, and none of the asked slices is
// damaged, or wrong, and all of them are.
TEST(DamagedSlicesOf, ChecksAFileWithoutSliceChecksumsWhole) {
    TTempDir dir;
    const TRecoverySet set = SetOf(dir, false);
    WriteFile(dir / "f.bin", Data);
    const std::vector<std::uint32_t> asked = {2, 3};
    EXPECT_TRUE(DamagedSlicesOf(set, 0, dir / "f.bin", asked).empty());
    WriteFile(dir / "f.bin", Data.substr(0, 999));
    EXPECT_THAT(DamagedSlicesOf(set, 0, dir / "f.bin", asked), ElementsAreArray(asked));
    // The length is right again and the changed byte is in slice 0, which was not asked for;
    // slices 2 and 3 are reported all the same.
    std::string flipped = Data;
    flipped[0] ^= 1;
    WriteFile(dir / "f.bin", flipped);
    EXPECT_THAT(DamagedSlicesOf(set, 0, dir / "f.bin", asked), ElementsAreArray(asked));
}

TEST(VerifyByReading, FindsEveryDamagedSliceOnEveryThreadCount) {
    TTempDir dir;
    const TRecoverySet set = SetOf(dir);
    std::string damaged = Data;
    // By 64 these fall in slices 0, 1, 3, 10 and 15; offsets 0, 64 and 960 are the first bytes of
    // theirs, where a slice edge off by one would show.
    for (const std::size_t at : {0, 64, 200, 700, 960})
        damaged[at] ^= 0x40;
    WriteFile(dir / "f.bin", damaged);
    for (const unsigned threads : {1u, 3u, 0u}) {
        const TFileVerdict verdict = VerifyByReading(set, 0, dir / "f.bin", threads);
        EXPECT_TRUE(verdict.Exists);
        EXPECT_EQ(verdict.Size, 1000u);
        EXPECT_THAT(verdict.Damaged, ElementsAreArray(std::vector<std::uint32_t>{0, 1, 3, 10, 15}));
    }
    // A missing file is not an error: it gives a verdict with Exists false and every slice
    // damaged.
    unlink((dir / "f.bin").c_str());
    const TFileVerdict missing = VerifyByReading(set, 0, dir / "f.bin");
    EXPECT_FALSE(missing.Exists);
    EXPECT_THAT(missing.Damaged, ElementsAreArray(Range(0, 16)));
}

// The CRC-32 polynomial as bytes: XORed into data anywhere, it leaves the CRC-32 as it was.
const std::string Crc32Polynomial("\x41\x06\x71\xDB\x01", 5);

TEST(VerifyByReading, FindsASliceForgedToKeepItsCrc32) {
    TTempDir dir;
    const TRecoverySet set = SetOf(dir);
    std::string forged = Data;
    for (const std::size_t at : {200, 970}) // in slice 3, and in the short last one
        for (std::size_t i = 0; i < Crc32Polynomial.size(); ++i)
            forged[at + i] ^= Crc32Polynomial[i];
    // If the forged bytes changed the CRC-32, the slices would be found by it and the test would
    // prove nothing about the MD5, so it stops here.
    ASSERT_EQ(Crc32(0, forged.data() + 192, 64), Crc32(0, Data.data() + 192, 64));
    // PAR2 takes the checksums of a short slice padded with zeros. Equal CRCs over the 40 bytes
    // stay equal after the same padding, so comparing these is enough.
    ASSERT_EQ(Crc32(0, forged.data() + 960, 40), Crc32(0, Data.data() + 960, 40));
    WriteFile(dir / "f.bin", forged);
    EXPECT_THAT(VerifyByReading(set, 0, dir / "f.bin").Damaged,
                ElementsAreArray(std::vector<std::uint32_t>{3, 15}));
}

TEST(FindByContent, FindsAFileByItsLengthAndFirst16KiB) {
    TTempDir dir;
    const TRecoverySet set = SetOf(dir);
    // One decoy has the right length and other bytes, the other the right bytes but one too few,
    // so neither length nor content alone is enough.
    WriteFile(dir / "same-length", RandomBytes(1000, 99));
    WriteFile(dir / "shorter", Data.substr(0, 999));
    EXPECT_EQ(FindByContent(set, 0, FilesIn(dir.Path()), {"f.par2"}), std::nullopt);
    WriteFile(dir / "renamed", Data);
    EXPECT_EQ(FindByContent(set, 0, FilesIn(dir.Path()), {"f.par2"}), "renamed");
    // Neither the set's own name nor a PAR2 file is taken, whatever they hold.
    WriteFile(dir / "f.bin", Data);
    WriteFile(dir / "copy.par2", Data);
    // The names are given by hand, without "renamed", which is still in the folder and would
    // otherwise be found.
    EXPECT_EQ(FindByContent(set, 0, {"f.bin", "copy.par2"}, {"copy.par2"}), std::nullopt);
}

TEST(Md5, GivesTheDigestsEveryoneKnows) {
    EXPECT_EQ(HexOf(Md5Of("", 0)), "d41d8cd98f00b204e9800998ecf8427e");
    TMd5 md5;
    md5.Update("a", 1);
    // The digest of "abc" must not depend on how the bytes are split between calls.
    md5.Update("bc", 2);
    EXPECT_EQ(HexOf(md5.Finish()), "900150983cd24fb0d6963f7d28e17f72");
    // Finishing starts over.
    EXPECT_EQ(HexOf(md5.Finish()), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(Md5OfFile, HashesAllOfAFileShorterThanAsked) {
    TTempDir dir;
    WriteFile(dir / "f", "abc");
    const TDescriptor fd = OpenForReading(dir / "f");
    EXPECT_EQ(HexOf(Md5OfFile(fd.Get(), dir / "f", 100)), "900150983cd24fb0d6963f7d28e17f72");
    // The call before has read to the end through the same descriptor, so this one passes only if
    // reading starts at the file's beginning whatever was read before.
    EXPECT_EQ(HexOf(Md5OfFile(fd.Get(), dir / "f", 2)), HexOf(Md5Of("ab", 2)));
}
