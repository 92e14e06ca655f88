// A run writes each byte of a new file once and fills what no section wrote when it ends: the files
// it leaves must be byte for byte what filling each new file with 0xFF first gives.
#include "decoding/DecodeFile.h"
#include "decoding/Errors.h"
#include "decoding/report/Words.h"

#include "TestSupport.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace std::string_literals;

namespace {

const std::string Data = RandomBytes(3000, 31);

std::string PartOf(const std::string& name, std::size_t from, std::size_t size, int part,
                   std::int64_t total = 3000) {
    return YEncodeSection(name, Data.substr(from, size), total, part,
                          static_cast<std::int64_t>(from) + 1);
}

// Every file in a folder with its bytes.
std::map<std::string, std::string> Contents(const TTempDir& dir) {
    std::map<std::string, std::string> files;
    for (const std::string& name : FilesIn(dir.Path()))
        files[name] = ReadFile(dir / name);
    return files;
}

struct TLayoutCase {
    const char* What;
    std::vector<std::string> Inputs;
    std::map<std::string, std::string> Existing = {}; // files there before the run
};

} // namespace

TEST(Run, LeavesWhatFillingNewFilesFirstLeaves) {
    const TLayoutCase cases[] = {
        {"single sections",
         {YEncodeSection("a.bin", Data.substr(0, 700), 700) +
          YEncodeSection("b.bin", Data.substr(700, 5), 5)}},
        {"parts in order",
         {PartOf("m", 0, 1000, 1) + PartOf("m", 1000, 1000, 2) + PartOf("m", 2000, 1000, 3)}},
        {"parts out of order in one input",
         {PartOf("m", 2000, 1000, 3) + PartOf("m", 0, 1000, 1) + PartOf("m", 1000, 1000, 2)}},
        {"parts out of order across inputs, one of them missing",
         {PartOf("m", 2000, 1000, 3), "no yEnc here\r\n", PartOf("m", 0, 700, 1)}},
        {"overlapping parts", {PartOf("m", 1000, 1500, 2), PartOf("m", 0, 1200, 1)}},
        {"a part inside another", {PartOf("m", 0, 2000, 1), PartOf("m", 500, 500, 2)}},
        {"the same part twice", {PartOf("m", 1000, 1000, 2) + PartOf("m", 1000, 1000, 2)}},
        {"a begin past the size", {"=ybegin part=1 size=3 name=f\r\n=ypart begin=6\r\nrr\r\n"}},
        {"data past the size", {YEncodeSection("f", Data.substr(0, 900), 100)}},
        {"sizes 0 and below",
         {YEncodeSection("zero", "ab", 0) + YEncodeSection("minus", "ab", -9)}},
        {"a second header gives another size",
         {PartOf("m", 0, 10, 1, 50) + PartOf("m", 10, 10, 2, 90)}},
        {"an existing output file",
         {PartOf("m", 1000, 1000, 2), PartOf("n", 0, 10, 1)},
         {{"m", "an older and shorter file"}}},
        {"an error between input files",
         {PartOf("m", 0, 500, 1), "=ybegin size=x name=bad\r\n", PartOf("m", 500, 500, 2)}},
        {"an error after a section of the same file",
         {PartOf("m", 2000, 300, 3) + "=ybegin part=1 size=3000 name=m\r\n=ypart begin=0\r\n"}},
    };
    for (const TLayoutCase& c : cases) {
        TTempDir run, reference;
        std::vector<std::string> runPaths, referencePaths;
        for (std::size_t i = 0; i < c.Inputs.size(); ++i) {
            const std::string name = "in" + std::to_string(i) + ".txt";
            WriteFile(run / name, c.Inputs[i]);
            WriteFile(reference / name, c.Inputs[i]);
            runPaths.push_back(run / name);
            referencePaths.push_back(reference / name);
        }
        for (const auto& [name, bytes] : c.Existing) {
            WriteFile(run / name, bytes);
            WriteFile(reference / name, bytes);
        }
        EXPECT_EQ(DecodeRunErrorOf(runPaths), DecodePreFillFirst(referencePaths)) << c.What;
        EXPECT_TRUE(Contents(run) == Contents(reference)) << c.What;
    }
}

TEST(Run, CompletesItsFilesWhenAReadErrorEndsIt) {
    TTempDir dir;
    // Part 1 of m, then part 3 of m, whose data runs into an input that can no longer be read.
    WriteFile(dir / "1.txt", PartOf("m", 0, 1000, 1));
    // "x" needs no escape, so each 128-character line carries 128 bytes.
    const std::string text = YEncodeSection("m", std::string(1000, 'x'), 3000, 3, 2001);
    WriteFile(dir / "2.txt", text);
    static std::size_t firstRead;
    firstRead = text.find('\n', text.find('\n') + 1) + 1 + 3 * 130; // header, part line, 3 lines
    TWatchedFile secondInput("2.txt");
    FileCalls.Read = [](int fd, void* data, std::size_t size) -> ssize_t {
        if (fd != TWatchedFile::Handle)
            return ::read(fd, data, size);
        if (firstRead == 0) {
            errno = EIO;
            return -1;
        }
        return ::read(fd, data, std::min(size, std::exchange(firstRead, 0)));
    };
    EXPECT_EQ(DecodeRunErrorOf({dir / "1.txt", dir / "2.txt"}),
              "Cannot read file " + (dir / "2.txt") + ": Input/output error");
    // What the lines before the error carried is kept, and everything else of m reads as 0xFF.
    EXPECT_TRUE(ReadFile(dir / "m") ==
                Data.substr(0, 1000) + Fill(1000) + std::string(3 * 128, 'x') + Fill(616));
}

TEST(Run, CompletesItsFilesWhenAWriteErrorEndsIt) {
    TTempDir dir;
    WriteFile(dir / "1.txt", PartOf("m", 0, 300, 1, 900));
    WriteFile(dir / "2.txt", YEncodeSection("full.bin", Data, 3000));
    WriteFile(dir / "3.txt", PartOf("m", 300, 300, 2, 900));
    TWatchedFile fullOutput("full.bin");
    FileCalls.Write = [](int fd, const void* data, std::size_t size) -> ssize_t {
        if (fd == TWatchedFile::Handle) {
            errno = ENOSPC;
            return -1;
        }
        return ::write(fd, data, size);
    };
    EXPECT_EQ(DecodeRunErrorOf({dir / "1.txt", dir / "2.txt", dir / "3.txt"}),
              "Cannot write file " + (dir / "full.bin") + ": No space left on device");
    EXPECT_TRUE(ReadFile(dir / "m") == Data.substr(0, 300) + Fill(600));
}

TEST(Run, CompletesItsFilesWhenTheDiskFills) {
    TTempDir dir;
    // b declares 100 bytes but carries 5000: its data runs into the 1000-byte limit.
    WriteFile(dir / "in.txt", PartOf("a", 0, 300, 1, 900) + YEncodeSection("b", Data, 100));
    const std::string outcome = RunInChild([&] {
        LimitFileSize(1000);
        return DecodeRunErrorOf({dir / "in.txt"});
    });
    EXPECT_EQ(outcome, "Cannot write file " + (dir / "b") + ": File too large");
    EXPECT_TRUE(ReadFile(dir / "a") == Data.substr(0, 300) + Fill(600));
    // The bytes of b that reached the disk before it filled stay; none of them turns to 0xFF.
    EXPECT_TRUE(ReadFile(dir / "b") == Data.substr(0, 1000));
}

TEST(Run, ReportsTheErrorThatEndedItWhenCompletingAFileFailsToo) {
    TTempDir dir;
    WriteFile(dir / "1.txt", PartOf("m", 0, 300, 1, 900));
    WriteFile(dir / "2.txt", YEncodeSection("full.bin", Data, 3000));
    static bool diskFull;
    diskFull = false;
    TFileCallsGuard restore;
    FileCalls.Open = [](const char* path, int flags, mode_t mode) {
        if (std::string_view(path).ends_with("/full.bin"))
            diskFull = true;
        return SystemFileCalls.Open(path, flags, mode);
    };
    FileCalls.Write = [](int fd, const void* data, std::size_t size) -> ssize_t {
        if (diskFull) {
            errno = ENOSPC;
            return -1;
        }
        return ::write(fd, data, size);
    };
    EXPECT_EQ(DecodeRunErrorOf({dir / "1.txt", dir / "2.txt"}),
              "Cannot write file " + (dir / "full.bin") + ": No space left on device");
}

namespace {

// What the run threw as a refusal to go on, or what it did instead.
template <typename TAction> std::string RefusalOf(TAction action) {
    try {
        action();
    } catch (const std::logic_error& error) {
        return error.what();
    } catch (const std::exception& error) {
        return "not refused but failed: "s + error.what();
    }
    return "not refused";
}

} // namespace

TEST(Run, RefusesToGoOnOnceItHasEnded) {
    // Ended by Finish, or by the error of a later input; either way m is completed then, once.
    const struct {
        const char* What;
        std::string Second; // a second input, decoded before Finish; empty: none
        std::string Error;
    } cases[] = {
        {"ended by Finish", "", "no error"},
        {"ended by an error", "=ybegin size=x name=bad\r\n",
         "'x' is not a valid integer value (size= in second.txt, line 1)"},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        WriteFile(dir / "in.txt", PartOf("m", 0, 10, 1, 20));
        WriteFile(dir / "second.txt", c.Second);
        {
            TDecodeRun run;
            std::string error = "no error";
            try {
                run.Decode(dir / "in.txt");
                if (!c.Second.empty())
                    run.Decode(dir / "second.txt");
                run.Finish();
            } catch (const EDecodeError& e) {
                error = e.what();
            }
            EXPECT_EQ(error, c.Error) << c.What;
            EXPECT_TRUE(ReadFile(dir / "m") == Data.substr(0, 10) + Fill(10)) << c.What;
            // Someone else's bytes in m now: the ended run must neither fill it again nor go on.
            WriteFile(dir / "m", "theirs now");
            EXPECT_EQ(RefusalOf([&] { run.Decode(dir / "in.txt"); }), "the decode run has ended")
                << c.What;
            EXPECT_EQ(RefusalOf([&] { run.Finish(); }), "the decode run has ended") << c.What;
        }
        EXPECT_EQ(ReadFile(dir / "m"), "theirs now") << c.What;
    }
}

TEST(Run, CompletesItsFilesWhenLeftWithoutFinish) {
    TTempDir dir;
    WriteFile(dir / "in.txt", PartOf("m", 0, 10, 1, 20));
    {
        TDecodeRun run;
        run.Decode(dir / "in.txt");
    } // as when the caller's own exception leaves it
    EXPECT_TRUE(ReadFile(dir / "m") == Data.substr(0, 10) + Fill(10));
}

namespace {

// Something done to a run's output m after its section was written and before the run completes
// it; gives a descriptor to close once the run has ended, or -1.
using TSabotage = int (*)(const TTempDir& dir, const TTempDir& elsewhere);

struct TSabotageCase {
    const char* What;
    TSabotage Sabotage;
    std::string Reason; // what the refusal to fill m says
    // What m reads as once the run has ended, through the link when it is one: the other file,
    // or the run's own bytes with nothing filled after them.
    std::string Left;
};

// Another program's lock on the file of that name; gives its descriptor.
int Lock(const TTempDir& dir, const char* name, int lock) {
    const int other = open((dir / name).c_str(), O_RDONLY);
    EXPECT_EQ(flock(other, lock), 0);
    return other;
}

std::vector<TSabotageCase> SabotageCases() {
    return {
        {"a symbolic link in its place",
         [](const TTempDir& dir, const TTempDir& elsewhere) {
             unlink((dir / "m").c_str());
             EXPECT_EQ(symlink((elsewhere / "victim").c_str(), (dir / "m").c_str()), 0);
             return -1;
         },
         "it is a symbolic link", "someone else's file"},
        {"another file in its place",
         [](const TTempDir& dir, const TTempDir& elsewhere) {
             EXPECT_EQ(rename((elsewhere / "victim").c_str(), (dir / "m").c_str()), 0);
             return -1;
         },
         "another file has taken its place", "someone else's file"},
        {"locked by another program for writing",
         [](const TTempDir& dir, const TTempDir&) { return Lock(dir, "m", LOCK_EX); },
         "it is in use by another program", Data.substr(0, 10)},
        {"locked by another program for reading",
         [](const TTempDir& dir, const TTempDir&) { return Lock(dir, "m", LOCK_SH); },
         "it is in use by another program", Data.substr(0, 10)},
    };
}

} // namespace

TEST(Run, NeverFillsAFileThatIsNoLongerTheOneItCreated) {
    // The run ends with Finish, which says why m was not completed, or with a later input's
    // error, which goes on in its place; either way nobody else's bytes turn to 0xFF.
    for (const bool endedByError : {false, true})
        for (const TSabotageCase& c : SabotageCases()) {
            const std::string what = c.What + (endedByError ? ", ended by an error"s : ""s);
            TTempDir dir, elsewhere;
            WriteFile(dir / "in.txt", PartOf("m", 0, 10, 1, 20));
            WriteFile(dir / "bad.txt", "=ybegin size=x name=bad\r\n");
            WriteFile(elsewhere / "victim", "someone else's file");
            std::string error = "no error";
            int other = -1;
            try {
                TDecodeRun run;
                run.Decode(dir / "in.txt");
                other = c.Sabotage(dir, elsewhere);
                if (endedByError)
                    run.Decode(dir / "bad.txt");
                run.Finish();
            } catch (const EDecodeError& e) {
                error = e.what();
            }
            EXPECT_EQ(error, endedByError
                                 ? "'x' is not a valid integer value (size= in bad.txt, line 1)"
                                 : "Cannot create file " + (dir / "m") + ": " + c.Reason)
                << what;
            if (other >= 0)
                close(other);
            EXPECT_TRUE(ReadFile(dir / "m") == c.Left) << what;
        }
}

TEST(Run, ReportsTheOtherFilesAndTheFirstErrorWhenFilesCannotBeCompleted) {
    TTempDir dir, elsewhere;
    // Four files with their second halves missing; the middle two cannot be completed.
    WriteFile(dir / "in.txt", PartOf("one", 0, 10, 1, 20) + PartOf("two", 0, 10, 1, 20) +
                                  PartOf("three", 0, 10, 1, 20) + PartOf("four", 0, 10, 1, 20));
    WriteFile(elsewhere / "theirs", "someone else's file");
    std::vector<std::string> wholeFiles;
    TDecodeReports reports;
    reports.Checked = [&](const TCheck& check) {
        if (check.WholeFile)
            wholeFiles.push_back(DescribeCheck(check));
    };
    TDecodeRun run(reports);
    run.Decode(dir / "in.txt");
    ASSERT_EQ(rename((elsewhere / "theirs").c_str(), (dir / "two").c_str()), 0);
    const int other = Lock(dir, "three", LOCK_EX);
    std::string error = "no error";
    try {
        run.Finish();
    } catch (const EDecodeError& e) {
        error = e.what();
    }
    close(other);
    EXPECT_EQ(error, "Cannot create file " + (dir / "two") + ": another file has taken its place");
    EXPECT_EQ(wholeFiles, (std::vector<std::string>{"one: bytes 11–20 of 20 are missing",
                                                    "four: bytes 11–20 of 20 are missing"}));
    EXPECT_TRUE(ReadFile(dir / "one") == Data.substr(0, 10) + Fill(10));
    EXPECT_TRUE(ReadFile(dir / "two") == "someone else's file");
    EXPECT_TRUE(ReadFile(dir / "three") == Data.substr(0, 10));
    EXPECT_TRUE(ReadFile(dir / "four") == Data.substr(0, 10) + Fill(10));
}

TEST(Run, ReportsAFillThatCannotReachTheDisk) {
    // From the end of the section on, reserving fails with Refused, when given, and a file system
    // that cannot reserve tells Free bytes free (-1: cannot tell); or Fail replaces another call.
    static int refused;
    static std::int64_t free;
    const struct {
        const char* What;
        int Refused;
        std::int64_t Free;
        void (*Fail)();
        std::string Reason; // empty: no error, and the file's line instead
        std::string Left;
    } cases[] = {
        // A disk that filled up during the run: the data stays, and the run goes on.
        {"no room for the fill", ENOSPC, 0, nullptr, "", Data.substr(0, 10)},
        {"over the quota", EDQUOT, 0, nullptr, "", Data.substr(0, 10)},
        {"no reserving, and less room free than the fill", EOPNOTSUPP, 9, nullptr, "",
         Data.substr(0, 10)},
        {"no reserving, and just the room free for the fill", EOPNOTSUPP, 10, nullptr, "-",
         Data.substr(0, 10) + Fill(10)},
        {"the room free cannot be told", ENOSYS, -1, nullptr, "Input/output error",
         Data.substr(0, 10)},
        {"reserving fails otherwise", EIO, 0, nullptr, "Input/output error", Data.substr(0, 10)},
        {"the fill's write fails", 0, 0,
         [] {
             FileCalls.Write = [](int, const void*, std::size_t) -> ssize_t {
                 errno = EIO;
                 return -1;
             };
         },
         "Input/output error", Data.substr(0, 10)},
        {"closing the filled file fails", 0, 0,
         [] {
             FileCalls.Close = [](int fd) {
                 ::close(fd);
                 errno = EIO;
                 return -1;
             };
         },
         "Input/output error", Data.substr(0, 10) + Fill(10)},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        WriteFile(dir / "in.txt", PartOf("m", 0, 10, 1, 20));
        TFileCallsGuard restore;
        std::string error = "no error";
        std::vector<std::string> files;
        TDecodeReports reports;
        reports.Checked = [&files](const TCheck& check) {
            if (check.WholeFile)
                files.push_back(DescribeCheck(check));
        };
        try {
            TDecodeRun run(reports);
            run.Decode(dir / "in.txt");
            refused = c.Refused;
            free = c.Free;
            if (c.Refused != 0) {
                FileCalls.Allocate = [](int, int, off_t, off_t) {
                    errno = refused;
                    return -1;
                };
                FileCalls.FileSystemStat = [](int fd, struct statvfs* info) {
                    if (free < 0) {
                        errno = EIO;
                        return -1;
                    }
                    const int result = ::fstatvfs(fd, info);
                    info->f_frsize = 1;
                    info->f_bavail = static_cast<fsblkcnt_t>(free);
                    return result;
                };
            }
            if (c.Fail)
                c.Fail();
            run.Finish();
        } catch (const EDecodeError& e) {
            error = e.what();
        }
        FileCalls = SystemFileCalls;
        if (c.Reason.empty()) {
            EXPECT_EQ(error, "no error") << c.What;
            EXPECT_EQ(files,
                      std::vector<std::string>{
                          "m: bytes 11–20 of 20 are missing; the declared size of 20 bytes "
                          "could not be reserved on the disk; the file holds the 10 bytes "
                          "written"})
                << c.What;
        } else if (c.Reason == "-") {
            EXPECT_EQ(error, "no error") << c.What;
            EXPECT_EQ(files, std::vector<std::string>{"m: bytes 11–20 of 20 are missing"})
                << c.What;
        } else {
            EXPECT_EQ(error, "Cannot write file " + (dir / "m") + ": " + c.Reason) << c.What;
        }
        EXPECT_TRUE(ReadFile(dir / "m") == c.Left) << c.What;
    }
}

TEST(Run, AsksNothingMoreOfAFileItWroteWhole) {
    // A viewer may hold a finished file open, even locked, by the time the run ends.
    TTempDir dir;
    WriteFile(dir / "in.txt", PartOf("m", 0, 20, 1, 20));
    std::string error = "no error";
    TDecodeRun run;
    run.Decode(dir / "in.txt");
    const int other = Lock(dir, "m", LOCK_EX);
    try {
        run.Finish();
    } catch (const EDecodeError& e) {
        error = e.what();
    }
    close(other);
    EXPECT_EQ(error, "no error");
    EXPECT_TRUE(ReadFile(dir / "m") == Data.substr(0, 20));
}

namespace {

// The reports of a run, in order; pulses in a row count as one "pulse N".
std::vector<std::string> ReportsOf(const std::vector<std::string>& paths) {
    std::vector<std::string> events;
    int pulses = 0;
    auto endPulses = [&] {
        if (pulses > 0)
            events.push_back("pulse " + std::to_string(std::exchange(pulses, 0)));
    };
    TDecodeReports reports;
    reports.ShowName = [&](const std::string& name) {
        endPulses();
        events.push_back("show " + name);
    };
    reports.ClearName = [&] {
        endPulses();
        events.push_back("clear");
    };
    reports.Pulse = [&] { ++pulses; };
    EXPECT_EQ(DecodeRunErrorOf(paths, reports), "no error");
    endPulses();
    return events;
}

} // namespace

TEST(Run, PulsesDuringALongSection) {
    TTempDir dir;
    // Five slow reads of 64 KiB: 300 ms between its name and its end, so one pulse after each
    // read that follows the name.
    WriteFile(dir / "slow.txt", YEncodeSection("big.bin", RandomBytes(300 << 10, 4), 300 << 10));
    TSlowFiles slow("slow.txt");
    EXPECT_EQ(ReportsOf({dir / "slow.txt"}),
              (std::vector<std::string>{"show big.bin", "pulse 4", "clear"}));
}

TEST(Run, PulsesThroughALongStretchOfTextWithoutSections) {
    TTempDir dir;
    // 300 KiB of plain text in slow reads of 64 KiB: a pulse at its first line, then one after
    // each of the five reads that follow, the last of which finds the end.
    std::string text;
    while (text.size() < (300 << 10))
        text += "no yEnc on this line\r\n";
    WriteFile(dir / "slow.txt", text);
    TSlowFiles slow("slow.txt");
    EXPECT_EQ(ReportsOf({dir / "slow.txt"}), (std::vector<std::string>{"pulse 6"}));
}

TEST(Run, PulsesDuringALongFill) {
    TTempDir dir;
    // 24 MiB with only its first bytes posted: three fill pieces of 60 ms each, with a pulse
    // after each.
    WriteFile(dir / "in.txt", YEncodeSection("gap.bin", "start", 24 << 20, 1, 1));
    TSlowFiles slow("gap.bin");
    EXPECT_EQ(ReportsOf({dir / "in.txt"}),
              (std::vector<std::string>{"show gap.bin", "clear", "pulse 3"}));
}

TEST(Run, TellsHowFarItHasReadWithinEachInput) {
    TTempDir dir;
    const std::string big = YEncodeSection("big.bin", RandomBytes(300 << 10, 4), 300 << 10);
    WriteFile(dir / "slow.txt", big);
    WriteFile(dir / "plain.txt", "no yEnc\r\n");
    TSlowFiles slow("slow.txt");
    std::vector<std::pair<std::int64_t, std::int64_t>> told;
    TDecodeReports reports;
    reports.Progress = [&](std::int64_t read, std::int64_t size) { told.emplace_back(read, size); };
    EXPECT_EQ(DecodeRunErrorOf({dir / "slow.txt", dir / "plain.txt"}, reports), "no error");

    // Each input from its start to its end, never back, and the slow one in steps between.
    const auto size = static_cast<std::int64_t>(big.size());
    const auto second =
        std::find(told.begin(), told.end(), std::make_pair(std::int64_t{0}, std::int64_t{9}));
    ASSERT_NE(second, told.end());
    const std::vector<std::pair<std::int64_t, std::int64_t>> first(told.begin(), second),
        other(second, told.end());
    std::set<std::int64_t> within;
    for (const auto& [input, inputSize] :
         {std::pair{first, size}, std::pair{other, std::int64_t{9}}}) {
        ASSERT_FALSE(input.empty());
        EXPECT_EQ(input.front(), std::make_pair(std::int64_t{0}, inputSize));
        EXPECT_EQ(input.back(), std::make_pair(inputSize, inputSize));
        for (std::size_t i = 1; i < input.size(); ++i) {
            EXPECT_EQ(input[i].second, inputSize);
            EXPECT_GE(input[i].first, input[i - 1].first);
            if (input[i].first > 0 && input[i].first < inputSize)
                within.insert(input[i].first);
        }
    }
    EXPECT_GE(within.size(), 3u);
}

TEST(Run, TellsHowFarItHasReadAsEachPartOfAnInputStarts) {
    // Thirty parts of 100 bytes in one input, each decoded in far less than a pulse's interval,
    // as a long post's parts are: each part's start says where the input stands, before its name.
    TTempDir dir;
    std::string input;
    std::vector<std::string> expected;
    for (int part = 1; part <= 30; ++part) {
        const std::string section = PartOf("m", (part - 1) * 100, 100, part);
        expected.push_back(std::to_string(input.size() + section.find("\r\n") + 2));
        input += section;
    }
    for (std::string& read : expected)
        read += " of " + std::to_string(input.size());
    WriteFile(dir / "parts.txt", input);
    std::vector<std::string> events;
    TDecodeReports reports;
    reports.ShowName = [&](const std::string& name) { events.push_back("show " + name); };
    reports.Progress = [&](std::int64_t read, std::int64_t size) {
        events.push_back(std::to_string(read) + " of " + std::to_string(size));
    };
    EXPECT_EQ(DecodeRunErrorOf({dir / "parts.txt"}, reports), "no error");
    std::vector<std::string> beforeNames;
    for (std::size_t i = 1; i < events.size(); ++i)
        if (events[i] == "show m")
            beforeNames.push_back(events[i - 1]);
    EXPECT_EQ(beforeNames, expected);
}

TEST(Run, StopsOnceTheSectionBeingWrittenIsAndEndsAsAtTheEnd) {
    TTempDir dir;
    WriteFile(dir / "a.txt", PartOf("m", 0, 1000, 1) + YEncodeSection("b.bin", "bb", 2));
    WriteFile(dir / "c.txt", PartOf("m", 1000, 2000, 2));
    std::vector<std::string> checked;
    std::optional<TDecodeRun> run;
    TDecodeReports reports;
    reports.ShowName = [&](const std::string&) { run->Stop(); };
    reports.Checked = [&](const TCheck& check) { checked.push_back(DescribeCheck(check)); };
    run.emplace(reports);
    EXPECT_FALSE(run->Stopped());
    run->Decode(dir / "a.txt");
    EXPECT_TRUE(run->Stopped());
    run->Decode(dir / "c.txt");
    // Not even opened once stopped.
    run->Decode(dir / "missing.txt");
    run->Finish();
    // Part 1 whole, nothing of b.bin nor of the input after the stop, and the gap filled and told.
    EXPECT_EQ(checked, (std::vector<std::string>{"m, part 1: ok",
                                                 "m: bytes 1001–3000 of 3000 are missing"}));
    EXPECT_TRUE(ReadFile(dir / "m") == Data.substr(0, 1000) + Fill(2000));
    EXPECT_FALSE(FileExists(dir / "b.bin"));
}

TEST(Run, WritesCountsOfBytesAsItsFaceAsks) {
    TTempDir dir;
    WriteFile(dir / "in.txt", PartOf("m", 0, 1000, 1) + "=ybegin line=128 size=5 name=s\r\n" +
                                  YEncodeLines("abc") + "=yend size=5\r\n");
    std::vector<std::string> checked;
    TDecodeReports reports;
    TFace face;
    face.Number = [](std::int64_t n) { return "<" + std::to_string(n) + ">"; };
    reports.Checked = [&](const TCheck& check) { checked.push_back(DescribeCheck(check, face)); };
    EXPECT_EQ(DecodeRunErrorOf({dir / "in.txt"}, reports), "no error");
    EXPECT_EQ(checked,
              (std::vector<std::string>{"m, part 1: ok",
                                        "s, from in.txt: size is <3> bytes, the trailer says <5>",
                                        "m: bytes <1001>–<3000> of <3000> are missing",
                                        "s: size is <3> bytes, the header says <5>"}));
}

TEST(Run, TellsWhereEachSectionLiesInItsFile) {
    TTempDir dir;
    TPostStyle style;
    style.Part = 2;
    style.Total = 3;
    style.Begin = 1001;
    WriteFile(dir / "in.txt", YEncodePost("m", Data.substr(1000, 1000), 3000, style) +
                                  YEncodeSection("s", "abc", 3));
    std::vector<TCheck> checks;
    TDecodeReports reports;
    reports.Checked = [&](const TCheck& check) { checks.push_back(check); };
    EXPECT_EQ(DecodeRunErrorOf({dir / "in.txt"}, reports), "no error");
    ASSERT_EQ(checks.size(), 3u);
    const auto place = [](const TCheck& c) {
        return std::vector<std::int64_t>{c.Begin, c.End, c.Total, c.FileSize};
    };
    EXPECT_EQ(place(checks[0]), (std::vector<std::int64_t>{1000, 2000, 3, 3000}));
    EXPECT_EQ(place(checks[1]), (std::vector<std::int64_t>{0, 3, 0, 3}));
    // The whole file, with what is missing of it.
    EXPECT_TRUE(checks[2].WholeFile);
    EXPECT_EQ(place(checks[2]), (std::vector<std::int64_t>{0, 0, 0, 3000}));
}
