// Where a run puts its files: the folder its caller names, and the one the caller gives when a
// folder refuses them.
#include "decoding/DecodeFile.h"

#include "TestSupport.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// These tests decode small yEnc posts written into temporary folders, then compare the run's
// error, its report lines and the files in each folder with what is expected. SetOutputFolder
// applies to the inputs decoded after it, so the order of those calls within a run decides where a
// file lands. The last test makes folders refuse files, and follows how the run turns to the
// OtherFolder callback and carries on in the folder it answers with.
const std::string AData = RandomBytes(700, 1), CData = RandomBytes(300, 2), DData = "dd";

} // namespace

TEST(OutputFolder, PutsTheRunsFilesWhereItsCallerSays) {
    const struct {
        const char* What;
        // Empty stands for no folder of the run's own: files then land beside the input they come
        // from.
        std::string Folder; // given to SetOutputFolder before the inputs, with {out}
        bool Back;          // then SetOutputFolder("") before the second input
        std::vector<std::string> InIn, InOut; // the files in each folder afterwards
    } cases[] = {
        {"a folder", "{out}", false, {"1.txt", "2.txt"}, {"a.bin", "c.bin", "d.bin"}},
        {"a folder ending in /", "{out}/", false, {"1.txt", "2.txt"}, {"a.bin", "c.bin", "d.bin"}},
        {"none", "", false, {"1.txt", "2.txt", "a.bin", "c.bin", "d.bin"}, {}},
        {"back to the input's own", "{out}", true, {"1.txt", "2.txt", "d.bin"}, {"a.bin", "c.bin"}},
    };
    for (const auto& c : cases) {
        TTempDir in, out;
        WriteFile(in / "1.txt",
                  YEncodeSection("a.bin", AData, 700) + YEncodeSection("c.bin", CData, 300));
        WriteFile(in / "2.txt", YEncodeSection("d.bin", DData, 2));
        const TOutcome outcome = RunWith([&](TDecodeRun& run) {
            run.SetOutputFolder(Filled(c.Folder, {{"out", out.Path()}}));
            run.Decode(in / "1.txt");
            // The reset falls between the two inputs, so only the second is affected: a.bin and
            // c.bin stay in {out}, while d.bin lands beside 2.txt.
            if (c.Back)
                run.SetOutputFolder("");
            run.Decode(in / "2.txt");
        });
        EXPECT_EQ(outcome.Error, "no error") << c.What;
        // The inputs lie in this folder too, so 1.txt and 2.txt are listed in every case, also
        // when all decoded files go to {out}.
        EXPECT_EQ(FilesIn(in.Path()), c.InIn) << c.What;
        EXPECT_EQ(FilesIn(out.Path()), c.InOut) << c.What;
        // Picks where a.bin went. It comes from the first input, so in the case that goes back it
        // is still in {out}.
        const std::string aFolder = c.InOut.empty() ? in.Path() : out.Path();
        EXPECT_TRUE(ReadFile(aFolder + "/a.bin") == AData) << c.What;
    }
}

// With no output folder, each part would go beside its own input and the file would never be
// whole. One folder for the run brings both parts into one movie.bin.
TEST(OutputFolder, JoinsThePartsOfInputsInOtherFoldersThere) {
    TTempDir first, second, out;
    const std::string data = RandomBytes(1000, 3);
    WriteFile(first / "1.txt", YEncodeSection("movie.bin", data.substr(0, 600), 1000, 1, 1));
    // The part's begin counts from 1: the first part holds bytes 1 to 600, so this one begins at
    // 601 and carries the last 400 of the 1000.
    WriteFile(second / "2.txt", YEncodeSection("movie.bin", data.substr(600), 1000, 2, 601));
    const TOutcome outcome = RunWith([&](TDecodeRun& run) {
        run.SetOutputFolder(out.Path());
        // Part 2 goes first, so the file is created by a part that does not start at its
        // beginning, and part 1 must then find that file and fill in its head.
        run.Decode(second / "2.txt");
        run.Decode(first / "1.txt");
    });
    EXPECT_EQ(outcome.Error, "no error");
    EXPECT_EQ(outcome.Lines,
              (std::vector<std::string>{"movie.bin, part 2: ok", "movie.bin, part 1: ok"}));
    EXPECT_TRUE(ReadFile(out / "movie.bin") == data);
}

TEST(OutputFolder, NamesTheFolderItWasGivenInItsErrors) {
    // A folder of the section's name stands in the way, so the path shows in the error.
    for (const std::string& given : {std::string(""), std::string("/")}) {
        TTempDir in, out;
        WriteFile(in / "1.txt", YEncodeSection("a.bin", AData, 700));
        mkdir((out / "a.bin").c_str(), 0755);
        const TOutcome outcome = RunWith([&](TDecodeRun& run) {
            run.SetOutputFolder(out.Path() + given);
            run.Decode(in / "1.txt");
        });
        // The same text is expected for both spellings: a folder given with a trailing slash must
        // not show up as a double slash in the path.
        EXPECT_EQ(outcome.Error, "Cannot create file " + (out / "a.bin") + ": Is a directory")
            << given;
    }
}

TEST(OutputFolder, AsksForAnotherWhenAFolderRefusesAFile) {
    const struct {
        const char* What;
        // The errno that the refused folders give. EACCES and EROFS lead to a question; EIO ends
        // the run without one.
        int Refusal;
        std::vector<std::string> Refused; // with {in}, {b}, {c}, each ending in "/"
        std::string Set;                  // given to SetOutputFolder first, when not empty
        bool Asks;                        // whether OtherFolder is set
        // Used in order, one for each question. std::nullopt means the caller gives no folder, and
        // an empty string has the same effect: the run ends with the first refusal's error.
        std::vector<std::optional<std::string>> Answers; // then nothing
        std::string Error;
        std::vector<std::string> Asked; // "folder: reason"
        std::vector<std::string> InB, InC;
    } cases[] = {
        // The folder given takes that section and the rest of the run, the next input's too.
        {"no permission",
         EACCES,
         {"{in}/"},
         "",
         true,
         {"{b}"},
         "no error",
         {"{in}: Permission denied"},
         {"a.bin", "c.bin", "d.bin"},
         {}},
        {"a read-only file system",
         EROFS,
         {"{in}/"},
         "",
         true,
         {"{b}/"},
         "no error",
         {"{in}: Read-only file system"},
         {"a.bin", "c.bin", "d.bin"},
         {}},
        {"no one to ask",
         EACCES,
         {"{in}/"},
         "",
         false,
         {},
         "Cannot create file {in}/a.bin: Permission denied",
         {},
         {},
         {}},
        {"no folder given",
         EROFS,
         {"{in}/"},
         "",
         true,
         {std::nullopt},
         "Cannot create file {in}/a.bin: Read-only file system",
         {"{in}: Read-only file system"},
         {},
         {}},
        {"an empty folder given",
         EACCES,
         {"{in}/"},
         "",
         true,
         {""},
         "Cannot create file {in}/a.bin: Permission denied",
         {"{in}: Permission denied"},
         {},
         {}},
        {"the folder given refuses too",
         EACCES,
         {"{in}/", "{b}/"},
         "",
         true,
         {"{b}", "{c}"},
         "no error",
         {"{in}: Permission denied", "{b}: Permission denied"},
         {},
         {"a.bin", "c.bin", "d.bin"}},
        {"the run's own folder refuses",
         EROFS,
         {"{b}/"},
         "{b}",
         true,
         {"{c}"},
         "no error",
         {"{b}: Read-only file system"},
         {},
         {"a.bin", "c.bin", "d.bin"}},
        {"the root folder refuses",
         EROFS,
         {"/"},
         "/",
         true,
         {"{c}"},
         "no error",
         {"/: Read-only file system"},
         {},
         {"a.bin", "c.bin", "d.bin"}},
        // Another error is not the folder's to mend.
        {"an input/output error",
         EIO,
         {"{in}/"},
         "",
         true,
         {"{b}"},
         "Cannot create file {in}/a.bin: Input/output error",
         {},
         {},
         {}},
    };
    for (const auto& c : cases) {
        TTempDir in, b, c2;
        const std::map<std::string, std::string> folders = {
            {"in", in.Path()}, {"b", b.Path()}, {"c", c2.Path()}};
        WriteFile(in / "1.txt",
                  YEncodeSection("a.bin", AData, 700) + YEncodeSection("c.bin", CData, 300));
        WriteFile(in / "2.txt", YEncodeSection("d.bin", DData, 2));
        std::vector<std::string> refused;
        // The root row refuses "/" yet expects files in {c}, which lies below it, so a refusal
        // must hold for files directly in a folder and not for its subfolders.
        for (const std::string& folder : c.Refused)
            refused.push_back(Filled(folder, folders));
        std::vector<std::string> asked;
        std::size_t answered = 0;
        TDecodeReports reports;
        if (c.Asks)
            reports.OtherFolder = [&](const std::string& folder, const std::string& reason) {
                asked.push_back(folder + ": " + reason);
                // Once the answers are used up, a further question gets none, which keeps the
                // index in range; the extra question still shows up in asked. Both returns must
                // have the type std::optional<std::string>, since the lambda's return type is
                // deduced.
                if (answered == c.Answers.size())
                    return std::optional<std::string>();
                const std::optional<std::string>& answer = c.Answers[answered++];
                return answer ? std::optional(Filled(*answer, folders)) : answer;
            };
        TOutcome outcome;
        {
            // Lives only as long as the run. The inputs are written before it, and the run can
            // still read them from a refused {in}: what is refused is the creation of files.
            const TRefusingFolders refusing(refused, c.Refusal);
            outcome = RunWith(
                [&](TDecodeRun& run) {
                    if (!c.Set.empty())
                        run.SetOutputFolder(Filled(c.Set, folders));
                    run.Decode(in / "1.txt");
                    run.Decode(in / "2.txt");
                },
                reports);
        }
        EXPECT_EQ(outcome.Error, Filled(c.Error, folders)) << c.What;
        std::vector<std::string> expectedAsked;
        for (const std::string& line : c.Asked)
            expectedAsked.push_back(Filled(line, folders));
        // Also pins how often the run asks. When {in} and {b} both refuse, there are two
        // questions, both for a.bin; c.bin and d.bin then go to {c} without another, though d.bin
        // comes from the next input.
        EXPECT_EQ(asked, expectedAsked) << c.What;
        // A refused folder is left with the inputs alone, with no partial file.
        EXPECT_EQ(FilesIn(in.Path()), (std::vector<std::string>{"1.txt", "2.txt"})) << c.What;
        EXPECT_EQ(FilesIn(b.Path()), c.InB) << c.What;
        EXPECT_EQ(FilesIn(c2.Path()), c.InC) << c.What;
        if (!c.InB.empty() || !c.InC.empty()) {
            const std::string& folder = c.InB.empty() ? c2.Path() : b.Path();
            EXPECT_TRUE(ReadFile(folder + "/a.bin") == AData) << c.What;
            EXPECT_TRUE(ReadFile(folder + "/c.bin") == CData) << c.What;
            // Each section is reported once, as ok: a refusal that another folder made good leaves
            // no line of its own.
            EXPECT_EQ(outcome.Lines,
                      (std::vector<std::string>{"a.bin: ok", "c.bin: ok", "d.bin: ok"}))
                << c.What;
        }
    }
}
