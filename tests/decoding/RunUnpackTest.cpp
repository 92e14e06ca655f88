// A run's archive sets: posted as yEnc, checked by their own sections and their recovery sets,
// extracted once every volume is sound, and cleaned up on request.
#include "decoding/DecodeFile.h"
#include "decoding/report/Words.h"

#include "TestSupport.h"
#include "repair/Par2Sets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Both the stem of the volume names (the stem, ".part1.rar" and so on) and the name of the folder
// the set is extracted into, so the tests build their expected paths and lines from it.
const std::string RarSet = "rar_multivolume_single_file";
const std::string RarFixtures = std::string(QUARLIN_FIXTURES) + "/archives/";

// Gives the command's exit status, or -1 when the shell was ended by a signal or could not be
// started. The redirection is appended to the text, so in "cd x && tool" it silences the tool and
// not the cd.
int Shell(const std::string& command) {
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What unar, a reader of its own apart from libarchive, extracts from the first volume of a RAR
// set and the volumes after it: the oracle for ours.
std::string UnarOut(const std::string& folder, const std::string& archive,
                    const std::string& entry) {
    // The folder is a fresh one for each call, so what is read back below can come from this
    // extraction alone.
    TTempDir out;
    // EXPECT and not ASSERT, since a fatal assertion returns without a value and cannot stand in a
    // function that returns a string. On failure the caller's comparison still runs.
    EXPECT_EQ(Shell("unar -q -o '" + out.Path() + "' '" + folder + archive + "'"), 0);
    return ReadFile(out / entry);
}

// The volumes of the RAR 4 fixture, each posted as yEnc in parts of 2000 bytes into one text
// file per volume, less the parts left out ({volume, part}); with par2's set made over them.
struct TRarPost {
    // Volumes and parts both count from 1: {2, 1} leaves out the first 2000 bytes of the second
    // volume.
    std::vector<std::pair<int, int>> Skip = {};
    bool Par2 = true;
};

// Gives the paths of the text files, one for each volume and each par2 file, in the order FilesIn
// lists them. The set is built in a folder of its own, so dir receives the posts and no volume or
// par2 file before a run decodes them.
std::vector<std::string> PostRarSet(const TTempDir& dir, const TRarPost& post = {}) {
    TTempDir made;
    std::vector<std::string> volumes;
    for (int v = 1; v <= 3; ++v) {
        const std::string name = RarSet + ".part" + std::to_string(v) + ".rar";
        WriteFile(made / name, ReadFile(RarFixtures + name));
        volumes.push_back(name);
    }
    if (post.Par2) {
        // Blocks of 1024 bytes with 40 percent of recovery data. A left-out first part, bytes 0 to
        // 1999, spoils two blocks of its volume, 0 to 1023 and 1024 to 2047, and the repairs in
        // these tests count on the set covering that.
        EXPECT_EQ(
            RunPar2(made.Path(), "create -q -q -s1024 -r40 set.par2 " + RarSet + ".part*.rar"), 0);
    }
    std::vector<std::string> inputs;
    for (const std::string& name : FilesIn(made.Path())) {
        const std::string data = ReadFile(made / name);
        // The digit just before ".rar", so this holds for volumes 1 to 9: "part2.rar" gives '2' -
        // '0' = 2. The par2 files get 0, which no Skip entry names as volumes start at 1, so they
        // are posted whole.
        const int volume = name.ends_with(".rar") ? name[name.size() - 5] - '0' : 0;
        std::string text;
        constexpr std::size_t PartSize = 2000;
        int part = 1;
        // The offset and the part number advance together in the loop's header, so a skipped part
        // still uses up its number and the later parts keep their true places. substr shortens the
        // last part to what is left.
        for (std::size_t at = 0; at < data.size(); at += PartSize, ++part) {
            if (std::find(post.Skip.begin(), post.Skip.end(), std::pair{volume, part}) !=
                post.Skip.end())
                continue;
            // Every section carries the size of the whole file, and its begin offset counts from
            // 1: part 2 starts at byte 2001. With both, a hole left by a skipped part can be told
            // from a shorter file.
            text += YEncodeSection(name, data.substr(at, PartSize),
                                   static_cast<std::int64_t>(data.size()), part,
                                   static_cast<std::int64_t>(at) + 1);
        }
        WriteFile(dir / (name + ".txt"), text);
        inputs.push_back(dir / (name + ".txt"));
    }
    return inputs;
}

// Finish has to come last: Archives and Unpack throw while the run has not ended.
void DecodeAll(TDecodeRun& run, const std::vector<std::string>& inputs) {
    for (const std::string& input : inputs)
        run.Decode(input);
    run.Finish();
}

// Follows one set through the whole course: damaged, refused, repaired, extracted. The order
// matters, as CheckRecovery comes before Repair, and each report describes the state at the time
// of its call, so Archives is asked again after the repair.
TEST(RunUnpack, ExtractsARarSetOnceItsRepairMendsTheVolumeAPartWasMissingFrom) {
    if (!HavePar2())
        GTEST_SKIP() << "par2 is not installed";
    TTempDir dir;
    TDecodeRun run;
    DecodeAll(run, PostRarSet(dir, {.Skip = {{2, 1}}}));
    run.CheckRecovery();
    const TUnpackReport before = run.Archives();
    // CanUnpack and Incomplete are separate answers: here there is nothing ready to extract and
    // yet work is left. After the extraction below both are false.
    EXPECT_FALSE(before.CanUnpack);
    EXPECT_TRUE(before.Incomplete);
    EXPECT_THAT(UnpackLines(before), ElementsAre(RarSet + ".part2.rar is damaged: repair first"));
    // Nothing is extracted while a volume is damaged.
    const TUnpackReport refused = run.Unpack();
    // Unpack on a damaged set is no error: it gives the same line as Archives and leaves the
    // folder unmade.
    EXPECT_THAT(UnpackLines(refused), ElementsAre(RarSet + ".part2.rar is damaged: repair first"));
    EXPECT_TRUE(refused.Incomplete);
    EXPECT_FALSE(FileExists(dir / RarSet));

    run.Repair();
    const TUnpackReport ready = run.Archives();
    ASSERT_TRUE(ready.CanUnpack);
    ASSERT_EQ(ready.Sets.size(), 1u);
    // The volumes are listed in their numbered order, the mended one in its place among them.
    EXPECT_THAT(ready.Sets[0].Set.Volumes,
                ElementsAre(RarSet + ".part1.rar", RarSet + ".part2.rar", RarSet + ".part3.rar"));
    EXPECT_FALSE(ready.Sets[0].Par2Files.empty());
    const TUnpackReport unpacked = run.Unpack();
    EXPECT_FALSE(unpacked.Incomplete);
    // Nothing is left to extract.
    EXPECT_FALSE(unpacked.CanUnpack);
    EXPECT_THAT(UnpackLines(unpacked),
                ElementsAre(RarSet + ": 1 file extracted in " + dir.Path() + "/" + RarSet));
    ASSERT_EQ(unpacked.Sets.size(), 1u);
    EXPECT_EQ(unpacked.Sets[0].State, TUnpackState::Extracted);
    EXPECT_EQ(unpacked.Sets[0].Target, dir.Path() + "/" + RarSet);
    EXPECT_EQ(unpacked.Sets[0].Files, 1u);
    EXPECT_EQ(unpacked.Sets[0].Bytes, 20111u);
    // The bytes are compared with those another extractor gets from the untouched fixtures, so a
    // repair that left wrong data in volume 2 would show here.
    EXPECT_EQ(ReadFile(dir / (RarSet + "/LibarchiveAddingTest.html")),
              UnarOut(RarFixtures, RarSet + ".part1.rar", "LibarchiveAddingTest.html"));
}

// With no par2 files the damage has to come from the yEnc sections alone, so this runs where par2
// is not installed. The first half leaves a hole in a volume, the second leaves out a volume
// altogether.
TEST(RunUnpack, TellsAVolumeMissingOrDamagedWithoutARecoverySet) {
    TTempDir dir;
    std::vector<std::string> inputs = PostRarSet(dir, {.Skip = {{3, 1}}, .Par2 = false});
    {
        TDecodeRun run;
        DecodeAll(run, inputs);
        EXPECT_THAT(UnpackLines(run.Archives()),
                    ElementsAre(RarSet + ".part3.rar is damaged: repair first"));
    }
    // Without the middle volume the numbering shows the gap.
    TTempDir other;
    // Without par2 files the list is just the three volumes, so the indexes 0 and 2 below are
    // volumes 1 and 3. The new folder keeps the volumes of the first half from filling the gap.
    inputs = PostRarSet(other, {.Par2 = false});
    TDecodeRun run;
    run.Decode(inputs[0]);
    run.Decode(inputs[2]);
    run.Finish();
    const TUnpackReport found = run.Archives();
    EXPECT_FALSE(found.CanUnpack);
    EXPECT_THAT(UnpackLines(found), ElementsAre(RarSet + ".part2.rar is missing: repair first"));
}

// The recovery set's word on a volume beside the run's, which the run's checks know nothing of.
TEST(RunUnpack, TellsAVolumeBesideTheRunsThatItsRecoverySetFindsDamaged) {
    if (!HavePar2())
        GTEST_SKIP() << "par2 is not installed";
    TTempDir dir;
    std::vector<std::string> inputs = PostRarSet(dir);
    const std::string beside = RarSet + ".part2.rar";
    std::string volume = ReadFile(RarFixtures + beside);
    // Flips the lowest bit of one byte, so the size stays the same and only the content is wrong.
    // Byte 3000 lies in the third block of 1024, bytes 2048 to 3071.
    volume[3000] = static_cast<char>(volume[3000] ^ 1);
    WriteFile(dir / beside, volume);
    // The run gets no post of volume 2, so its yEnc checks cannot speak of it; the damaged copy
    // lies in the folder as a plain file.
    std::erase(inputs, dir / (beside + ".txt"));
    TDecodeRun run;
    DecodeAll(run, inputs);
    // Without this step the run would not have the recovery set's finding, the one source here
    // that knows volume 2 is damaged.
    run.CheckRecovery();
    EXPECT_THAT(UnpackLines(run.Archives()), ElementsAre(beside + " is damaged: repair first"));
    run.Repair();
    const TUnpackReport unpacked = run.Unpack();
    EXPECT_THAT(UnpackLines(unpacked),
                ElementsAre(RarSet + ": 1 file extracted in " + dir.Path() + "/" + RarSet));
}

// A set beside the inputs vouches for the volume the run wrote into its output folder.
TEST(RunUnpack, TakesTheWordOfASetBesideTheInputsOnAVolumeWrittenElsewhere) {
    if (!HavePar2())
        GTEST_SKIP() << "par2 is not installed";
    TTempDir dir;
    // The returned list is dropped, as just volume 2's post is decoded. Par2 is off because the
    // set is made further down, in the inputs' own folder.
    PostRarSet(dir, {.Skip = {{2, 1}}, .Par2 = false});
    const std::vector<std::string> posted = {dir / (RarSet + ".part2.rar.txt")};
    const std::string out = dir / "out";
    ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
    // The set's files beside the inputs, and the other volumes in the output folder already.
    for (int v = 1; v <= 3; ++v) {
        const std::string name = RarSet + ".part" + std::to_string(v) + ".rar";
        WriteFile(dir / name, ReadFile(RarFixtures + name));
    }
    // par2 runs over whole copies in the inputs' folder, so the set's files end up there and
    // describe the sound volumes. The copies are taken away afterwards.
    ASSERT_EQ(RunPar2(dir.Path(), "create -q -q -s1024 -r40 set.par2 " + RarSet + ".part*.rar"), 0);
    for (const int v : {1, 2, 3}) {
        const std::string name = RarSet + ".part" + std::to_string(v) + ".rar";
        // Volume 2 is held back from the output folder: it has to come from the run, with its
        // hole.
        if (v != 2)
            WriteFile(out + "/" + name, ReadFile(dir / name));
        // With no volume left beside the par2 files, the check can succeed only by looking for
        // them in the output folder.
        ASSERT_EQ(unlink((dir / name).c_str()), 0);
    }
    TDecodeRun run;
    // Set before anything is decoded, so that volume 2 is written to the output folder and not
    // beside its post.
    run.SetOutputFolder(out);
    DecodeAll(run, posted);
    run.CheckRecovery();
    EXPECT_THAT(UnpackLines(run.Archives()),
                ElementsAre(RarSet + ".part2.rar is damaged: repair first"));
    run.Repair();
    EXPECT_TRUE(run.Archives().CanUnpack);
}

// Numbered endings are ambiguous: "data.001" may begin an archive or just a split file. The
// content of the first piece decides, and a set that is not taken leaves the report without lines.
TEST(RunUnpack, TakesNumberedPiecesForASetOnlyWhenTheFirstIsAnArchive) {
    TTempDir made;
    // Random bytes hardly compress, so the archive stays well above 20000 bytes and the cut below
    // leaves two pieces with data in both.
    WriteFile(made / "inside.bin", RandomBytes(30000, 4));
    ASSERT_EQ(Shell("cd '" + made.Path() + "' && tar -czf data.tgz inside.bin"), 0);
    const std::string tgz = ReadFile(made / "data.tgz");
    const std::string plain = RandomBytes(30000, 5);
    // Each case gives the files to post and the lines expected from Unpack. Up to three missing
    // volumes are named and the rest counted: with parts 1 and 9 there, seven are missing, 2 to 8,
    // so 2, 3 and 4 are named and 7 - 3 = 4 are told as a number.
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<std::string> lines;
    } cases[] = {
        {"a compressed tar in pieces",
         {{"data.001", tgz.substr(0, 20000)}, {"data.002", tgz.substr(20000)}},
         {"data: 1 file extracted in {dir}/data"}},
        {"a file in pieces",
         {{"movie.mkv.001", plain.substr(0, 20000)}, {"movie.mkv.002", plain.substr(20000)}},
         {}},
        {"a year for an extension", {{"photos.2023", plain}}, {}},
        {"a gap of three",
         {{"y.part1.rar", "Rar!"}, {"y.part5.rar", "Rar!"}},
         {"y.part2.rar is missing: repair first", "y.part3.rar is missing: repair first",
          "y.part4.rar is missing: repair first"}},
        // A longer gap is told by its first volumes.
        {"a long gap",
         {{"x.part1.rar", "Rar!"}, {"x.part9.rar", "Rar!"}},
         {"x.part2.rar is missing: repair first", "x.part3.rar is missing: repair first",
          "x.part4.rar is missing: repair first", "x: 4 more volumes are missing"}},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        std::vector<std::string> inputs;
        for (const auto& [name, data] : c.files) {
            // One section holds the whole file, so no volume here is damaged and the lines come
            // from names and content alone.
            WriteFile(dir / (name + ".txt"), YEncodeSection(name, data, data.size()));
            inputs.push_back(dir / (name + ".txt"));
        }
        TDecodeRun run;
        DecodeAll(run, inputs);
        std::vector<std::string> lines = c.lines;
        // The folder is made anew for each case, so its path is put in for the five characters of
        // "{dir}" here.
        for (std::string& line : lines)
            if (const auto at = line.find("{dir}"); at != std::string::npos)
                line.replace(at, 5, dir.Path());
        EXPECT_THAT(UnpackLines(run.Unpack()), ElementsAreArray(lines)) << c.what;
    }
}

TEST(RunUnpack, FindsOnlyTheSetsWithAVolumeTheRunWrote) {
    TTempDir dir;
    // A zip's end record with no entries, 4 + 18 = 22 bytes. It is in the folder before the run
    // starts and is not one of its files, so it must not appear as a set.
    WriteFile(dir / "old.zip", "PK\x05\x06" + std::string(18, '\0'));
    const std::string data = RandomBytes(3000, 3);
    TTempDir made;
    WriteFile(made / "inside.bin", data);
    ASSERT_EQ(Shell("cd '" + made.Path() + "' && 7zz a -tzip new.zip inside.bin"), 0);
    const std::string zip = ReadFile(made / "new.zip");
    WriteFile(dir / "post.txt", YEncodeSection("new.zip", zip, zip.size()));
    TDecodeRun run;
    DecodeAll(run, {dir / "post.txt"});
    const TUnpackReport found = run.Archives();
    ASSERT_EQ(found.Sets.size(), 1u);
    EXPECT_EQ(found.Sets[0].Set.Name, "new");
    TTempDir elsewhere;
    // The folder given takes the place of the archive's own, but the set still gets a subfolder by
    // its name there, and nothing is made beside the archive.
    const TUnpackReport unpacked = run.Unpack({.Folder = elsewhere.Path()});
    EXPECT_THAT(UnpackLines(unpacked),
                ElementsAre("new: 1 file extracted in " + elsewhere.Path() + "/new"));
    EXPECT_EQ(ReadFile(elsewhere / "new/inside.bin"), data);
    EXPECT_FALSE(FileExists(dir / "new"));
}

// An obfuscated post: its recovery set renames the volume, and the run knows it by that name.
TEST(RunUnpack, FindsAVolumeUnderTheNameItsRecoverySetGaveIt) {
    if (!HavePar2())
        GTEST_SKIP() << "par2 is not installed";
    const std::string data = RandomBytes(3000, 4);
    TTempDir made, dir;
    WriteFile(made / "inside.bin", data);
    ASSERT_EQ(Shell("cd '" + made.Path() + "' && 7zz a -tzip new.zip inside.bin"), 0);
    ASSERT_EQ(RunPar2(made.Path(), "create -q -q -s1024 -r10 set.par2 new.zip"), 0);
    const std::string zip = ReadFile(made / "new.zip");
    // The content is new.zip's, but the posted name tells neither the set nor that it is an
    // archive.
    WriteFile(dir / "post.txt", YEncodeSection("x7f3k.dat", zip, zip.size()));
    // The par2 files are copied as they are, while new.zip itself is not, so the real name can
    // reach the run only through the recovery set.
    for (const std::string& name : FilesIn(made.Path()))
        if (name.ends_with(".par2"))
            WriteFile(dir / name, ReadFile(made / name));
    TDecodeRun run;
    DecodeAll(run, {dir / "post.txt"});
    // The renaming happens in this call, so it has to come before Unpack, which finds the set
    // under the new name.
    EXPECT_THAT(RecoveryLines(run.CheckRecovery()),
                testing::Contains("x7f3k.dat: renamed to new.zip"));
    const TUnpackReport unpacked = run.Unpack();
    ASSERT_THAT(UnpackLines(unpacked),
                ElementsAre("new: 1 file extracted in " + dir.Path() + "/new"));
    EXPECT_EQ(ReadFile(dir / "new/inside.bin"), data);
}

// Runs the same post twice, with and without removal, and compares the whole listing of the
// folder, so a file removed too many shows as well as one left behind.
TEST(RunUnpack, RemovesTheVolumesAndTheirRecoveryFilesOnlyWhenAsked) {
    if (!HavePar2())
        GTEST_SKIP() << "par2 is not installed";
    for (const bool remove : {false, true}) {
        TTempDir dir;
        WriteFile(dir / "notes.txt", "the user's own");
        // Another recovery set in the folder, of the user's own file, which stays.
        WriteFile(dir / "other.bin", RandomBytes(3000, 8));
        // This set shares the folder with the run's set but protects none of its volumes, so
        // removal must tell the two apart by what they cover, not by the ending .par2.
        ASSERT_EQ(RunPar2(dir.Path(), "create -q -q -s1024 -r10 other.par2 other.bin"), 0);
        TDecodeRun run;
        const std::vector<std::string> inputs = PostRarSet(dir);
        DecodeAll(run, inputs);
        run.CheckRecovery();
        const TUnpackReport unpacked = run.Unpack({.RemoveArchives = remove});
        std::vector<std::string> lines = {RarSet + ": 1 file extracted in " + dir.Path() + "/" +
                                          RarSet};
        if (remove)
            lines.push_back(RarSet + ": the archives and their recovery files were removed");
        EXPECT_THAT(UnpackLines(unpacked), ElementsAreArray(lines)) << remove;
        // What stays in both cases: the extracted folder, the posts and the user's files. The
        // decoded volumes and par2 files are added only when removal was not asked for.
        std::vector<std::string> left = {RarSet};
        for (const std::string& input : inputs)
            left.push_back(input.substr(input.rfind('/') + 1));
        if (!remove)
            for (const std::string& input : inputs) {
                const std::string name = input.substr(input.rfind('/') + 1);
                // Dropping the four characters of ".txt" gives the decoded file's name:
                // "set.par2.txt" becomes "set.par2".
                left.push_back(name.substr(0, name.size() - 4));
            }
        // par2 chooses the names of its recovery volumes, so they are read from the folder and not
        // spelled out.
        for (const std::string& name : FilesIn(dir.Path()))
            if (name.starts_with("other."))
                left.push_back(name);
        left.push_back("notes.txt");
        // ElementsAreArray compares in order, so the expected names are sorted to match the
        // listing.
        std::sort(left.begin(), left.end());
        EXPECT_THAT(FilesIn(dir.Path()), ElementsAreArray(left)) << remove;
    }
}

// Two ways for removal to fall short: an entry that was refused keeps the archives from being
// touched, while a file that cannot be deleted is reported and the others still go. The first part
// stands before the par2 check, so it runs without par2 too.
TEST(RunUnpack, KeepsTheArchivesOfASetNotWhollyExtractedAndTellsWhatCannotBeRemoved) {
    {
        TTempDir made;
        // Python's tarfile stores the name '../x' as given. Both entries hold two bytes, so they
        // differ in nothing but the path, and only that can be why one is refused.
        WriteFile(made / "make.py", "import io, tarfile\n"
                                    "t = tarfile.open('t.tar', 'w')\n"
                                    "for name in ['ok.txt', '../x']:\n"
                                    "    i = tarfile.TarInfo(name)\n"
                                    "    i.size = 2\n"
                                    "    t.addfile(i, io.BytesIO(b'ok'))\n"
                                    "t.close()\n");
        ASSERT_EQ(Shell("cd '" + made.Path() + "' && python3 make.py"), 0);
        const std::string tar = ReadFile(made / "t.tar");
        TTempDir dir;
        WriteFile(dir / "post.txt", YEncodeSection("t.tar", tar, tar.size()));
        TDecodeRun run;
        DecodeAll(run, {dir / "post.txt"});
        // One entry of two was extracted. Removing the tar now would lose the other, so the
        // request to remove is overruled and a line says so.
        const TUnpackReport unpacked = run.Unpack({.RemoveArchives = true});
        EXPECT_THAT(UnpackLines(unpacked),
                    ElementsAre("t.tar: '../x' leaves the folder; not extracted",
                                "t: 1 file extracted in " + dir.Path() + "/t",
                                "t: the archives were kept, as not every entry was extracted"));
        EXPECT_TRUE(FileExists(dir / "t.tar"));
    }
    if (!HavePar2())
        GTEST_SKIP() << "par2 is not installed";
    TTempDir dir;
    TDecodeRun run;
    DecodeAll(run, PostRarSet(dir));
    run.CheckRecovery();
    // A folder in place of the set's index file, which no unlink removes.
    ASSERT_EQ(unlink((dir / "set.par2").c_str()), 0);
    // Swapped in after CheckRecovery, so the set was read from the real index file and its name is
    // already among those to remove.
    ASSERT_EQ(mkdir((dir / "set.par2").c_str(), 0755), 0);
    const TUnpackReport unpacked = run.Unpack({.RemoveArchives = true});
    EXPECT_THAT(UnpackLines(unpacked),
                ElementsAre(RarSet + ": 1 file extracted in " + dir.Path() + "/" + RarSet,
                            RarSet + ": could not remove set.par2: Is a directory"));
    ASSERT_EQ(unpacked.Sets.size(), 1u);
    // Removed stays false when even one file is left, although the volumes themselves are gone, as
    // the next check shows.
    EXPECT_FALSE(unpacked.Sets[0].Removed);
    EXPECT_FALSE(FileExists(dir / (RarSet + ".part1.rar")));
}

// Two separate archives, so that there is a point between sets. The first run goes through both
// and checks the progress; the second is stopped at that point.
TEST(RunUnpack, BeginsNoSetAfterTheStop) {
    TTempDir dir;
    std::vector<std::string> inputs;
    for (const std::string name : {"first", "second"}) {
        TTempDir made;
        WriteFile(made / (name + ".bin"), RandomBytes(20000, 5));
        ASSERT_EQ(Shell("cd '" + made.Path() + "' && 7zz a " + name + ".7z " + name + ".bin"), 0);
        const std::string archive = ReadFile(made / (name + ".7z"));
        WriteFile(dir / (name + ".txt"), YEncodeSection(name + ".7z", archive, archive.size()));
        inputs.push_back(dir / (name + ".txt"));
    }
    {
        // The bar follows both sets' volumes, one after the other, to their end.
        TTempDir elsewhere;
        TDecodeRun run;
        DecodeAll(run, inputs);
        std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
        // Extracting elsewhere matters for the second run below: a folder "first" beside the
        // archives would make its stop condition true from the start.
        const TUnpackReport unpacked = run.Unpack(
            {.Folder = elsewhere.Path(), .Progress = [&](std::uint64_t done, std::uint64_t total) {
                 calls.emplace_back(done, total);
             }});
        EXPECT_FALSE(unpacked.Incomplete);
        // Progress is measured in bytes of the archives, not of the extracted files, so the total
        // is the sum of the two archive sizes.
        const std::uint64_t total =
            ReadFile(dir / "first.7z").size() + ReadFile(dir / "second.7z").size();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), std::pair(total, total));
        // The bar must not run backwards when the second set begins, and the total is that of both
        // sets from the first call on.
        for (std::size_t k = 1; k < calls.size(); ++k) {
            EXPECT_LE(calls[k - 1].first, calls[k].first) << k;
            EXPECT_EQ(calls[k].second, total) << k;
        }
        // The first set's end is the second's start, not the bar's.
        EXPECT_NE(std::find(calls.begin(), calls.end(),
                            std::pair<std::uint64_t, std::uint64_t>(
                                ReadFile(dir / "first.7z").size(), total)),
                  calls.end());
    }
    TDecodeRun run;
    DecodeAll(run, inputs);
    TUnpackOptions options;
    // The stop comes once the first set is in place: the second is not begun.
    options.Stopped = [&] { return FileExists(dir / "first"); };
    // The stopped set is still in the report, with its own state and closing line, and the report
    // as a whole counts as incomplete.
    const TUnpackReport unpacked = run.Unpack(options);
    ASSERT_EQ(unpacked.Sets.size(), 2u);
    EXPECT_EQ(unpacked.Sets[0].State, TUnpackState::Extracted);
    EXPECT_EQ(unpacked.Sets[1].State, TUnpackState::Stopped);
    EXPECT_EQ(UnpackSetLines(unpacked.Sets[1]).back(),
              "second: not extracted: stopped at your request");
    EXPECT_TRUE(unpacked.Incomplete);
    EXPECT_FALSE(FileExists(dir / "second"));
}

} // namespace

namespace {

// A run on which Finish was not called must refuse both calls. std::function gives the two
// lambdas, which have different types, one type for the list.
TEST(RunUnpack, WaitsForTheRunToEnd) {
    TDecodeRun run;
    for (const auto& call : {std::function<void()>([&] { run.Archives(); }),
                             std::function<void()>([&] { run.Unpack(); })})
        try {
            call();
            // Reached when the call returns without throwing; otherwise such a call would pass
            // unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const std::logic_error& error) {
            EXPECT_STREQ(error.what(), "the decode run has not ended");
        }
}

} // namespace
