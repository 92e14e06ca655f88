// Checking and repairing recovery sets made by Debian's par2, and whose repairs par2 then checks.
#include "decoding/repair/Repair.h"

#include "Par2Sets.h"
#include "TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

namespace {

using ::testing::ElementsAreArray;

const std::string A = RandomBytes(200000, 11); // 49 slices of 4096
const std::string B = RandomBytes(5000, 12);   // 2 slices

// a.bin and b.bin with 8 recovery slices in three volumes, as par2 makes them.
void MakeSet(const TTempDir& dir) {
    WriteFile(dir / "a.bin", A);
    WriteFile(dir / "b.bin", B);
    ASSERT_EQ(RunPar2(dir.Path(), "create -s4096 -c8 -n3 set.par2 a.bin b.bin"), 0);
}

std::string SetNameIn(const TTempDir& dir) {
    const TSetScan scan = ReadRecoverySets(dir.Path());
    return scan.Sets.empty() ? "none" : HexOf(scan.Sets[0].Id).substr(0, 8);
}

// The lines with "{set}" standing for the set's name.
std::vector<std::string> WithSet(std::vector<std::string> lines, const std::string& set) {
    for (std::string& line : lines)
        if (const auto at = line.find("{set}"); at != std::string::npos)
            line.replace(at, 5, set);
    return lines;
}

void Overwrite(const std::string& path, std::size_t at, const std::string& bytes) {
    std::string data = ReadFile(path);
    data.replace(at, bytes.size(), bytes);
    WriteFile(path, data);
}

std::string Flipped(std::string data, std::size_t at) {
    data[at] = static_cast<char>(data[at] ^ 0x01);
    return data;
}

struct TRepairCase {
    const char* Name;
    std::function<void(const TTempDir&)> Damage;
    std::vector<std::string> CheckLines;  // what checking alone reports
    std::vector<std::string> RepairLines; // what repairing reports
    bool Repaired;                        // the files are as made, and par2 agrees
};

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
         ASSERT_EQ(rename((dir / "b.bin").c_str(), (dir / "x7f3k.dat").c_str()), 0);
     },
     {"'a.bin': complete", "'b.bin': found as 'x7f3k.dat', complete"},
     {"'a.bin': complete", "'b.bin': found as 'x7f3k.dat', complete, and renamed back",
      "recovery set {set}: all 2 files complete"},
     true},
    {"a renamed, damaged file",
     [](const TTempDir& dir) {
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
         for (const std::string& name : FilesIn(dir.Path()))
             if (name.starts_with("set.vol0"))
                 unlink((dir / name).c_str());
         Overwrite(dir / "a.bin", 0, Fill(4096 * 3));
     },
     {"'a.bin': 3 of 49 slices damaged", "'b.bin': complete",
      "recovery set {set}: 3 of 51 slices damaged, 6 recovery slices found: can be repaired"},
     {"'a.bin': 3 of 49 slices damaged: repaired", "'b.bin': complete",
      "recovery set {set}: 3 of 51 slices damaged, 6 recovery slices found: repaired"},
     true},
    {"only the index file left",
     [](const TTempDir& dir) {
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
            lines.push_back(file.Line);
        if (!set.Line.empty())
            lines.push_back(set.Line);
    }
    return lines;
}

} // namespace

TEST(RepairFolder, ChecksAndRepairsSetsMadeByPar2) {
    if (!HavePar2())
        GTEST_SKIP() << "par2 is not installed";
    for (const TRepairCase& c : RepairCases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        MakeSet(dir);
        const std::string set = SetNameIn(dir);
        c.Damage(dir);
        const std::vector<std::string> before = FilesIn(dir.Path());
        const std::string aBefore = FileExists(dir / "a.bin") ? ReadFile(dir / "a.bin") : "";

        const TFolderReport checked = RepairFolder(dir.Path(), {.Repair = false});
        EXPECT_THAT(checked.Problems, ElementsAreArray(std::vector<std::string>{}));
        std::vector<std::string> checkLines = c.CheckLines;
        if (checkLines.size() == 2) // a renamed file: checking alone leaves it where it is
            checkLines.push_back("recovery set {set}: every file found, not every one in place");
        EXPECT_THAT(Lines(checked), ElementsAreArray(WithSet(checkLines, set)));
        EXPECT_EQ(FilesIn(dir.Path()), before);

        const TFolderReport repaired = RepairFolder(dir.Path());
        EXPECT_THAT(Lines(repaired), ElementsAreArray(WithSet(c.RepairLines, set)));
        ASSERT_EQ(repaired.Sets.size(), 1u);
        EXPECT_EQ(repaired.Sets[0].Complete, c.Repaired);
        if (c.Repaired) {
            EXPECT_EQ(ReadFile(dir / "a.bin"), A);
            EXPECT_EQ(ReadFile(dir / "b.bin"), B);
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
