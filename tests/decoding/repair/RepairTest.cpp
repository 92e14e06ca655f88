// Checking and repairing recovery sets made by Debian's par2, and whose repairs par2 then checks.
#include "decoding/repair/Repair.h"
#include "decoding/files/FileCalls.h"
#include "decoding/repair/RepairFiles.h"
#include "decoding/report/RepairWords.h"

#include "Par2Sets.h"
#include "TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

namespace {

using ::testing::ElementsAreArray;

// Both files end in a short slice: 200000 - 48 * 4096 leaves 3392 bytes for the last slice of A,
// and 5000 - 4096 leaves 904 for that of B.
const std::string A = RandomBytes(200000, 11); // 49 slices of 4096
const std::string B = RandomBytes(5000, 12);   // 2 slices

// a.bin and b.bin with 8 recovery slices in three volumes, as par2 makes them.
void MakeSet(const TTempDir& dir) {
    WriteFile(dir / "a.bin", A);
    WriteFile(dir / "b.bin", B);
    // ASSERT_EQ may stand only in a function that returns void, so the set is left in the folder
    // instead of being returned.
    ASSERT_EQ(RunPar2(dir.Path(), "create -s4096 -c8 -n3 set.par2 a.bin b.bin"), 0);
}

// The first eight hex digits of the ID of the first set found, which is how the report lines and
// the repair's own temporary files name a set. Where no set is read the answer is "none", so a
// comparison fails with a readable text instead of indexing an empty vector.
std::string SetNameIn(const TTempDir& dir) {
    const TSetScan scan = ReadRecoverySets(dir.Path());
    return scan.Sets.empty() ? "none" : HexOf(scan.Sets[0].Id).substr(0, 8);
}

// The lines with "{set}" standing for the set's name.
std::vector<std::string> WithSet(std::vector<std::string> lines, const std::string& set) {
    // Just the first mark of a line is replaced, which is enough as the expected lines carry at
    // most one.
    for (std::string& line : lines)
        if (const auto at = line.find("{set}"); at != std::string::npos)
            line.replace(at, 5, set);
    return lines;
}

// Replaces as many bytes as it is given, so the file keeps its length while the range lies inside
// it; bytes running past the end would lengthen it. A start beyond the end makes replace throw.
void Overwrite(const std::string& path, std::size_t at, const std::string& bytes) {
    std::string data = ReadFile(path);
    data.replace(at, bytes.size(), bytes);
    WriteFile(path, data);
}

// Works on its own copy, so the constants A, B and Three stay whole for later comparisons. One
// changed bit is enough to break the checksum of the slice it lies in; the position must be below
// the size.
std::string Flipped(std::string data, std::size_t at) {
    data[at] = static_cast<char>(data[at] ^ 0x01);
    return data;
}

// One row: damage done to a fresh copy of the set, then the lines expected from checking it and
// from repairing it, in that order on the same folder. CheckLines of just two entries stand for a
// renamed file, and the test itself adds the set's line to them.
struct TRepairCase {
    const char* Name;
    std::function<void(const TTempDir&)> Damage;
    std::vector<std::string> CheckLines;  // what checking alone reports
    std::vector<std::string> RepairLines; // what repairing reports
    bool Repaired;                        // the files are as made, and par2 agrees
};

// The counts follow from the slice size of 4096 and the 49 + 2 = 51 slices. 10000 bytes from 8192
// reach byte 18191 and so touch slices 2, 3 and 4. 40000 bytes from 0 touch slices 0 to 9, two
// more than the 8 recovery slices can rebuild. Cut to 190000 bytes, a.bin ends inside slice 46, so
// slices 46, 47 and 48 are lost. Four bytes added after the end damage no slice, yet the length is
// wrong and the file has to be rewritten.
const TRepairCase RepairCases[] = {
    {"clean set",
     [](const TTempDir&) {},
     {"'a.bin': complete", "'b.bin': complete", "recovery set {set}: all 2 files complete"},
     {"'a.bin': complete", "'b.bin': complete", "recovery set {set}: all 2 files complete"},
     true},
    {"parts missing, filled with 0xFF",
     [](const TTempDir& dir) { Overwrite(dir / "a.bin", 8192, Fill(10000)); },
     {"'a.bin': 3 of 49 slices damaged", "'b.bin': complete",
      "recovery set {set}: 3 of 51 slices damaged, 8 recovery slices found: can be repaired"},
     {"'a.bin': 3 of 49 slices damaged: repaired", "'b.bin': complete",
      "recovery set {set}: 3 of 51 slices damaged, 8 recovery slices found: repaired"},
     true},
    {"a flipped byte",
     [](const TTempDir& dir) { WriteFile(dir / "a.bin", Flipped(A, 150000)); },
     {"'a.bin': 1 of 49 slices damaged", "'b.bin': complete",
      "recovery set {set}: 1 of 51 slices damaged, 8 recovery slices found: can be repaired"},
     {"'a.bin': 1 of 49 slices damaged: repaired", "'b.bin': complete",
      "recovery set {set}: 1 of 51 slices damaged, 8 recovery slices found: repaired"},
     true},
    {"a flipped byte in the last, short slice",
     [](const TTempDir& dir) { WriteFile(dir / "b.bin", Flipped(B, 4999)); },
     {"'a.bin': complete", "'b.bin': 1 of 2 slices damaged",
      "recovery set {set}: 1 of 51 slices damaged, 8 recovery slices found: can be repaired"},
     {"'a.bin': complete", "'b.bin': 1 of 2 slices damaged: repaired",
      "recovery set {set}: 1 of 51 slices damaged, 8 recovery slices found: repaired"},
     true},
    {"damage beyond the recovery",
     [](const TTempDir& dir) { Overwrite(dir / "a.bin", 0, Fill(40000)); },
     {"'a.bin': 10 of 49 slices damaged", "'b.bin': complete",
      "recovery set {set}: 10 of 51 slices damaged, 8 recovery slices found: needs 2 more "
      "recovery slices"},
     {"'a.bin': 10 of 49 slices damaged", "'b.bin': complete",
      "recovery set {set}: 10 of 51 slices damaged, 8 recovery slices found: needs 2 more "
      "recovery slices"},
     false},
    {"damage in two files, eight slices",
     [](const TTempDir& dir) {
         // Slices 40 to 45 of a.bin and both of b.bin make 8, exactly as many as there are
         // recovery slices: the most this set can rebuild, with none to spare.
         Overwrite(dir / "a.bin", 4096 * 40, Fill(4096 * 6));
         WriteFile(dir / "b.bin", Fill(5000));
     },
     {"'a.bin': 6 of 49 slices damaged", "'b.bin': 2 of 2 slices damaged",
      "recovery set {set}: 8 of 51 slices damaged, 8 recovery slices found: can be repaired"},
     {"'a.bin': 6 of 49 slices damaged: repaired", "'b.bin': 2 of 2 slices damaged: repaired",
      "recovery set {set}: 8 of 51 slices damaged, 8 recovery slices found: repaired"},
     true},
    {"a missing file",
     [](const TTempDir& dir) { unlink((dir / "b.bin").c_str()); },
     {"'a.bin': complete", "'b.bin': missing",
      "recovery set {set}: 2 of 51 slices damaged, 8 recovery slices found: can be repaired"},
     {"'a.bin': complete", "'b.bin': missing: repaired",
      "recovery set {set}: 2 of 51 slices damaged, 8 recovery slices found: repaired"},
     true},
    {"a file cut short",
     [](const TTempDir& dir) { WriteFile(dir / "a.bin", A.substr(0, 190000)); },
     {"'a.bin': 3 of 49 slices damaged, 190000 bytes long instead of 200000", "'b.bin': complete",
      "recovery set {set}: 3 of 51 slices damaged, 8 recovery slices found: can be repaired"},
     {"'a.bin': 3 of 49 slices damaged, 190000 bytes long instead of 200000: repaired",
      "'b.bin': complete",
      "recovery set {set}: 3 of 51 slices damaged, 8 recovery slices found: repaired"},
     true},
    {"a file with bytes after its end",
     [](const TTempDir& dir) { WriteFile(dir / "b.bin", B + "tail"); },
     {"'a.bin': complete", "'b.bin': 0 of 2 slices damaged, 5004 bytes long instead of 5000",
      "recovery set {set}: 0 of 51 slices damaged, 8 recovery slices found: can be repaired"},
     {"'a.bin': complete",
      "'b.bin': 0 of 2 slices damaged, 5004 bytes long instead of 5000: "
      "repaired",
      "recovery set {set}: 0 of 51 slices damaged, 8 recovery slices found: repaired"},
     true},
    {"a renamed file",
     [](const TTempDir& dir) {
         // The bytes stay as they were, so the repair has only to give the name back and uses no
         // recovery slice. With two check lines, this row relies on the test to add the third.
         ASSERT_EQ(rename((dir / "b.bin").c_str(), (dir / "x7f3k.dat").c_str()), 0);
     },
     {"'a.bin': complete", "'b.bin': found as 'x7f3k.dat', complete"},
     {"'a.bin': complete", "'b.bin': found as 'x7f3k.dat', complete, and renamed back",
      "recovery set {set}: all 2 files complete"},
     true},
    {"a renamed, damaged file",
     [](const TTempDir& dir) {
         // Byte 100000 lies in slice 24, which starts at 98304. The other 48 slices still match,
         // and by them the file is recognised under its new name.
         unlink((dir / "a.bin").c_str());
         WriteFile(dir / "obfuscated", Flipped(A, 100000));
     },
     {"'a.bin': found as 'obfuscated', 1 of 49 slices damaged", "'b.bin': complete",
      "recovery set {set}: 1 of 51 slices damaged, 8 recovery slices found: can be repaired"},
     {"'a.bin': found as 'obfuscated', 1 of 49 slices damaged: repaired", "'b.bin': complete",
      "recovery set {set}: 1 of 51 slices damaged, 8 recovery slices found: repaired"},
     true},
    {"a volume missing (set.vol0+2.par2), enough left",
     [](const TTempDir& dir) {
         // FilesIn has returned its whole list before the first unlink, so removing files does not
         // disturb the loop. The volume takes 2 of the 8 recovery slices with it.
         for (const std::string& name : FilesIn(dir.Path()))
             if (name.starts_with("set.vol0"))
                 unlink((dir / name).c_str());
         // Slices 0 to 2 are lost, and the 6 recovery slices left are more than enough.
         Overwrite(dir / "a.bin", 0, Fill(4096 * 3));
     },
     {"'a.bin': 3 of 49 slices damaged", "'b.bin': complete",
      "recovery set {set}: 3 of 51 slices damaged, 6 recovery slices found: can be repaired"},
     {"'a.bin': 3 of 49 slices damaged: repaired", "'b.bin': complete",
      "recovery set {set}: 3 of 51 slices damaged, 6 recovery slices found: repaired"},
     true},
    {"only the index file left",
     [](const TTempDir& dir) {
         // The prefix matches the volumes but not set.par2, which still describes the files and
         // their slices but brings no recovery slice. Damage can then be found and not mended.
         for (const std::string& name : FilesIn(dir.Path()))
             if (name.starts_with("set.vol"))
                 unlink((dir / name).c_str());
         WriteFile(dir / "a.bin", Flipped(A, 0));
     },
     {"'a.bin': 1 of 49 slices damaged", "'b.bin': complete",
      "recovery set {set}: 1 of 51 slices damaged, 0 recovery slices found: needs 1 more "
      "recovery slice"},
     {"'a.bin': 1 of 49 slices damaged", "'b.bin': complete",
      "recovery set {set}: 1 of 51 slices damaged, 0 recovery slices found: needs 1 more "
      "recovery slice"},
     false},
};

std::vector<std::string> Lines(const TFolderReport& report) {
    std::vector<std::string> lines;
    for (const TSetReport& set : report.Sets) {
        for (const TFileReport& file : set.Files)
            lines.push_back(FileLine(file));
        lines.push_back(SetLine(set));
    }
    return lines;
}

} // namespace

// Each row goes through the same folder twice: checking alone must report the damage and change no
// file name, and the repair that follows must start from that same state. A repaired row is then
// compared with the original bytes and handed to par2; a row beyond repair must be left as the
// damage left it.
TEST(RepairFolder, ChecksAndRepairsSetsMadeByPar2) {
    if (!HavePar2())
        GTEST_SKIP() << "par2 is not installed";
    // par2 makes the set once; each row damages its own copy.
    TTempDir made;
    MakeSet(made);
    for (const TRepairCase& c : RepairCases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        for (const std::string& name : FilesIn(made.Path()))
            WriteFile(dir / name, ReadFile(made / name));
        // Taken before the damage, so the expected name does not depend on what a row removes.
        const std::string set = SetNameIn(dir);
        c.Damage(dir);
        const std::vector<std::string> before = FilesIn(dir.Path());
        // Needed for the rows that cannot be repaired, where a.bin must keep its damaged bytes.
        // The empty text stands in where a row has moved a.bin away.
        const std::string aBefore = FileExists(dir / "a.bin") ? ReadFile(dir / "a.bin") : "";

        const TFolderReport checked = RepairFolder(dir.Path(), {.Repair = false});
        // Comparing with an empty list instead of testing for emptiness makes a failure print the
        // problems themselves.
        EXPECT_THAT(Worded(checked.Problems), ElementsAreArray(std::vector<std::string>{}));
        std::vector<std::string> checkLines = c.CheckLines;
        if (checkLines.size() == 2) // a renamed file: checking alone leaves it where it is
            checkLines.push_back("recovery set {set}: every file found, not every one in place");
        EXPECT_THAT(Lines(checked), ElementsAreArray(WithSet(checkLines, set)));
        // Checking alone must not create, remove or rename anything, not even for a file found
        // under another name.
        EXPECT_EQ(FilesIn(dir.Path()), before);

        const TFolderReport repaired = RepairFolder(dir.Path());
        EXPECT_THAT(Lines(repaired), ElementsAreArray(WithSet(c.RepairLines, set)));
        ASSERT_EQ(repaired.Sets.size(), 1u);
        EXPECT_EQ(repaired.Sets[0].Complete, c.Repaired);
        if (c.Repaired) {
            EXPECT_EQ(ReadFile(dir / "a.bin"), A);
            EXPECT_EQ(ReadFile(dir / "b.bin"), B);
            // A second opinion from the program that made the set: par2's verify ends with status
            // 0 when the files are all correct.
            EXPECT_EQ(RunPar2(dir.Path(), "v set.par2"), 0);
        } else {
            EXPECT_EQ(FilesIn(dir.Path()), before);
            EXPECT_EQ(ReadFile(dir / "a.bin"), aBefore);
        }
        // No temporary file is left behind.
        for (const std::string& name : FilesIn(dir.Path()))
            EXPECT_FALSE(name.starts_with(".quarlin-repair")) << name;
    }
}

namespace {

// The 16 raw bytes of the hash, not its hex form, as packet bodies hold file IDs in this form.
std::string Bytes(const TMd5Hash& hash) {
    return std::string(reinterpret_cast<const char*>(hash.data()), hash.size());
}

// Three slices of 64: the damage of slices 0 and 2 is singular for exponents 0 and 21845.
const std::string Three = RandomBytes(192, 41);

// A whole set for t.bin as the contents of one file: slices of 64 bytes and one recovery slice for
// each exponent. The exponents decide what can be solved, so each test picks its own.
std::string OwnSet(const std::vector<std::uint32_t>& exponents) {
    return Joined(MakePar2Set({{"t.bin", Three}}, 64, exponents));
}

// Byte 0 lies in slice 0 and byte 130 in slice 2, which covers 128 to 191; slice 1 stays whole.
std::string DamageSlices0And2() {
    std::string data = Three;
    data[0] ^= 1;
    data[130] ^= 1;
    return data;
}

// Byte 70 lies in slice 1, which covers 64 to 127. A single lost slice can be rebuilt from any one
// recovery slice.
std::string DamageSlice1() {
    return Flipped(Three, 70);
}

} // namespace

// Two slices are lost and three recovery slices exist, but the pair 0 and 21845 gives a singular
// matrix for slices 0 and 2. Only a pair that includes exponent 7 works, so a repair that took the
// first two and gave up would fail here.
TEST(RepairSet, ChoosesOtherRecoverySlicesWhenTheFirstCannotSolve) {
    TTempDir dir;
    WriteFile(dir / "t.par2", OwnSet({0, 21845, 7}));
    WriteFile(dir / "t.bin", DamageSlices0And2());
    const TFolderReport report = RepairFolder(dir.Path());
    ASSERT_EQ(report.Sets.size(), 1u);
    EXPECT_EQ(FileLine(report.Sets[0].Files[0]), "'t.bin': 2 of 3 slices damaged: repaired");
    EXPECT_EQ(ReadFile(dir / "t.bin"), Three);
}

// By count there is enough, two recovery slices for two damaged ones, and still no solution. The
// report must therefore not ask for more slices as it does when the count falls short, but say
// that these ones cannot do it.
TEST(RepairSet, SaysWhenNoChoiceOfRecoverySlicesCanSolve) {
    TTempDir dir;
    WriteFile(dir / "t.par2", OwnSet({0, 21845}));
    WriteFile(dir / "t.bin", DamageSlices0And2());
    const TFolderReport report = RepairFolder(dir.Path());
    ASSERT_EQ(report.Sets.size(), 1u);
    EXPECT_EQ(FileLine(report.Sets[0].Files[0]),
              "'t.bin': 2 of 3 slices damaged; these recovery slices cannot rebuild it");
    EXPECT_THAT(SetLine(report.Sets[0]),
                ::testing::EndsWith(": 2 of 3 slices damaged, 2 recovery slices found: these "
                                    "recovery slices cannot rebuild the damage"));
    EXPECT_FALSE(report.Sets[0].Complete);
    EXPECT_EQ(ReadFile(dir / "t.bin"), DamageSlices0And2());
    // The failed attempt leaves neither a new file nor a changed name in the folder.
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"t.bin", "t.par2"}));
}

TEST(RepairSet, LeavesTheFileAsItWasWhenTheRepairDoesNotMatchItsMd5) {
    TTempDir dir;
    const TPar2Set set = MakePar2Set({{"t.bin", Three}}, 64, {0, 1});
    // The description gives another MD5 of the whole file; the file ID does not cover it.
    std::string desc = FileDescBody(FileIdOf({"t.bin", Three}), {"t.bin", Three});
    // The body of a description starts with the 16 bytes of the file ID, so byte 16 is the first
    // of the MD5 of the whole file. The packet is built after the change, and the set is still
    // read.
    desc[16] ^= 1;
    // The changed description takes the place of Descs[0]. Descs[1] holds the slice checksums and
    // stays as made, so slice 1 is seen as damaged and can be rebuilt; what fails is the last
    // comparison, of the whole file.
    WriteFile(dir / "t.par2", set.Main + MakePacket(set.SetId, FileDescType, desc) + set.Descs[1] +
                                  set.Recovery[0] + set.Recovery[1]);
    const std::string damaged = DamageSlice1();
    WriteFile(dir / "t.bin", damaged);
    const TFolderReport report = RepairFolder(dir.Path());
    ASSERT_EQ(report.Sets.size(), 1u);
    EXPECT_EQ(report.Sets[0].Files[0].Outcome, TFileOutcome::RepairFailed);
    EXPECT_EQ(FileLine(report.Sets[0].Files[0]),
              "'t.bin': 1 of 3 slices damaged; the repaired file did not match its MD5, so "
              "'t.bin' was left as it was");
    EXPECT_THAT(SetLine(report.Sets[0]), ::testing::EndsWith(": not every file could be repaired"));
    EXPECT_EQ(ReadFile(dir / "t.bin"), damaged);
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"t.bin", "t.par2"}));
}

// Covers files that the set names but does not protect. An empty one can be made again from its
// description alone, while one with other contents can be reported but not mended, and that keeps
// the whole set from being complete.
TEST(RepairSet, MakesAnEmptyFileTheSetListsWithoutSlicesAgain) {
    TTempDir dir;
    const TPar2File empty{"empty", ""}, other{"other", "data"};
    const TPar2File protectedFile{"t.bin", Three};
    // The body of a main packet: the slice size, the number of protected files, here 1, then the
    // IDs. The first ID belongs to the protected t.bin, and the two after it to files listed
    // without recovery.
    std::string main = Le64(64) + Le32(1) + Bytes(FileIdOf(protectedFile)) +
                       Bytes(FileIdOf(empty)) + Bytes(FileIdOf(other));
    // The ID of a set is the MD5 of the body of its main packet. As this body is built by hand,
    // the ID differs from the one MakePar2Set gives, and each packet below must carry the new one.
    const TMd5Hash id = Md5Of(main.data(), main.size());
    const TPar2Set set = MakePar2Set({protectedFile}, 64, {});
    // The first 64 bytes are the packet's header, which carries the ID of the other set. Only the
    // body with the slice checksums is kept and put into a packet of this set.
    const std::string ifsc = set.Descs[1].substr(64);
    WriteFile(
        dir / "t.par2",
        MakePacket(id, MainType, main) +
            MakePacket(id, FileDescType, FileDescBody(FileIdOf(protectedFile), protectedFile)) +
            MakePacket(id, IfscType, ifsc) +
            MakePacket(id, FileDescType, FileDescBody(FileIdOf(empty), empty)) +
            MakePacket(id, FileDescType, FileDescBody(FileIdOf(other), other)));
    WriteFile(dir / "t.bin", Three);
    // As long as the right contents, "data", so the length does not give the difference away and
    // the MD5 has to.
    WriteFile(dir / "other", "dat!");
    const TFolderReport report = RepairFolder(dir.Path());
    EXPECT_THAT(Worded(report.Problems), ElementsAreArray(std::vector<std::string>{}));
    EXPECT_THAT(Lines(report),
                ElementsAreArray(WithSet(
                    {"'t.bin': complete", "'empty': missing: repaired",
                     "'other': does not match its MD5; the set does not protect it, so it cannot "
                     "be repaired",
                     "recovery set {set}: 0 of 3 slices damaged, 0 recovery slices found: not "
                     "every file could be repaired"},
                    HexOf(id).substr(0, 8))));
    EXPECT_TRUE(FileExists(dir / "empty"));
    EXPECT_EQ(ReadFile(dir / "empty"), "");
    // With this file right again the same set counts as complete, which shows that it alone stood
    // in the way and that the empty file made before is accepted.
    WriteFile(dir / "other", "data");
    const TFolderReport again = RepairFolder(dir.Path());
    EXPECT_TRUE(again.Sets.at(0).Complete);
}

// Writing is made to fail as on a full disk. The error must name the repair's own file, that file
// must be gone afterwards, and t.bin must still hold its damaged bytes, since nothing is moved
// over it before the new file is finished.
TEST(RepairSet, RemovesItsFileAndLeavesTheDamagedOneWhenWritingFails) {
    TTempDir dir;
    WriteFile(dir / "t.par2", OwnSet({0, 1}));
    const std::string damaged = DamageSlice1();
    WriteFile(dir / "t.bin", damaged);
    TFileCallsGuard restore;
    FileCalls.Write = [](int, const void*, std::size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    try {
        RepairFolder(dir.Path());
        // Reached only when no exception came; without it the test would pass although the failure
        // went unreported.
        ADD_FAILURE() << "no error";
    } catch (const ERepairError& error) {
        EXPECT_THAT(error.what(), ::testing::MatchesRegex(
                                      "Could not write '.*/\\.quarlin-repair-[0-9a-f]{8}-0': No "
                                      "space left on device"));
    }
    // The real calls are put back before the test looks at the folder, without waiting for the
    // guard at the end of the test.
    FileCalls = SystemFileCalls;
    EXPECT_EQ(ReadFile(dir / "t.bin"), damaged);
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"t.bin", "t.par2"}));
}

namespace {

// A replaced Sync gets nothing but a descriptor, so this is how it tells the repaired file from
// its folder and fails for one of them alone. A descriptor that fstat cannot read counts as no
// folder.
bool IsFolder(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
}

// One of the calls that put a repaired file in place, made to fail.
struct TLastStepCase {
    const char* Name;
    void (*Fail)();
    // With {file}, {temp} and {dir} for the paths; "" when the repair goes through.
    std::string Error;
    bool Missing = false;  // t.bin is missing, so it is made anew
    bool WrongMd5 = false; // the set gives another MD5 of the whole file
    bool Repaired = false; // t.bin was repaired before the failure
    bool TempLeft = false; // the repair's own file could not be removed
};

// The flags at the end of a row are Missing, WrongMd5, Repaired and TempLeft, in that order. An
// error and Repaired can go together: once the rename is done t.bin is whole, even if a later step
// fails.
const TLastStepCase LastStepCases[] = {
    {"copy_file_range fails",
     [] {
         // EIO is a real failure of the disk, so it ends the repair; the rows below use errors
         // that only mean this way of copying is not available.
         FileCalls.CopyRange = [](int, loff_t*, int, loff_t*, std::size_t, unsigned) -> ssize_t {
             errno = EIO;
             return -1;
         };
     },
     "Could not copy '{file}' to '{temp}': Input/output error"},
    {"copy_file_range cannot copy between the two: a buffer copies",
     [] {
         // EXDEV says that the two files cannot be copied this way, not that they cannot be read
         // or written, so the repair goes on with a buffer and succeeds.
         FileCalls.CopyRange = [](int, loff_t*, int, loff_t*, std::size_t, unsigned) -> ssize_t {
             errno = EXDEV;
             return -1;
         };
     },
     "", false, false, true},
    {"copy_file_range copies nothing: a buffer copies",
     [] {
         // errno has a meaning only after a return of -1. A copy loop that looked at it after a
         // return of 0 would take the old EINTR for an interruption and try again for ever.
         FileCalls.CopyRange = [](int, loff_t*, int, loff_t*, std::size_t, unsigned) -> ssize_t {
             errno = EINTR; // what an earlier call left
             return 0;
         };
     },
     "", false, false, true},
    {"the copy through a buffer fails",
     [] {
         // ENOSYS forces the way through the buffer, so that the failing Write below is reached by
         // the copy itself.
         FileCalls.CopyRange = [](int, loff_t*, int, loff_t*, std::size_t, unsigned) -> ssize_t {
             errno = ENOSYS;
             return -1;
         };
         FileCalls.Write = [](int, const void*, std::size_t) -> ssize_t {
             errno = ENOSPC;
             return -1;
         };
     },
     "Could not write '{temp}': No space left on device"},
    {"fsync of the repaired file fails",
     [] {
         // The folder's sync goes through to the real call, so the failure is surely that of the
         // repaired file, before it is renamed. The damaged file has to stay in place.
         FileCalls.Sync = [](int fd) {
             if (IsFolder(fd))
                 return SystemFileCalls.Sync(fd);
             errno = EIO;
             return -1;
         };
     },
     "Could not write '{temp}': Input/output error"},
    {"the rename over the damaged file fails",
     [] {
         // A rename without flags replaces what is there, and that is the one used over a damaged
         // file. Renames with flags pass through, so this row also shows which of the two the
         // repair chose.
         FileCalls.Rename = [](const char* from, const char* to, unsigned flags) {
             if (flags != 0)
                 return SystemFileCalls.Rename(from, to, flags);
             errno = EACCES;
             return -1;
         };
     },
     "Could not rename '{temp}' to '{file}': Permission denied"},
    {"the rename to a missing file's name fails",
     [] {
         // Here t.bin does not exist. After the failure it must still not exist, and the repair's
         // own file must be removed.
         FileCalls.Rename = [](const char*, const char*, unsigned) {
             errno = EIO;
             return -1;
         };
     },
     "Could not rename '{temp}' to '{file}': Input/output error", true},
    {"fsync of the folder after the rename fails",
     [] {
         // By now the new file has its name. The error is still reported, as without the sync the
         // rename may not outlast a crash, but its text says that the file was repaired.
         FileCalls.Sync = [](int fd) {
             if (!IsFolder(fd))
                 return SystemFileCalls.Sync(fd);
             errno = EIO;
             return -1;
         };
     },
     "'t.bin' was repaired, but the folder '{dir}' could not be written: Input/output error", false,
     false, true},
    {"the folder cannot be opened to sync it",
     [] {
         // O_DIRECTORY singles out the opening of the folder; the files are opened as usual.
         FileCalls.Open = [](const char* path, int flags, mode_t mode) {
             if ((flags & O_DIRECTORY) == 0)
                 return SystemFileCalls.Open(path, flags, mode);
             errno = EMFILE;
             return -1;
         };
     },
     "'t.bin' was repaired, but the folder '{dir}' could not be written: Too many open files",
     false, false, true},
    {"unlink fails after another failure",
     [] {
         // Two failures in a row: the message must give the first one and then the failed removal,
         // joined by a semicolon, so that the cause is not hidden and the file left behind is
         // named.
         FileCalls.CopyRange = [](int, loff_t*, int, loff_t*, std::size_t, unsigned) -> ssize_t {
             errno = EIO;
             return -1;
         };
         FileCalls.Unlink = [](const char*) {
             errno = EACCES;
             return -1;
         };
     },
     "Could not copy '{file}' to '{temp}': Input/output error; Could not remove '{temp}': "
     "Permission denied",
     false, false, false, true},
    {"unlink fails after the repaired file did not match its MD5",
     [] {
         // No call fails before this one. The whole-file MD5 does not match, the repair wants to
         // drop its file, and just that removal goes wrong, so it is the whole message.
         FileCalls.Unlink = [](const char*) {
             errno = EACCES;
             return -1;
         };
     },
     "Could not remove '{temp}': Permission denied", false, true, false, true},
};

// Replaces a mark as often as it occurs, since one of the messages names {temp} twice. The search
// starts anew after each replacement, so a path must not contain its own mark.
std::string WithPaths(std::string text, const TTempDir& dir, const std::string& set) {
    const std::pair<std::string, std::string> paths[] = {
        {"{file}", dir / "t.bin"},
        {"{temp}", dir / (".quarlin-repair-" + set + "-0")},
        {"{dir}", dir.Path()}};
    for (const auto& [mark, path] : paths)
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
            text.replace(at, mark.size(), path);
    return text;
}

} // namespace

TEST(RepairSet, LeavesTheDamagedFileAsItWasWhenALastStepFails) {
    for (const TLastStepCase& c : LastStepCases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        // Three recovery slices, because a row with t.bin missing has to rebuild all three of its
        // slices; the other rows need one.
        const TPar2Set set = MakePar2Set({{"t.bin", Three}}, 64, {0, 1, 2});
        std::string desc = FileDescBody(FileIdOf({"t.bin", Three}), {"t.bin", Three});
        if (c.WrongMd5)
            desc[16] ^= 1;
        WriteFile(dir / "t.par2", set.Main + MakePacket(set.SetId, FileDescType, desc) +
                                      set.Descs[1] + set.Recovery[0] + set.Recovery[1] +
                                      set.Recovery[2]);
        const std::string damaged = DamageSlice1();
        if (!c.Missing)
            WriteFile(dir / "t.bin", damaged);
        const std::string name = HexOf(set.SetId).substr(0, 8);
        std::string error = "no error";
        {
            // The inner block ends the replaced calls before the results are looked at, so the
            // checks below work with the real ones, also after an exception.
            TFileCallsGuard restore;
            c.Fail();
            try {
                const TFolderReport report = RepairFolder(dir.Path());
                EXPECT_EQ(report.Sets.at(0).Files.at(0).Outcome, TFileOutcome::Repaired);
            } catch (const ERepairError& e) {
                error = e.what();
            }
        }
        EXPECT_EQ(error, c.Error.empty() ? "no error" : WithPaths(c.Error, dir, name));
        // Three outcomes are allowed: the whole file, no file where there was none, or the damaged
        // bytes as before. A half-written t.bin would fit none of them.
        if (c.Repaired)
            EXPECT_EQ(ReadFile(dir / "t.bin"), Three);
        else if (c.Missing)
            EXPECT_FALSE(FileExists(dir / "t.bin"));
        else
            EXPECT_EQ(ReadFile(dir / "t.bin"), damaged);
        std::vector<std::string> files = {"t.bin", "t.par2"};
        if (c.Missing && !c.Repaired)
            files = {"t.par2"};
        // Goes to the front because the names are compared in sorted order, and "." comes before
        // "t".
        if (c.TempLeft)
            files.insert(files.begin(), ".quarlin-repair-" + name + "-0");
        EXPECT_EQ(FilesIn(dir.Path()), files);
    }
}

TEST(RepairSet, CopiesInTheKernelAsFarAsItGoesInShortSteps) {
    TTempDir dir;
    WriteFile(dir / "t.par2", OwnSet({0, 1}));
    WriteFile(dir / "t.bin", DamageSlice1());
    // Static because the replacement is a lambda without captures, which can still use static
    // variables but not the test's locals. It is set to 0 separately, as the initialisation of a
    // static happens once per process.
    static std::size_t copied;
    copied = 0;
    {
        TFileCallsGuard restore;
        // Cuts each request to 50 bytes, as the kernel too may copy less than it was asked for.
        // The 192 bytes then take steps of 50, 50, 50 and 42, and a caller that trusted the first
        // return would lose the rest.
        FileCalls.CopyRange = [](int in, loff_t* inAt, int out, loff_t* outAt, std::size_t size,
                                 unsigned flags) {
            const ssize_t got = SystemFileCalls.CopyRange(in, inAt, out, outAt,
                                                          std::min<std::size_t>(size, 50), flags);
            // A failure returns -1, which as an unsigned number would be huge, so only positive
            // results are added.
            copied += got > 0 ? static_cast<std::size_t>(got) : 0;
            return got;
        };
        EXPECT_EQ(Lines(RepairFolder(dir.Path())).at(0),
                  "'t.bin': 1 of 3 slices damaged: repaired");
    }
    // All 192 bytes went through the kernel, the damaged slice among them: the whole file is
    // copied, and the rebuilt slice then replaces its part of the copy.
    EXPECT_EQ(copied, Three.size());
    EXPECT_EQ(ReadFile(dir / "t.bin"), Three);
}

TEST(RepairSet, LeavesAFileNamedAsItsOwnAsItWas) {
    TTempDir dir;
    WriteFile(dir / "t.par2", OwnSet({0, 1}));
    const std::string damaged = DamageSlice1();
    WriteFile(dir / "t.bin", damaged);
    // The very name the repair would take for its temporary file, here already in use by a file
    // that is not its own. The repair must find another name and neither overwrite nor remove this
    // one.
    const std::string own = ".quarlin-repair-" + SetNameIn(dir) + "-0";
    WriteFile(dir / own, "someone else's");
    const TFolderReport report = RepairFolder(dir.Path());
    EXPECT_EQ(FileLine(report.Sets.at(0).Files.at(0)), "'t.bin': 1 of 3 slices damaged: repaired");
    EXPECT_EQ(ReadFile(dir / "t.bin"), Three);
    EXPECT_EQ(ReadFile(dir / own), "someone else's");
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{own, "t.bin", "t.par2"}));
}

// RepairSet is called directly with a verdict made beforehand, so that the folder can change
// between the check and the rename without any real race.
TEST(RepairSet, NeverRenamesAFoundFileOverAnExistingOne) {
    TTempDir dir;
    WriteFile(dir / "t.par2", OwnSet({0}));
    WriteFile(dir / "found", Three);
    const TRecoverySet set = ReadRecoverySets(dir.Path()).Sets.at(0);
    // The file of the set's name comes between the check and the rename.
    TFileVerdict verdict = VerifyByReading(set, 0, dir / "found");
    // The file was read under another name, and this mark makes the repair treat it as a renamed
    // file to be put back.
    verdict.FoundByContent = true;
    WriteFile(dir / "t.bin", "newcomer");
    // One entry for each file of the set, passed on as a span of length one.
    const std::optional<TFileVerdict> known = verdict;
    const TSetReport report = RepairSet(set, FilesIn(dir.Path()), {"t.par2"}, {}, {&known, 1});
    EXPECT_EQ(FileLine(report.Files[0]),
              "'t.bin': found as 'found', complete, but not renamed back, as "
              "a file of its name came");
    EXPECT_EQ(ReadFile(dir / "t.bin"), "newcomer");
    EXPECT_EQ(ReadFile(dir / "found"), Three);
}

TEST(RepairSet, NeverMovesARepairedFileOverOneThatCameMeanwhile) {
    TTempDir dir;
    WriteFile(dir / "t.par2", OwnSet({0, 1, 2}));
    const TRecoverySet set = ReadRecoverySets(dir.Path()).Sets.at(0);
    // Missing when checked; there when the repaired file is to be renamed into place.
    const std::optional<TFileVerdict> known =
        TFileVerdict{dir / "t.bin", false, false, 0, {0, 1, 2}};
    WriteFile(dir / "t.bin", "newcomer");
    const TSetReport report = RepairSet(set, FilesIn(dir.Path()), {"t.par2"}, {}, {&known, 1});
    EXPECT_EQ(report.Files[0].Outcome, TFileOutcome::RepairFailed);
    EXPECT_EQ(FileLine(report.Files[0]),
              "'t.bin': missing; repaired, but a file 't.bin' came meanwhile "
              "and was left as it was");
    EXPECT_EQ(ReadFile(dir / "t.bin"), "newcomer");
    // The rebuilt data had nowhere to go, so the repair's own file is removed again and the
    // newcomer stays.
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"t.bin", "t.par2"}));
}

TEST(RepairSet, NamesItsFileWhenItCannotRemoveIt) {
    // Where the recovery slices cannot rebuild the damage, and where a file came meanwhile.
    for (const bool cameMeanwhile : {false, true}) {
        SCOPED_TRACE(cameMeanwhile);
        TTempDir dir;
        WriteFile(dir / "t.par2", OwnSet(cameMeanwhile ? std::vector<std::uint32_t>{0, 1, 2}
                                                       : std::vector<std::uint32_t>{0, 21845}));
        const std::string there = cameMeanwhile ? "newcomer" : DamageSlices0And2();
        const TRecoverySet set = ReadRecoverySets(dir.Path()).Sets.at(0);
        // Left empty in the first round, so RepairSet has to check t.bin itself and finds slices 0
        // and 2 damaged. In the second round it is told that the file is missing, which was true
        // before the newcomer was written.
        std::optional<TFileVerdict> known;
        if (cameMeanwhile)
            known = TFileVerdict{dir / "t.bin", false, false, 0, {0, 1, 2}};
        WriteFile(dir / "t.bin", there);
        const std::string temp = ".quarlin-repair-" + SetNameIn(dir) + "-0";
        std::string error = "no error";
        {
            TFileCallsGuard restore;
            FileCalls.Unlink = [](const char*) {
                errno = EACCES;
                return -1;
            };
            try {
                RepairSet(set, FilesIn(dir.Path()), {"t.par2"}, {}, {&known, 1});
            } catch (const ERepairError& e) {
                error = e.what();
            }
        }
        // In both rounds the repair gives up for a reason it would normally put in the report. A
        // file it cannot remove is an error instead, so that the user learns its name.
        EXPECT_EQ(error, "Could not remove '" + dir / temp + "': Permission denied");
        EXPECT_EQ(ReadFile(dir / "t.bin"), there);
        EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{temp, "t.bin", "t.par2"}));
    }
}

// The files of one set, written to dir with their recovery slices in set.par2.
void WriteSet(const TTempDir& dir, const std::vector<TPar2File>& files, std::uint64_t sliceSize,
              const std::vector<std::uint32_t>& exponents) {
    // The files are written whole; each test damages them afterwards.
    WriteFile(dir / "set.par2", Joined(MakePar2Set(files, sliceSize, exponents)));
    for (const TPar2File& file : files)
        WriteFile(dir / file.Name, file.Data);
}

TEST(RepairSet, RepairsBesideAFileOfOddLength) {
    // An .nfo of 1,001 bytes, whose last slice ends in half a word, beside a post with a
    // missing part.
    TTempDir dir;
    const std::string movie = RandomBytes(20000, 61), nfo = RandomBytes(1001, 62);
    // In slices of 512 the .nfo has two, the second with 489 bytes. The arithmetic works on words
    // of 16 bits, so the last byte has to be completed with a zero. The recovery slices cover both
    // files, so a wrong last word here would spoil the slices rebuilt for movie.bin.
    WriteSet(dir, {{"movie.bin", movie}, {"movie.nfo", nfo}}, 512, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    // Bytes 5000 to 8999 touch slices 9 to 17, nine of the 40 in movie.bin; with the two of the
    // .nfo the set has 42.
    Overwrite(dir / "movie.bin", 5000, Fill(4000));
    const TFolderReport report = RepairFolder(dir.Path());
    EXPECT_THAT(Lines(report),
                ElementsAreArray(WithSet({"'movie.bin': 9 of 40 slices damaged: repaired",
                                          "'movie.nfo': complete",
                                          "recovery set {set}: 9 of 42 slices damaged, 10 recovery "
                                          "slices found: repaired"},
                                         SetNameIn(dir))));
    EXPECT_EQ(ReadFile(dir / "movie.bin"), movie);
    EXPECT_EQ(ReadFile(dir / "movie.nfo"), nfo);
}

TEST(RepairSet, RebuildsInChunksSmallerThanASlice) {
    // Three slices of 16 KiB, the last of 1000 bytes; on disk the file runs on past its end.
    TTempDir dir;
    const std::string data = RandomBytes(2 * 16384 + 1000, 63);
    WriteSet(dir, {{"t.bin", data}}, 16384, {0});
    // The length on disk is 33768 + 10000 = 43768. The last slice counts as zeros after its 1000
    // bytes, so the extra bytes that lie there on disk must not enter the calculation, nor stay in
    // the repaired file.
    WriteFile(dir / "t.bin", Flipped(data, 100) + RandomBytes(10000, 64));
    // The budget is a quarter of a slice, so slice 0 has to be rebuilt piece by piece, and some
    // pieces of the last slice lie wholly beyond the end of the file.
    const TFolderReport report = RepairFolder(dir.Path(), {.MemoryBudget = 4096});
    EXPECT_EQ(FileLine(report.Sets.at(0).Files.at(0)),
              "'t.bin': 1 of 3 slices damaged, 43768 bytes long instead of 33768: repaired");
    EXPECT_EQ(ReadFile(dir / "t.bin"), data);
}

TEST(RepairSet, CountsOneRecoverySliceAsOne) {
    TTempDir dir;
    const std::string data = RandomBytes(3 * 512, 65);
    WriteSet(dir, {{"t.bin", data}}, 512, {0});
    WriteFile(dir / "t.bin", Flipped(data, 600));
    EXPECT_EQ(SetLine(RepairFolder(dir.Path()).Sets.at(0)),
              WithSet({"recovery set {set}: 1 of 3 slices damaged, 1 recovery slice found: "
                       "repaired"},
                      SetNameIn(dir))
                  .at(0));
    EXPECT_EQ(ReadFile(dir / "t.bin"), data);
}

TEST(RepairSet, GoesOnWithTheThreadsTheSystemGives) {
    // A user with no other process, so that a limit on processes is one on this one's threads.
    constexpr uid_t Nobody = 54321;
    for (const rlim_t threads : {0u, 1u}) {
        SCOPED_TRACE(threads);
        TTempDir dir;
        WriteFile(dir / "t.par2", OwnSet({0, 1}));
        WriteFile(dir / "t.bin", DamageSlices0And2());
        // The child may run as another user, who has to make files in this folder and rename them
        // over t.bin.
        ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
        // The user and the limit are changed in a child process because they could not simply be
        // taken back here, and the tests that follow would run under them.
        const std::string outcome = RunInChild([&]() -> std::string {
            if (geteuid() == 0) {
                // The group goes first: after giving up the root user the process may no longer
                // change it.
                if (setresgid(Nobody, Nobody, Nobody) != 0 ||
                    setresuid(Nobody, Nobody, Nobody) != 0)
                    return "cannot become another user";
            } else if (threads > 0) {
                // An ordinary user may have other processes that count against the limit, so room
                // for exactly one more thread cannot be arranged. A limit of 1 works for anyone,
                // as this process alone uses it up.
                return "not root";
            }
            // The limit counts threads, the running one included, hence the 1 added: with threads
            // at 0 no further thread can start, and with 1 a single one can.
            const rlimit limit{threads + 1, threads + 1};
            if (setrlimit(RLIMIT_NPROC, &limit) != 0)
                return "setrlimit failed";
            return Lines(RepairFolder(dir.Path())).at(0);
        });
        if (outcome == "not root")
            continue;
        EXPECT_EQ(outcome, "'t.bin': 2 of 3 slices damaged: repaired");
        EXPECT_EQ(ReadFile(dir / "t.bin"), Three);
    }
}

TEST(RepairSet, RebuildsAtMostMaxRebuildSlicesAtOnce) {
    TTempDir dir;
    // Slices of 4 bytes keep the data small: 4 * 2049 = 8196 bytes give one slice more than the
    // limit. The file itself is never written, so each of its slices counts as damaged.
    const std::string data = RandomBytes(4 * (MaxRebuildSlices + 1), 51);
    const TPar2Set set = MakePar2Set({{"t.bin", data}}, 4, {});
    std::string bytes = set.Main + set.Descs[0] + set.Descs[1];
    // Sound packets; what their slices hold does not matter before the repair starts.
    for (std::uint32_t e = 0; e <= MaxRebuildSlices; ++e)
        bytes += MakePacket(set.SetId, RecvSlicType, Le32(e) + "data");
    WriteFile(dir / "t.par2", bytes);
    const TFolderReport report = RepairFolder(dir.Path());
    ASSERT_EQ(report.Sets.size(), 1u);
    EXPECT_EQ(SetLine(report.Sets[0]),
              "recovery set " + HexOf(set.SetId).substr(0, 8) +
                  ": 2049 of 2049 slices damaged, 2049 recovery slices "
                  "found: more than the 2048 slices one repair can rebuild");
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"t.par2"});
}
