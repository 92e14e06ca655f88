// A run's recovery sets: made by Debian's par2 from the files before they are posted, checked
// from what the run wrote, repaired, and then checked by par2.
#include "decoding/DecodeFile.h"
#include "decoding/Errors.h"
#include "decoding/fields/Names.h"
#include "decoding/files/FileCalls.h"
#include "decoding/repair/RecoverySet.h"
#include "decoding/repair/RepairFiles.h"
#include "decoding/report/Words.h"

#include "TestSupport.h"
#include "repair/Par2Sets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

namespace {

using ::testing::ElementsAreArray;

const std::string A = RandomBytes(200000, 21); // 49 slices of 4096
const std::string B = RandomBytes(5000, 22);   // 2 slices

std::string Flipped(std::string data, std::size_t at) {
    data[at] = static_cast<char>(data[at] ^ 0x01);
    return data;
}

// What the poster sends, and what is in the folder before the run: by default a.bin in parts of
// five slices, b.bin whole, and each PAR2 file whole.
struct TPost {
    std::string AData = A;
    // The name a.bin is posted under.
    std::string AName = "a.bin";
    std::size_t PartSize = 20480;
    std::set<int> SkipParts = {};
    // A part whose bytes change on the way, so that its own CRC-32 fails.
    int FlipPart = 0;
    std::string BName = "b.bin";
    // The set names b's file in Latin-1, b\xE9.bin, which the run writes as bé.bin.
    bool Latin1 = false;
    bool PostA = true, PostB = true;
    // The PAR2 files not posted: those whose name starts so.
    std::string SkipPar2 = "none";
    // A PAR2 file whose bytes change on the way.
    std::string FlipPar2 = "";
    bool PostEmpty = false;
    // An input after the others that ends the run with an error.
    bool Broken = false;
    // Another set in the folder, of a file not posted.
    bool OtherSet = false;
    std::vector<std::pair<std::string, std::string>> Before = {};
};

// The inputs of the post in dir, one text file per file posted; returns their paths.
std::vector<std::string> WritePost(const TTempDir& dir, const TTempDir& made, const TPost& post) {
    std::vector<std::string> inputs;
    const auto input = [&](const std::string& name, const std::string& text) {
        WriteFile(dir / (name + ".txt"), text);
        inputs.push_back(dir / (name + ".txt"));
    };
    if (post.PostA) {
        std::string text;
        int part = 1;
        for (std::size_t at = 0; at < post.AData.size(); at += post.PartSize, ++part) {
            if (post.SkipParts.contains(part))
                continue;
            const std::string data = post.AData.substr(at, post.PartSize);
            TPostStyle style;
            style.Part = part;
            style.Begin = static_cast<std::int64_t>(at) + 1;
            text += part == post.FlipPart
                        ? YEncodePost(post.AName, Flipped(data, 7), A.size(),
                                      {part, style.Begin, 0, "\r\n", Crc32Hex(data), "", false})
                        : YEncodePost(post.AName, data, A.size(), style);
        }
        input("a.bin", text);
    }
    if (post.PostB)
        input("b.bin", YEncodeSection(post.BName, B, B.size()));
    for (const std::string& name : FilesIn(made.Path())) {
        if (!name.ends_with(".par2") || name.starts_with(post.SkipPar2))
            continue;
        const std::string data = ReadFile(made / name);
        if (name == post.FlipPar2)
            input(name, YEncodePost(name, Flipped(data, data.size() / 2), data.size(),
                                    {0, 1, 0, "\r\n", Crc32Hex(data), "", false}));
        else
            input(name, YEncodeSection(name, data, data.size()));
    }
    if (post.PostEmpty)
        input("empty.bin", YEncodeSection("empty.bin", "", 0));
    if (post.Broken)
        input("broken", "=ybegin size=x name=broken.bin\r\n");
    for (const auto& [name, data] : post.Before)
        WriteFile(dir / name, data);
    if (post.OtherSet) {
        const TPar2Set other = MakePar2Set({{"u.bin", B}}, 4096, {0});
        WriteFile(dir / "u.par2", other.Main + other.Descs[0] + other.Descs[1] + other.Recovery[0]);
        WriteFile(dir / "u.bin", B);
    }
    return inputs;
}

struct TRunCase {
    const char* Name;
    TPost Post;
    std::vector<std::string> CheckLines;
    // The bytes of a.bin's slices that the check reads back.
    std::uint64_t ReadBack;
    bool Damage, CanRepair;
    // The lines of the report that Repair gives, when it can.
    std::vector<std::string> RepairLines;
};

const std::string Verified = ": verified by its recovery set";
const std::string Found8 = ", 8 recovery slices found: ";
// b\xE9.bin as the run names it.
const std::string LatinB = "b\xC3\xA9.bin";

const TRunCase RunCases[] = {
    {"a clean set", {}, {"b.bin" + Verified, "a.bin" + Verified}, 0, false, false, {}},
    {"a part missing, filled with 0xFF",
     {.SkipParts = {3}},
     {"b.bin" + Verified, "a.bin: 5 of 49 slices damaged" + Found8 + "can be repaired"},
     5 * 4096,
     true,
     true,
     {"b.bin" + Verified, "a.bin: repaired"}},
    {"a flipped byte in one part",
     {.FlipPart = 4},
     {"b.bin" + Verified, "a.bin: 1 of 49 slices damaged" + Found8 + "can be repaired"},
     5 * 4096,
     true,
     true,
     {"b.bin" + Verified, "a.bin: repaired"}},
    {"damage beyond the recovery",
     {.SkipParts = {1, 2}},
     {"b.bin" + Verified,
      "a.bin: 10 of 49 slices damaged" + Found8 + "needs 2 more recovery slices"},
     10 * 4096,
     true,
     false,
     {}},
    {"a missing file",
     {.PostB = false},
     {"b.bin: missing" + Found8 + "can be repaired", "a.bin" + Verified},
     0,
     true,
     true,
     {"b.bin: repaired", "a.bin" + Verified}},
    // The run's files are complete when an error ends it.
    {"a run ended by an error",
     {.SkipParts = {3}, .Broken = true},
     {"b.bin" + Verified, "a.bin: 5 of 49 slices damaged" + Found8 + "can be repaired"},
     5 * 4096,
     true,
     true,
     {"b.bin" + Verified, "a.bin: repaired"}},
    {"a renamed file",
     {.BName = "x7f3k.dat"},
     {"x7f3k.dat: renamed to b.bin", "b.bin" + Verified, "a.bin" + Verified},
     0,
     false,
     false,
     {}},
    // Never over an existing file: the user's b.bin is the set's, and the run's stays apart.
    {"a renamed file whose name is taken",
     {.BName = "x7f3k.dat", .Before = {{"b.bin", "the user's own"}}},
     {"b.bin: 2 of 2 slices damaged, 14 bytes long instead of 5000" + Found8 + "can be repaired",
      "a.bin" + Verified},
     0,
     true,
     true,
     {"b.bin: repaired", "a.bin" + Verified}},
    {"volume files missing",
     {.SkipParts = {9}, .SkipPar2 = "set.vol0"},
     {"b.bin" + Verified,
      "a.bin: 5 of 49 slices damaged, 6 recovery slices found: can be repaired"},
     5 * 4096,
     true,
     true,
     {"b.bin" + Verified, "a.bin: repaired"}},
    // The recovery slices are checked once there is damage, and the PAR2 files are then read
    // again as a repair reads them; the other set there is not the run's.
    {"a damaged recovery packet",
     {.SkipParts = {2}, .FlipPar2 = "set.vol2+4.par2", .OtherSet = true},
     {"set.vol2+4.par2: the packet at offset 10108 does not match its MD5; it is not used",
      "the folder holds 2 recovery sets; each is checked on its own", "b.bin" + Verified,
      "a.bin: 5 of 49 slices damaged, 7 recovery slices found: can be repaired"},
     5 * 4096,
     true,
     true,
     {"set.vol2+4.par2: the packet at offset 10108 does not match its MD5; it is not used",
      "the folder holds 2 recovery sets; each is checked on its own", "b.bin" + Verified,
      "a.bin: repaired"}},
    // Nothing to repair: the recovery slices are not read.
    {"a damaged recovery packet, nothing else damaged",
     {.FlipPar2 = "set.vol2+4.par2"},
     {"b.bin" + Verified, "a.bin" + Verified},
     0,
     false,
     false,
     {}},
    {"a damaged file of the set there before the run",
     {.PostA = false, .Before = {{"a.bin", Flipped(A, 100000)}}},
     {"b.bin" + Verified, "a.bin: 1 of 49 slices damaged" + Found8 + "can be repaired"},
     A.size(),
     true,
     true,
     {"b.bin" + Verified, "a.bin: repaired"}},
    // Rewritten, with nothing to rebuild.
    {"a file of the set there before the run, with bytes after its end",
     {.PostB = false, .Before = {{"b.bin", B + "tail"}}},
     {"b.bin: 0 of 2 slices damaged, 5004 bytes long instead of 5000" + Found8 + "can be repaired",
      "a.bin" + Verified},
     0,
     true,
     true,
     {"b.bin: repaired", "a.bin" + Verified}},
    {"a complete file of the set there before the run",
     {.PostA = false, .Before = {{"a.bin", A}}},
     {"b.bin" + Verified, "a.bin" + Verified},
     A.size(),
     false,
     false,
     {}},
    // par2 leaves empty files out of its sets: the run's empty file is in none.
    {"an empty file",
     {.PostEmpty = true},
     {"b.bin" + Verified, "a.bin" + Verified},
     0,
     false,
     false,
     {}},
    {"parts that do not line up with slices",
     {.PartSize = 20000},
     {"b.bin" + Verified, "a.bin" + Verified},
     0,
     false,
     false,
     {}},
    // No piece ends where a slice does, so none of them can vouch for a slice: all are read.
    {"a missing part that does not line up with slices",
     {.PartSize = 20000, .SkipParts = {2}},
     {"b.bin" + Verified, "a.bin: 6 of 49 slices damaged" + Found8 + "can be repaired"},
     A.size(),
     true,
     true,
     {"b.bin" + Verified, "a.bin: repaired"}},
    // The set's Latin-1 name is the one the run gives its file; each kind of line shows it so.
    {"a Latin-1 name",
     {.BName = "b\xE9.bin", .Latin1 = true},
     {LatinB + Verified, "a.bin" + Verified},
     0,
     false,
     false,
     {}},
    {"a Latin-1 name, missing",
     {.BName = "b\xE9.bin", .Latin1 = true, .PostB = false},
     {LatinB + ": missing" + Found8 + "can be repaired", "a.bin" + Verified},
     0,
     true,
     true,
     {LatinB + ": repaired", "a.bin" + Verified}},
    {"a Latin-1 name, renamed",
     {.BName = "x\xE9.dat", .Latin1 = true},
     {"x\xC3\xA9.dat: renamed to " + LatinB, LatinB + Verified, "a.bin" + Verified},
     0,
     false,
     false,
     {}},
    {"a Latin-1 name, damaged",
     {.BName = "x.dat", .Latin1 = true, .Before = {{LatinB, "the user's own"}}},
     {LatinB + ": 2 of 2 slices damaged, 14 bytes long instead of 5000" + Found8 +
          "can be repaired",
      "a.bin" + Verified},
     0,
     true,
     true,
     {LatinB + ": repaired", "a.bin" + Verified}},
    // Every section checks out, yet the file is not the set's: all of it is read.
    {"a file damaged before it was posted",
     {.AData = Flipped(A, 150000)},
     {"b.bin" + Verified, "a.bin: 1 of 49 slices damaged" + Found8 + "can be repaired"},
     A.size(),
     true,
     true,
     {"b.bin" + Verified, "a.bin: repaired"}},
};

// Counts the bytes read from files of the given names (a.bin) while it lives.
struct TReadCounter {
    static inline std::mutex Mutex;
    static inline std::vector<std::string> Names;
    static inline std::set<int> Watched;
    static inline std::uint64_t Bytes = 0;
    TFileCallsGuard Restore;
    explicit TReadCounter(std::vector<std::string> names = {"a.bin"}) {
        Names = std::move(names);
        Watched.clear();
        Bytes = 0;
        FileCalls.Open = [](const char* path, int flags, mode_t mode) {
            const int fd = SystemFileCalls.Open(path, flags, mode);
            const std::lock_guard lock(Mutex);
            Watched.erase(fd);
            for (const std::string& name : Names)
                if (std::string_view(path).ends_with("/" + name))
                    Watched.insert(fd);
            return fd;
        };
        FileCalls.Read = [](int fd, void* data, std::size_t size) {
            const ssize_t got = SystemFileCalls.Read(fd, data, size);
            const std::lock_guard lock(Mutex);
            if (got > 0 && Watched.contains(fd))
                Bytes += static_cast<std::uint64_t>(got);
            return got;
        };
    }
};

std::vector<std::string> Lines(const TRecoveryReport& report) {
    return RecoveryLines(report);
}

} // namespace

TEST(RunRecovery, ChecksAndRepairsTheSetsOfTheFilesARunWrote) {
    if (!HavePar2())
        GTEST_SKIP() << "par2 is not installed";
    TTempDir made;
    WriteFile(made / "a.bin", A);
    WriteFile(made / "b.bin", B);
    ASSERT_EQ(RunPar2(made.Path(), "create -s4096 -c8 -n3 set.par2 a.bin b.bin"), 0);
    TTempDir madeLatin;
    WriteFile(madeLatin / "a.bin", A);
    WriteFile(madeLatin / "b\xE9.bin", B);
    ASSERT_EQ(RunPar2(madeLatin.Path(), "create -s4096 -c8 -n3 set.par2 a.bin b\xE9.bin"), 0);
    for (const TRunCase& c : RunCases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        TDecodeRun run;
        // The set's b as the run names it, and the file the post gives.
        const std::string setB = c.Post.Latin1 ? LatinB : "b.bin";
        const std::string postedB = DesktopName(c.Post.BName);
        try {
            for (const std::string& input :
                 WritePost(dir, c.Post.Latin1 ? madeLatin : made, c.Post))
                run.Decode(input);
            run.Finish();
            EXPECT_FALSE(c.Post.Broken);
        } catch (const EDecodeError& error) {
            EXPECT_TRUE(c.Post.Broken) << error.what();
        }
        const std::string decoded = ReadFile(dir / "a.bin");
        const std::string decodedB = FileExists(dir / setB) ? ReadFile(dir / setB) : "";
        const std::vector<std::string> before = FilesIn(dir.Path());

        TRecoveryReport checked;
        std::uint64_t readBack = 0;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
        const auto progress = [&](std::uint64_t done, std::uint64_t total) {
            calls.emplace_back(done, total);
        };
        {
            const TReadCounter counter;
            checked = run.CheckRecovery(progress);
            readBack = TReadCounter::Bytes;
        }
        // From the start to the end, never back.
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls.front().first, 0u);
        EXPECT_EQ(calls.back().first, calls.back().second);
        EXPECT_TRUE(std::is_sorted(calls.begin(), calls.end()));
        EXPECT_THAT(Lines(checked), ElementsAreArray(c.CheckLines));
        // The 8 bytes that tell a PAR2 file, and only the slices the run cannot vouch for.
        EXPECT_EQ(readBack, c.ReadBack + 8);
        EXPECT_EQ(checked.DamageRemains, c.Damage);
        EXPECT_EQ(checked.CanRepair, c.CanRepair);
        ASSERT_EQ(checked.Sets.size(), 1u);
        EXPECT_EQ(checked.Sets[0].CanRepair, c.CanRepair);
        EXPECT_EQ(checked.Sets[0].Damaged, c.Damage);
        EXPECT_EQ(ReadFile(dir / "a.bin"), decoded);
        if (postedB == setB) {
            EXPECT_EQ(FilesIn(dir.Path()), before);
        } else {
            // Renamed to the set's name when it was free, else left as it was.
            EXPECT_EQ(FileExists(dir / postedB), !decodedB.empty());
            EXPECT_EQ(ReadFile(dir / setB), decodedB.empty() ? B : decodedB);
        }

        calls.clear();
        const TRecoveryReport repaired = run.Repair(progress);
        if (c.CanRepair) {
            EXPECT_THAT(Lines(repaired), ElementsAreArray(c.RepairLines));
            EXPECT_FALSE(repaired.DamageRemains);
            EXPECT_FALSE(repaired.CanRepair);
            EXPECT_EQ(ReadFile(dir / "a.bin"), A);
            EXPECT_EQ(ReadFile(dir / setB), B);
            // par2 looks for b\xE9.bin, which is not there.
            if (!c.Post.Latin1) {
                EXPECT_EQ(RunPar2(dir.Path(), "v set.par2"), 0);
            }
            ASSERT_GE(calls.size(), 2u) << ::testing::PrintToString(calls);
            EXPECT_EQ(calls.front().first, 0u);
            EXPECT_EQ(calls.back().first, calls.back().second);
            EXPECT_TRUE(std::is_sorted(calls.begin(), calls.end()));
            // The total is the work the repair does.
            for (const auto& [done, total] : calls)
                EXPECT_LE(done, total);
        } else {
            // Nothing to do: what the check found stands, and nothing is touched.
            EXPECT_THAT(Lines(repaired), ElementsAreArray(c.CheckLines));
            EXPECT_EQ(repaired.DamageRemains, c.Damage);
            EXPECT_EQ(ReadFile(dir / "a.bin"), decoded);
            EXPECT_TRUE(calls.empty());
        }
        for (const std::string& name : FilesIn(dir.Path()))
            EXPECT_FALSE(name.starts_with(".quarlin-repair")) << name;
    }
}

TEST(RunRecovery, WaitsForTheRunToEnd) {
    TDecodeRun run;
    for (const auto& call : {&TDecodeRun::CheckRecovery, &TDecodeRun::Repair})
        try {
            (run.*call)({});
            ADD_FAILURE() << "no error";
        } catch (const std::logic_error& error) {
            EXPECT_STREQ(error.what(), "the decode run has not ended");
        }
}

TEST(RunRecovery, SaysDamageRemainsInAFileOfTheRunThatNoSetCovers) {
    if (!HavePar2())
        GTEST_SKIP() << "par2 is not installed";
    TTempDir dir;
    WriteFile(dir / "b.txt", YEncodeSection("b.bin", B, B.size()));
    WriteFile(dir / "c.txt", YEncodePost("c.bin", "stray", 5, {0, 1, 0, "\r\n", "0", "", false}));
    WriteFile(dir / "b.bin", B);
    ASSERT_EQ(RunPar2(dir.Path(), "create -s4096 -c1 set.par2 b.bin"), 0);
    unlink((dir / "b.bin").c_str());
    TDecodeRun run;
    run.Decode(dir / "b.txt");
    run.Decode(dir / "c.txt");
    run.Finish();
    const TRecoveryReport report = run.CheckRecovery();
    EXPECT_THAT(RecoveryLines(report), ElementsAreArray({"b.bin" + Verified}));
    EXPECT_TRUE(report.DamageRemains);
    EXPECT_FALSE(report.CanRepair);
}

TEST(RunRecovery, LeavesTheFileAsItWasWhenTheRepairDoesNotMatchItsMd5) {
    // The set's name, and the run's; a Latin-1 one is shown as the run wrote it.
    const std::pair<std::string, std::string> names[] = {{"t.bin", "t.bin"},
                                                         {"t\xE9.bin", "t\xC3\xA9.bin"}};
    for (const auto& [named, written] : names) {
        SCOPED_TRACE(written);
        // Our own writer's set, whose description gives another MD5 of the whole file.
        TTempDir dir;
        const std::string data = RandomBytes(192, 41);
        const TPar2Set set = MakePar2Set({{named, data}}, 64, {0, 1});
        std::string desc = FileDescBody(FileIdOf({named, data}), {named, data});
        desc[16] ^= 1;
        WriteFile(dir / "t.par2", set.Main + MakePacket(set.SetId, FileDescType, desc) +
                                      set.Descs[1] + set.Recovery[0] + set.Recovery[1]);
        WriteFile(dir / "t.txt", YEncodeSection(named, data.substr(0, 64), 192, 1, 1) +
                                     YEncodeSection(named, data.substr(128), 192, 3, 129));
        TDecodeRun run;
        run.Decode(dir / "t.txt");
        run.Finish();
        const std::string decoded = ReadFile(dir / written);
        EXPECT_THAT(RecoveryLines(run.CheckRecovery()),
                    ElementsAreArray({written + ": 1 of 3 slices damaged, 2 recovery slices "
                                                "found: can be repaired"}));
        const TRecoveryReport report = run.Repair();
        EXPECT_THAT(RecoveryLines(report),
                    ElementsAreArray({written +
                                      ": 1 of 3 slices damaged; the repaired file did "
                                      "not match its MD5, so '" +
                                      written + "' was left as it was"}));
        EXPECT_TRUE(report.DamageRemains);
        EXPECT_FALSE(report.CanRepair);
        EXPECT_EQ(ReadFile(dir / written), decoded);
        std::vector<std::string> files = {"t.par2", "t.txt", written};
        std::sort(files.begin(), files.end());
        EXPECT_EQ(FilesIn(dir.Path()), files);
    }
}

TEST(RunRecovery, NamesAPar2FileInItsProblemsAsTheDesktopShowsIt) {
    TTempDir dir;
    const std::string data = RandomBytes(192, 50);
    const TPar2Set set = MakePar2Set({{"t.bin", data}}, 64, {0});
    const std::string par2 = set.Main + set.Descs[0] + set.Descs[1] + set.Recovery[0];
    WriteFile(dir / "s\xE9t.par2", par2 + Flipped(set.Descs[0], 100));
    WriteFile(dir / "t.txt", YEncodeSection("t.bin", data, data.size()));
    TDecodeRun run;
    run.Decode(dir / "t.txt");
    run.Finish();
    EXPECT_THAT(RecoveryLines(run.CheckRecovery()),
                ElementsAreArray(std::vector<std::string>{
                    "s\xC3\xA9t.par2: the packet at offset " + std::to_string(par2.size()) +
                        " does not match its MD5; it is not used",
                    "t.bin" + Verified}));
}

TEST(RunRecovery, SaysDamageRemainsInAFileTheRunKeepsNoBooksOn) {
    // Without user attributes, a file of the section's size is written into, but is not the run's.
    TTempDir dir;
    WriteFile(dir / "c.bin", "xxxxx");
    WriteFile(dir / "c.txt", YEncodePost("c.bin", "stray", 5, {0, 1, 0, "\r\n", "0", "", false}));
    TDecodeRun run;
    {
        const TNoAttributes none;
        run.Decode(dir / "c.txt");
        run.Finish();
    }
    ASSERT_EQ(ReadFile(dir / "c.bin"), "stray");
    const TRecoveryReport report = run.CheckRecovery();
    EXPECT_TRUE(RecoveryLines(report).empty());
    EXPECT_TRUE(report.DamageRemains);
}

namespace {

// A set of two files alike, c1.bin and c2.bin, with every recovery slice, in dir, and zz.txt, a
// post of their bytes as zz.dat, decoded by run, which ends; gives those bytes.
std::string DecodeAlikePair(const TTempDir& dir, TDecodeRun& run) {
    const std::string data = RandomBytes(192, 42);
    const TPar2Set set = MakePar2Set({{"c1.bin", data}, {"c2.bin", data}}, 64, {0, 1, 2});
    std::string bytes = set.Main;
    for (const std::string& packet : set.Descs)
        bytes += packet;
    for (const std::string& packet : set.Recovery)
        bytes += packet;
    WriteFile(dir / "c.par2", bytes);
    WriteFile(dir / "zz.txt", YEncodeSection("zz.dat", data, data.size()));
    run.Decode(dir / "zz.txt");
    run.Finish();
    return data;
}

} // namespace

TEST(RunRecovery, RenamesAFileOnceWhenTwoFilesOfTheSetAreAlike) {
    TTempDir dir;
    TDecodeRun run;
    const std::string data = DecodeAlikePair(dir, run);
    EXPECT_THAT(RecoveryLines(run.CheckRecovery()),
                ElementsAreArray(std::vector<std::string>{
                    "zz.dat: renamed to c1.bin", "c1.bin" + Verified,
                    "c2.bin: missing, 3 recovery slices found: can be repaired"}));
    EXPECT_THAT(RecoveryLines(run.Repair()),
                ElementsAreArray(std::vector<std::string>{
                    "zz.dat: renamed to c1.bin", "c1.bin" + Verified, "c2.bin: repaired"}));
    EXPECT_EQ(ReadFile(dir / "c2.bin"), data);
}

// A repair with no check before it, as quarlin-decode --repair makes, renames the file back and
// mends the rest; a check after it finds the set whole.
TEST(RunRecovery, RenamesAndRepairsWithoutACheckBefore) {
    TTempDir dir;
    TDecodeRun run;
    const std::string data = DecodeAlikePair(dir, run);
    const std::vector<std::string> repaired = RecoveryLines(run.Repair());
    EXPECT_TRUE(std::find(repaired.begin(), repaired.end(), "c2.bin: repaired") != repaired.end())
        << testing::PrintToString(repaired);
    EXPECT_FALSE(FileExists(dir / "zz.dat"));
    EXPECT_THAT(RecoveryLines(run.CheckRecovery()), ElementsAreArray(std::vector<std::string>{
                                                        "c1.bin" + Verified, "c2.bin" + Verified}));
}

TEST(RunRecovery, ChecksOnlyTheSetsOfTheRunsFiles) {
    const std::string data = RandomBytes(192, 43);
    const TPar2Set set = MakePar2Set({{"t.bin", data}}, 64, {0, 1});
    const std::string par2 =
        set.Main + set.Descs[0] + set.Descs[1] + set.Recovery[0] + set.Recovery[1];
    const struct {
        const char* What;
        // The PAR2 file is posted, rather than there before the run.
        bool Posted;
        std::vector<std::string> Lines;
    } cases[] = {
        {"a set of other files", false, {}},
        {"a set whose recovery slices the run wrote",
         true,
         {"t.bin: 1 of 3 slices damaged, 2 recovery slices found: can be repaired"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TTempDir dir;
        WriteFile(dir / "t.bin", Flipped(data, 100));
        WriteFile(dir / "z.txt", YEncodeSection("z.bin", "other", 5));
        if (c.Posted)
            WriteFile(dir / "p.txt", YEncodeSection("t.par2", par2, par2.size()));
        else
            WriteFile(dir / "t.par2", par2);
        TDecodeRun run;
        run.Decode(dir / "z.txt");
        if (c.Posted)
            run.Decode(dir / "p.txt");
        run.Finish();
        const TRecoveryReport report = run.CheckRecovery();
        EXPECT_THAT(RecoveryLines(report), ElementsAreArray(c.Lines));
        EXPECT_EQ(report.DamageRemains, !c.Lines.empty());
        EXPECT_EQ(report.Sets.size(), c.Lines.size());
    }
}

namespace {

// A set that protects one file, with one recovery slice, and lists another without slices.
std::string SetWithUnprotected(const TPar2File& protectedFile, const TPar2File& other) {
    const TPar2Set own = MakePar2Set({protectedFile}, 64, {0});
    const auto bytes = [](const TMd5Hash& hash) {
        return std::string(reinterpret_cast<const char*>(hash.data()), hash.size());
    };
    const std::string main =
        Le64(64) + Le32(1) + bytes(FileIdOf(protectedFile)) + bytes(FileIdOf(other));
    const TMd5Hash id = Md5Of(main.data(), main.size());
    return MakePacket(id, MainType, main) +
           MakePacket(id, FileDescType, FileDescBody(FileIdOf(protectedFile), protectedFile)) +
           MakePacket(id, IfscType, own.Descs[1].substr(64)) +
           MakePacket(id, FileDescType, FileDescBody(FileIdOf(other), other)) +
           MakePacket(id, RecvSlicType, own.Recovery[0].substr(64));
}

} // namespace

TEST(RunRecovery, RenamesBackAFileOfTheSetFoundUnderAnotherName) {
    // t.bin is protected; the other file is listed without slices, or protected too, and is there
    // under another name: the user's, in Latin-1 in the second row, and so is the set's name for
    // it.
    const struct {
        std::string Found, Named, Shown, ShownFound;
        bool Protected;
    } cases[] = {{"o2", "other", "other", "o2", false},
                 {"o\xE9", "oth\xE9r", "oth\xC3\xA9r", "o\xC3\xA9", false},
                 {"o2", "other", "other", "o2", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Shown + (c.Protected ? ", protected" : ""));
        TTempDir dir;
        const std::string data = RandomBytes(192, 44);
        const TPar2Set both = MakePar2Set({{"t.bin", data}, {c.Named, "data"}}, 64, {0});
        WriteFile(dir / "t.par2", c.Protected
                                      ? both.Main + both.Descs[0] + both.Descs[1] + both.Descs[2] +
                                            both.Descs[3] + both.Recovery[0]
                                      : SetWithUnprotected({"t.bin", data}, {c.Named, "data"}));
        WriteFile(dir / c.Found, "data");
        WriteFile(dir / "t.txt", YEncodeSection("t.bin", data, data.size()));
        TDecodeRun run;
        run.Decode(dir / "t.txt");
        run.Finish();
        const TRecoveryReport checked = run.CheckRecovery();
        EXPECT_THAT(RecoveryLines(checked),
                    ElementsAreArray(std::vector<std::string>{
                        "t.bin" + Verified, c.Shown + ": found as '" + c.ShownFound +
                                                "', complete: can be renamed back"}));
        EXPECT_TRUE(checked.CanRepair);
        EXPECT_THAT(
            RecoveryLines(run.Repair()),
            ElementsAreArray(std::vector<std::string>{
                "t.bin" + Verified, c.ShownFound + ": renamed to " + c.Shown, c.Shown + Verified}));
        EXPECT_EQ(ReadFile(dir / c.Shown), "data");
    }
}

TEST(RunRecovery, ReadsAFileAnEarlierRunCreated) {
    if (!HavePar2())
        GTEST_SKIP() << "par2 is not installed";
    TTempDir dir;
    WriteFile(dir / "a.bin", A);
    ASSERT_EQ(RunPar2(dir.Path(), "create -s4096 -c2 set.par2 a.bin"), 0);
    unlink((dir / "a.bin").c_str());
    WriteFile(dir / "1.txt", YEncodeSection("a.bin", A.substr(0, 100000), A.size(), 1, 1));
    WriteFile(dir / "2.txt", YEncodeSection("a.bin", A.substr(100000), A.size(), 2, 100001));
    {
        TDecodeRun first;
        first.Decode(dir / "1.txt");
        first.Finish();
    }
    TDecodeRun second;
    second.Decode(dir / "2.txt");
    second.Finish();
    if (ReadFile(dir / "a.bin") != A)
        GTEST_SKIP() << "the temporary folder's file system keeps no user attributes";
    // What the earlier run wrote is not all in its record: every slice is read.
    const TReadCounter counter;
    EXPECT_THAT(RecoveryLines(second.CheckRecovery()), ElementsAreArray({"a.bin" + Verified}));
    EXPECT_EQ(TReadCounter::Bytes, A.size() + 8);
}

TEST(RunRecovery, RepairsAMissingEmptyFileWithProgressToItsEnd) {
    // An empty file is listed without slices: made again, it is all the repair does, no bytes.
    TTempDir dir;
    const std::string data = RandomBytes(192, 45);
    WriteFile(dir / "t.par2", SetWithUnprotected({"t.bin", data}, {"empty", ""}));
    WriteFile(dir / "t.txt", YEncodeSection("t.bin", data, data.size()));
    TDecodeRun run;
    run.Decode(dir / "t.txt");
    run.Finish();
    EXPECT_THAT(
        RecoveryLines(run.CheckRecovery()),
        ElementsAreArray(std::vector<std::string>{
            "t.bin" + Verified, "empty: missing, 1 recovery slice found: can be repaired"}));
    std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
    const TRecoveryReport repaired = run.Repair(
        [&](std::uint64_t done, std::uint64_t total) { calls.emplace_back(done, total); });
    EXPECT_THAT(RecoveryLines(repaired),
                ElementsAreArray(std::vector<std::string>{"t.bin" + Verified, "empty: repaired"}));
    EXPECT_EQ(ReadFile(dir / "empty"), "");
    ASSERT_FALSE(calls.empty());
    EXPECT_GT(calls.back().second, 0u);
    EXPECT_EQ(calls.back().first, calls.back().second);
}

TEST(RunRecovery, OffersNoRepairOfMoreSlicesThanOneRepairRebuilds) {
    // A missing file of as many 4-byte slices as recovery slices; the PAR2 file is the run's.
    // What the recovery slices hold is not read unless they are used.
    for (const std::uint32_t slices : {MaxRebuildSlices, MaxRebuildSlices + 1}) {
        SCOPED_TRACE(slices);
        TTempDir dir;
        const TPar2Set set = MakePar2Set({{"t.bin", RandomBytes(4 * slices, 46)}}, 4, {});
        std::string par2 = set.Main + set.Descs[0] + set.Descs[1];
        for (std::uint32_t e = 0; e < slices; ++e)
            par2 += MakePacket(set.SetId, RecvSlicType, Le32(e) + Le32(e));
        WriteFile(dir / "p.txt", YEncodeSection("t.par2", par2, par2.size()));
        TDecodeRun run;
        run.Decode(dir / "p.txt");
        run.Finish();
        const bool mendable = slices <= MaxRebuildSlices;
        const std::string line =
            "t.bin: missing, " + std::to_string(slices) + " recovery slices found: " +
            (mendable ? "can be repaired" : "more than the 2048 slices one repair can rebuild");
        const TRecoveryReport checked = run.CheckRecovery();
        EXPECT_THAT(RecoveryLines(checked), ElementsAreArray({line}));
        EXPECT_EQ(checked.CanRepair, mendable);
        EXPECT_TRUE(checked.DamageRemains);
        // A repair of 2048 slices takes too long for a test; one of more does nothing.
        if (!mendable) {
            EXPECT_THAT(RecoveryLines(run.Repair()), ElementsAreArray({line}));
            EXPECT_FALSE(FileExists(dir / "t.bin"));
        }
    }
}

namespace {

// While it lives, no file whose name is one of Names can be opened: it fails with Error, such as
// the EACCES of a file of mode 000 to anyone but root.
struct TUnreadable {
    static inline std::vector<std::string> Names;
    static inline int Error = 0;
    TFileCallsGuard Restore;
    TUnreadable(std::vector<std::string> names, int error) {
        Names = std::move(names);
        Error = error;
        FileCalls.Open = [](const char* path, int flags, mode_t mode) {
            for (const std::string& name : Names)
                if (std::string_view(path).ends_with("/" + name)) {
                    errno = Error;
                    return -1;
                }
            return SystemFileCalls.Open(path, flags, mode);
        };
    }
};

} // namespace

namespace {

// A set of t.bin and u.bin, of 100 bytes, with two recovery slices, and t.txt, a post of t.bin.
void WriteSetOfTAndU(const TTempDir& dir) {
    const std::string t = RandomBytes(192, 47), u = RandomBytes(100, 48);
    const TPar2Set set = MakePar2Set({{"t.bin", t}, {"u.bin", u}}, 64, {0, 1});
    WriteFile(dir / "t.par2", set.Main + set.Descs[0] + set.Descs[1] + set.Descs[2] + set.Descs[3] +
                                  set.Recovery[0] + set.Recovery[1]);
    WriteFile(dir / "t.txt", YEncodeSection("t.bin", t, t.size()));
}

const std::vector<std::string> UMissing = {
    "t.bin" + Verified, "u.bin: missing, 2 recovery slices found: can be repaired"};

} // namespace

TEST(RunRecovery, PassesOverFilesItMayNotRead) {
    // u.bin of t.bin's set is missing, and private.dat has its length.
    const struct {
        int Error;
        // What the check then gives: its lines, or its error.
        std::vector<std::string> Lines;
        std::string Fails;
    } cases[] = {
        {EACCES, UMissing, ""},
        {EPERM, UMissing, ""},
        // Not a matter of rights: the folder's files cannot all be told apart.
        {EIO, {}, "Could not open '{dir}/locked.txt': Input/output error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Error);
        TTempDir dir;
        WriteSetOfTAndU(dir);
        WriteFile(dir / "private.dat", RandomBytes(100, 49));
        WriteFile(dir / "locked.txt", YEncodeSection("l.bin", "l", 1));
        const TUnreadable unreadable({"private.dat", "locked.txt"}, c.Error);
        TDecodeRun run;
        run.Decode(dir / "t.txt");
        try {
            run.Decode(dir / "locked.txt");
            ADD_FAILURE() << "no error";
        } catch (const EDecodeError& error) {
            EXPECT_EQ(error.what(),
                      "Cannot open file " + dir / "locked.txt" + ": " + std::strerror(c.Error));
        }
        try {
            EXPECT_THAT(RecoveryLines(run.CheckRecovery()), ElementsAreArray(c.Lines));
            EXPECT_EQ(c.Fails, "");
        } catch (const ERepairError& error) {
            std::string fails = c.Fails;
            fails.replace(fails.find("{dir}"), 5, dir.Path());
            EXPECT_EQ(error.what(), fails);
        }
    }
}

TEST(RunRecovery, FindsItsSetAfterARenameAndBesideItsInputs) {
    if (!HavePar2())
        GTEST_SKIP() << "par2 is not installed";
    TTempDir made;
    WriteFile(made / "a.bin", A);
    ASSERT_EQ(RunPar2(made.Path(), "create -s4096 -c8 -n3 set.par2 a.bin"), 0);
    const std::string damaged5 = "a.bin: 5 of 49 slices damaged" + Found8 + "can be repaired";
    // x7f3k.dat is a.bin, obfuscated; the set lies beside the inputs unless posted.
    const struct {
        const char* What;
        TPost Post;
        // Decoded by one run after another, each checked; the last one's check and repair.
        int Runs;
        // The run's files go to another folder.
        bool Elsewhere;
        std::vector<std::string> Lines, RepairLines;
        // x7f3k.dat is still there at the end.
        bool CopyLeft;
        // The bytes the check reads of a.bin and x7f3k.dat, where they are pinned.
        std::optional<std::uint64_t> Read = {};
    } cases[] = {
        // The 8 bytes that tell a PAR2 file and the first 16 KiB, and no slice: the file is sound.
        {"renamed",
         {.AName = "x7f3k.dat", .PostB = false, .SkipPar2 = "set"},
         1,
         false,
         {"x7f3k.dat: renamed to a.bin", "a.bin" + Verified},
         {},
         false,
         8 + 16384},
        {"decoded again after its rename",
         {.AName = "x7f3k.dat", .SkipParts = {3}, .PostB = false, .SkipPar2 = "set"},
         2,
         false,
         {"x7f3k.dat: removed, the same as a.bin", damaged5},
         {"x7f3k.dat: removed, the same as a.bin", "a.bin: repaired"},
         false},
        {"decoded whole again after its rename",
         {.AName = "x7f3k.dat", .PostB = false, .SkipPar2 = "set"},
         2,
         false,
         {"x7f3k.dat: removed, the same as a.bin", "a.bin" + Verified},
         {},
         false},
        // Its first 16 KiB and length found it; the rest does not match.
        {"a file of the set's name that is not the same",
         {.AName = "x7f3k.dat",
          .PostB = false,
          .SkipPar2 = "set",
          .Before = {{"a.bin", Flipped(A, 100000)}}},
         1,
         false,
         {"a.bin: 1 of 49 slices damaged" + Found8 + "can be repaired"},
         {"a.bin: repaired"},
         true},
        {"its first part missing",
         {.AName = "x7f3k.dat", .SkipParts = {1}, .PostB = false, .SkipPar2 = "set"},
         1,
         false,
         {"x7f3k.dat: renamed to a.bin", damaged5},
         {"x7f3k.dat: renamed to a.bin", "a.bin: repaired"},
         false},
        // No part holds a slice: two that follow each other do.
        {"its first part missing, in parts shorter than a slice",
         {.AName = "x7f3k.dat",
          .PartSize = 3000,
          .SkipParts = {1},
          .PostB = false,
          .SkipPar2 = "set"},
         1,
         false,
         {"x7f3k.dat: renamed to a.bin",
          "a.bin: 1 of 49 slices damaged" + Found8 + "can be repaired"},
         {"x7f3k.dat: renamed to a.bin", "a.bin: repaired"},
         false},
        {"written into another folder",
         {.SkipParts = {3}, .PostB = false, .SkipPar2 = "set"},
         1,
         true,
         {damaged5},
         {"a.bin: repaired"},
         false},
        {"written into another folder, the set posted too",
         {.SkipParts = {3}, .PostB = false},
         1,
         true,
         {damaged5},
         {"a.bin: repaired"},
         false},
        {"written into another folder under another name",
         {.AName = "x7f3k.dat", .SkipParts = {3}, .PostB = false, .SkipPar2 = "set"},
         1,
         true,
         {"x7f3k.dat: renamed to a.bin", damaged5},
         {"x7f3k.dat: renamed to a.bin", "a.bin: repaired"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TTempDir dir, out;
        const std::vector<std::string> inputs = WritePost(dir, made, c.Post);
        for (const std::string& name : FilesIn(made.Path()))
            if (name.ends_with(".par2"))
                WriteFile(dir / name, ReadFile(made / name));
        const std::string& folder = c.Elsewhere ? out.Path() : dir.Path();
        std::unique_ptr<TDecodeRun> run;
        for (int k = 0; k < c.Runs; ++k) {
            run = std::make_unique<TDecodeRun>();
            if (c.Elsewhere)
                run->SetOutputFolder(folder);
            for (const std::string& input : inputs)
                run->Decode(input);
            run->Finish();
            if (k + 1 < c.Runs)
                run->CheckRecovery();
        }
        std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
        // The bytes read by each call, so that the bar is seen full only once all is read.
        std::vector<std::uint64_t> readBy;
        TRecoveryReport checked;
        std::uint64_t read = 0;
        {
            const TReadCounter counter({"a.bin", "x7f3k.dat"});
            checked = run->CheckRecovery([&](std::uint64_t done, std::uint64_t total) {
                calls.emplace_back(done, total);
                readBy.push_back(TReadCounter::Bytes);
            });
            read = TReadCounter::Bytes;
        }
        EXPECT_THAT(RecoveryLines(checked), ElementsAreArray(c.Lines));
        ASSERT_EQ(checked.Sets.size(), 1u);
        EXPECT_EQ(checked.Sets[0].Files[0].FromRun, !c.CopyLeft);
        if (c.Read) {
            EXPECT_EQ(read, *c.Read);
        }
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls.back().first, calls.back().second);
        EXPECT_TRUE(std::is_sorted(calls.begin(), calls.end()));
        const auto full = std::find_if(calls.begin(), calls.end(),
                                       [](const auto& call) { return call.first == call.second; });
        EXPECT_EQ(readBy[static_cast<std::size_t>(full - calls.begin())], read);
        EXPECT_EQ(checked.CanRepair, !c.RepairLines.empty());
        if (checked.CanRepair) {
            const TRecoveryReport repaired = run->Repair();
            EXPECT_THAT(RecoveryLines(repaired), ElementsAreArray(c.RepairLines));
            EXPECT_FALSE(repaired.DamageRemains);
        } else {
            // Checked again, the file at the set's name is the run's.
            EXPECT_THAT(RecoveryLines(run->CheckRecovery()),
                        ElementsAreArray(std::vector<std::string>{"a.bin" + Verified}));
        }
        EXPECT_EQ(ReadFile(PathIn(folder, "a.bin")), A);
        EXPECT_EQ(FileExists(PathIn(folder, "x7f3k.dat")), c.CopyLeft);
    }
}

TEST(RunRecovery, TakesNoFileAnotherSetNamesForTheFileOfASetBesideTheInputs) {
    // b.bin and its set go into out; beside the input, another set names u.bin, of b.bin's bytes.
    TTempDir dir, out;
    const std::string data = RandomBytes(192, 51);
    const TPar2Set own = MakePar2Set({{"b.bin", data}}, 64, {0}),
                   other = MakePar2Set({{"u.bin", data}}, 64, {0});
    const std::string par2 = own.Main + own.Descs[0] + own.Descs[1] + own.Recovery[0];
    WriteFile(dir / "u.par2", other.Main + other.Descs[0] + other.Descs[1] + other.Recovery[0]);
    WriteFile(dir / "b.txt", YEncodeSection("b.bin", data, data.size()) +
                                 YEncodeSection("b.par2", par2, par2.size()));
    TDecodeRun run;
    run.SetOutputFolder(out.Path());
    run.Decode(dir / "b.txt");
    run.Finish();
    EXPECT_THAT(RecoveryLines(run.CheckRecovery()), ElementsAreArray({"b.bin" + Verified}));
    EXPECT_EQ(FilesIn(out.Path()), (std::vector<std::string>{"b.bin", "b.par2"}));
}

TEST(RunRecovery, TakesAFolderOfAFilesNameForNoFile) {
    TTempDir dir;
    WriteSetOfTAndU(dir);
    ASSERT_EQ(mkdir((dir / "u.bin").c_str(), 0755), 0);
    TDecodeRun run;
    run.Decode(dir / "t.txt");
    run.Finish();
    EXPECT_THAT(RecoveryLines(run.CheckRecovery()), ElementsAreArray(UMissing));
}
