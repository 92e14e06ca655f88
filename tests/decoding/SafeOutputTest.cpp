// What a run does with files that are already there, with sizes that the data contradicts and with
// names that cannot be files: it writes only into its own files, which it knows by the record it
// keeps on them, checks a file finished over several runs as a whole, and goes on past a name it
// cannot use.
#include "decoding/DecodeFile.h"
#include "decoding/Errors.h"
#include "decoding/fields/Names.h"
#include "decoding/files/FileCalls.h"
#include "decoding/files/FileRecord.h"
#include "decoding/files/OutputFile.h"
#include "decoding/files/OutputWriter.h"
#include "decoding/kernels/Crc32.h"
#include "decoding/report/Words.h"

#include "TestSupport.h"
#include "files/Records.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string Data = RandomBytes(1500, 77);

std::uint32_t CrcOf(std::string_view bytes) {
    return Crc32(0, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// Part k of 5 of rose.jpg, 300 bytes each, with total= and the whole file's crc32=.
std::string RosePart(int k, std::string fileCrc = Crc32Hex(Data)) {
    TPostStyle style;
    style.Part = k;
    style.Begin = (k - 1) * 300 + 1;
    style.Total = 5;
    style.FileCrc = std::move(fileCrc);
    return YEncodePost("rose.jpg", Data.substr(static_cast<std::size_t>(k - 1) * 300, 300), 1500,
                       style);
}

// data posted as name in parts of size bytes each (the last may be shorter), with total=.
std::string PartsOf(std::string_view name, std::string_view data, std::size_t size) {
    std::string text;
    const std::size_t total = (data.size() + size - 1) / size;
    for (std::size_t k = 0; k < total; ++k) {
        TPostStyle style;
        style.Part = static_cast<int>(k + 1);
        style.Begin = static_cast<std::int64_t>(k * size + 1);
        style.Total = static_cast<int>(total);
        text += YEncodePost(name, data.substr(k * size, size),
                            static_cast<std::int64_t>(data.size()), style);
    }
    return text;
}

struct TSeen {
    std::string Error;
    // Every check and note the run gave, as the user reads them.
    std::vector<std::string> Lines;
    // Whether any of them counts as damage.
    bool Damaged = false;
};

TSeen RunAll(const std::vector<std::string>& paths) {
    TSeen seen;
    TDecodeReports reports;
    reports.Checked = [&seen](const TCheck& check) {
        seen.Lines.push_back(DescribeCheck(check));
        seen.Damaged = seen.Damaged || !check.Problems.empty();
    };
    seen.Error = DecodeRunErrorOf(paths, reports);
    return seen;
}

// Decodes paths in turn as one run, as the command does: each but the last with another to
// follow. Says in failedBefore whether the error was the input's before the one that gave it.
TSeen RunInTurn(const std::vector<std::string>& paths, bool* failedBefore = nullptr) {
    TSeen seen;
    TDecodeReports reports;
    reports.Checked = [&seen](const TCheck& check) { seen.Lines.push_back(DescribeCheck(check)); };
    seen.Error = "no error";
    TDecodeRun run(reports);
    try {
        for (std::size_t k = 0; k < paths.size(); ++k)
            run.Decode(paths[k], k + 1 < paths.size());
        run.Finish();
    } catch (const EDecodeError& error) {
        seen.Error = error.what();
    }
    if (failedBefore)
        *failedBefore = run.FailedBeforeInput();
    return seen;
}

// Counts the opens of dir's rose.jpg from here on.
struct TRoseOpens {
    TRoseOpens() {
        Count = 0;
        FileCalls.Open = [](const char* path, int flags, mode_t mode) {
            const int handle = SystemFileCalls.Open(path, flags, mode);
            if (handle >= 0 && std::string_view(path).ends_with("/rose.jpg"))
                ++Count;
            return handle;
        };
    }
    TFileCallsGuard Restore;
    static inline int Count = 0;
};

// While it lives, the failing-th write to rose.jpg, from 1, fails for want of room; 0 for none.
// Late, each write up to that one first waits until the run has read an input to its end, by when
// it has handed over all of that input's parts; Stuck says that one waited in vain.
struct TFailingRoseWrite : TWatchedFile {
    explicit TFailingRoseWrite(int failing, bool late = false) : TWatchedFile("rose.jpg") {
        Failing = failing;
        Writes = 0;
        Late = late;
        Ended = Stuck = false;
        if (late)
            FileCalls.Read = [](int fd, void* data, std::size_t size) -> ssize_t {
                const ssize_t got = ::read(fd, data, size);
                if (got == 0 && fd != Handle) {
                    const std::lock_guard hold(Lock);
                    Ended = true;
                    Changed.notify_all();
                }
                return got;
            };
        FileCalls.Write = [](int fd, const void* data, std::size_t size) -> ssize_t {
            if (fd != Handle)
                return ::write(fd, data, size);
            ++Writes;
            if (Late && Writes <= Failing) {
                std::unique_lock hold(Lock);
                // Only a run that hangs waits this long.
                if (!Changed.wait_for(hold, std::chrono::seconds(20), [] { return Ended; }))
                    Stuck = true;
            }
            if (Writes == Failing) {
                errno = ENOSPC;
                return -1;
            }
            return ::write(fd, data, size);
        };
    }
    static inline std::mutex Lock;
    static inline std::condition_variable Changed;
    static inline int Failing = 0, Writes = 0;
    static inline bool Late = false, Ended = false, Stuck = false;
};

// While it lives, the first write to rose.jpg waits until the run has begun Until sections, as
// Begun counts them, or until the run's thread, the one that made this, is asleep: waiting for that
// write, since nothing else holds it. Reached says whether the sections were begun first, and Stuck
// that neither came.
struct THeldRoseWrite : TWatchedFile {
    explicit THeldRoseWrite(int until) : TWatchedFile("rose.jpg") {
        Until = until;
        Started = 0;
        Held = true;
        Reached = Stuck = false;
        Run.emplace();
        FileCalls.Write = [](int fd, const void* data, std::size_t size) -> ssize_t {
            if (fd == Handle && Held.exchange(false)) {
                // Begun, called by the run, takes no lock that would put it to sleep.
                if (!PollUntil([] { return Started >= Until || Run->Asleep(); }))
                    Stuck = true;
                Reached = Started >= Until;
            }
            return ::write(fd, data, size);
        };
    }
    ~THeldRoseWrite() { Run.reset(); }
    static void Begun() { ++Started; }
    static inline std::optional<TThreadWatch> Run;
    static inline int Until = 0;
    static inline std::atomic<int> Started = 0;
    static inline std::atomic<bool> Held = false, Reached = false, Stuck = false;
};

// While it lives, counts the writes to rose.jpg that have returned, for AfterWrites to wait on.
struct TCountedRoseWrites : TWatchedFile {
    TCountedRoseWrites() : TWatchedFile("rose.jpg") {
        Returned = 0;
        Writer = 0;
        Stuck = false;
        FileCalls.Write = [](int fd, const void* data, std::size_t size) -> ssize_t {
            const ssize_t written = ::write(fd, data, size);
            if (fd == Handle) {
                Writer = gettid();
                ++Returned;
            }
            return written;
        };
    }
    // Waits until count writes have returned and the thread that made them is asleep: it has
    // counted them as done, and waits for the next buffer. Stuck says that it waited in vain.
    static void AfterWrites(int count) {
        if (count == 0)
            return;
        if (!PollUntil([count] { return Returned >= count; })) {
            Stuck = true;
            return;
        }
        const TThreadWatch writer(Writer);
        if (!PollUntil([&writer] { return writer.Asleep(); }))
            Stuck = true;
    }
    static inline std::atomic<int> Returned = 0;
    static inline std::atomic<pid_t> Writer = 0;
    static inline std::atomic<bool> Stuck = false;
};

// Decodes text as the one input in.txt of dir.
TSeen RunText(const TTempDir& dir, const std::string& text, const std::string& input = "in.txt") {
    WriteFile(dir / input, text);
    return RunAll({dir / input});
}

std::string Replaced(std::string text, const std::string& what, const std::string& with) {
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

} // namespace

TEST(SafeOutput, WritesOnlyIntoFilesThatAreItsOwn) {
    const std::string single = YEncodeSection("rose.jpg", Data, 1500);
    const std::string part2 = RosePart(2, "");
    const std::string theirs = RandomBytes(1678, 5);
    const std::string sameSize(1500, 'u');
    const std::string runOne = Data.substr(0, 300) + Fill(1200); // part 1 of an earlier run
    enum EExisting { None, OursWithRecord, OursWithoutRecord, Unrelated, SameSize, OtherSize };
    const struct {
        const char* What;
        EExisting Existing;
        std::string Section;
        bool Attributes;     // whether the file system keeps user attributes
        std::string Left;    // rose.jpg afterwards
        std::string Renamed; // "rose (2).jpg" afterwards; "-" when there is none
        std::vector<std::string> Lines;
    } cases[] = {
        {"no file, a single section", None, single, true, Data, "-", {"rose.jpg: ok"}},
        {"no file, a part",
         None,
         part2,
         true,
         Fill(300) + Data.substr(300, 300) + Fill(900),
         "-",
         {"rose.jpg, part 2: ok",
          "rose.jpg: bytes 1–300 and 601–1500 of 1500 are missing (parts 1, 3, 4 and 5 of 5)"}},
        {"ours, with its record, a part",
         OursWithRecord,
         part2,
         true,
         Data.substr(0, 600) + Fill(900),
         "-",
         {"rose.jpg, part 2: ok",
          "rose.jpg: bytes 601–1500 of 1500 are missing (parts 3, 4 and 5 of 5)"}},
        {"ours, with its record, a single section",
         OursWithRecord,
         single,
         true,
         Data,
         "-",
         {"rose.jpg: ok"}},
        {"ours, its record lost, a part",
         OursWithoutRecord,
         part2,
         true,
         runOne,
         Fill(300) + Data.substr(300, 300) + Fill(900),
         {"in.txt: rose.jpg already exists; written as rose (2).jpg", "rose (2).jpg, part 2: ok",
          "rose (2).jpg: bytes 1–300 and 601–1500 of 1500 are missing (parts 1, 3, 4 and 5 of 5)"}},
        {"unrelated, a single section",
         Unrelated,
         single,
         true,
         theirs,
         Data,
         {"in.txt: rose.jpg already exists; written as rose (2).jpg", "rose (2).jpg: ok"}},
        {"unrelated of the same size, a single section",
         SameSize,
         single,
         true,
         sameSize,
         Data,
         {"in.txt: rose.jpg already exists; written as rose (2).jpg", "rose (2).jpg: ok"}},
        {"ours, but of another size, a part",
         OtherSize,
         part2,
         true,
         Data.substr(0, 300) + Fill(1100),
         Fill(300) + Data.substr(300, 300) + Fill(900),
         {"in.txt: rose.jpg already exists; written as rose (2).jpg", "rose (2).jpg, part 2: ok",
          "rose (2).jpg: bytes 1–300 and 601–1500 of 1500 are missing (parts 1, 3, 4 and 5 of 5)"}},
        // Without attributes, only a file's size says whether it may be one of ours.
        {"no attributes, unrelated of the same size, a part",
         SameSize,
         part2,
         false,
         std::string(300, 'u') + Data.substr(300, 300) + std::string(900, 'u'),
         "-",
         {"rose.jpg, part 2: ok"}},
        {"no attributes, unrelated, a single section",
         Unrelated,
         single,
         false,
         theirs,
         Data,
         {"in.txt: rose.jpg already exists; written as rose (2).jpg", "rose (2).jpg: ok"}},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        if (c.Attributes && !HasUserAttributes(dir.Path()))
            GTEST_SKIP() << "the temporary folder's file system keeps no user attributes";
        const std::string rose = dir / "rose.jpg";
        switch (c.Existing) {
        case None:
            break;
        case OursWithRecord:
        case OursWithoutRecord:
            ASSERT_EQ(RunText(dir, RosePart(1, ""), "earlier.txt").Error, "no error");
            if (c.Existing == OursWithoutRecord)
                removexattr(rose.c_str(), RecordAttribute);
            break;
        case Unrelated:
            WriteFile(rose, theirs);
            break;
        case SameSize:
            WriteFile(rose, sameSize);
            break;
        case OtherSize:
            ASSERT_EQ(
                RunText(dir, Replaced(RosePart(1, ""), "size=1500", "size=1400"), "earlier.txt")
                    .Error,
                "no error");
            break;
        }
        TSeen seen;
        {
            std::optional<TNoAttributes> none;
            if (!c.Attributes)
                none.emplace();
            seen = RunText(dir, c.Section);
        }
        EXPECT_EQ(seen.Error, "no error") << c.What;
        EXPECT_EQ(seen.Lines, c.Lines) << c.What;
        EXPECT_TRUE(ReadFile(rose) == c.Left) << c.What;
        if (c.Renamed == "-")
            EXPECT_FALSE(FileExists(dir / "rose (2).jpg")) << c.What;
        else
            EXPECT_TRUE(ReadFile(dir / "rose (2).jpg") == c.Renamed) << c.What;
    }
}

TEST(SafeOutput, GivesUpAfterAThousandNames) {
    TTempDir dir;
    WriteFile(dir / "f", "theirs");
    for (int n = 2; n <= 999; ++n)
        WriteFile(dir / ("f (" + std::to_string(n) + ")"), "theirs");
    EXPECT_EQ(RunText(dir, YEncodeSection("f", "abc", 3)).Lines,
              (std::vector<std::string>{"in.txt: f already exists; written as f (1000)",
                                        "f (1000): ok"}));
    WriteFile(dir / "g", "theirs");
    for (int n = 2; n <= 1000; ++n)
        WriteFile(dir / ("g (" + std::to_string(n) + ")"), "theirs");
    EXPECT_EQ(RunText(dir, YEncodeSection("g", "abc", 3)).Error,
              "Cannot create file " + (dir / "g") + ": every name like it is taken");
}

TEST(SafeOutput, TakesTheFirstFreeNumberedNameAndJoinsItLater) {
    TTempDir dir;
    SKIP_WITHOUT_USER_ATTRIBUTES(dir);
    WriteFile(dir / "rose.jpg", "theirs");
    WriteFile(dir / "rose (2).jpg", "theirs too");
    mkdir((dir / "rose (3).jpg").c_str(), 0755);
    WriteFile(dir / "notes", "mine");
    TSeen seen = RunText(dir, RosePart(1) + RosePart(2) + YEncodeSection("notes", "abc", 3));
    EXPECT_EQ(seen.Lines, (std::vector<std::string>{
                              "in.txt: rose.jpg already exists; written as rose (4).jpg",
                              "rose (4).jpg, part 1: ok", "rose (4).jpg, part 2: ok",
                              "in.txt: notes already exists; written as notes (2)", "notes (2): ok",
                              "rose (4).jpg: bytes 601–1500 of 1500 are missing (parts 3, 4 and 5 "
                              "of 5)"}));
    EXPECT_EQ(ReadFile(dir / "rose.jpg"), "theirs");
    EXPECT_EQ(ReadFile(dir / "rose (2).jpg"), "theirs too");
    EXPECT_EQ(ReadFile(dir / "notes"), "mine");
    EXPECT_EQ(ReadFile(dir / "notes (2)"), "abc");
    // A later run finds its own file under the name it took.
    seen = RunText(dir, RosePart(3) + RosePart(4) + RosePart(5), "later.txt");
    EXPECT_EQ(seen.Lines, (std::vector<std::string>{
                              "later.txt: rose.jpg already exists; written as rose (4).jpg",
                              "rose (4).jpg, part 3: ok", "rose (4).jpg, part 4: ok",
                              "rose (4).jpg, part 5: ok"}));
    EXPECT_TRUE(ReadFile(dir / "rose (4).jpg") == Data);
    // Said once for the file in a run, however many inputs bring its parts.
    const std::string again = dir / "again";
    mkdir(again.c_str(), 0755);
    WriteFile(again + "/rose.jpg", "theirs");
    for (int k = 1; k <= 3; ++k)
        WriteFile(again + "/" + std::to_string(k) + ".txt", RosePart(k));
    EXPECT_EQ(
        RunAll({again + "/1.txt", again + "/2.txt", again + "/3.txt"}).Lines,
        (std::vector<std::string>{
            "1.txt: rose.jpg already exists; written as rose (2).jpg", "rose (2).jpg, part 1: ok",
            "rose (2).jpg, part 2: ok", "rose (2).jpg, part 3: ok",
            "rose (2).jpg: bytes 901–1500 of 1500 are missing (parts 4 and 5 of 5)"}));
}

TEST(SafeOutput, ChecksAFileFinishedOverSeveralRunsAsAWhole) {
    const struct {
        const char* What;
        std::vector<std::vector<int>> Runs; // the parts each run gets
        std::vector<std::vector<std::string>> Problems;
    } cases[] = {
        {"two runs, a part still missing",
         {{1, 2}, {4, 5}},
         {{"rose.jpg: bytes 601–1500 of 1500 are missing (parts 3, 4 and 5 of 5)"},
          {"rose.jpg: bytes 601–900 of 1500 are missing (part 3 of 5)"}}},
        {"three runs, the last completes it",
         {{1, 2}, {4, 5}, {3}},
         {{"rose.jpg: bytes 601–1500 of 1500 are missing (parts 3, 4 and 5 of 5)"},
          {"rose.jpg: bytes 601–900 of 1500 are missing (part 3 of 5)"},
          {}}},
        {"a part again in a later run",
         {{1, 2, 3}, {3, 4, 5}},
         {{"rose.jpg: bytes 901–1500 of "
           "1500 are missing (parts 4 and "
           "5 of 5)"},
          {}}},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        SKIP_WITHOUT_USER_ATTRIBUTES(dir);
        for (std::size_t run = 0; run < c.Runs.size(); ++run) {
            std::string text;
            for (const int part : c.Runs[run])
                text += RosePart(part);
            const TSeen seen = RunText(dir, text, "run" + std::to_string(run) + ".txt");
            std::vector<std::string> problems;
            for (const std::string& line : seen.Lines)
                if (!line.ends_with(": ok"))
                    problems.push_back(line);
            EXPECT_EQ(problems, c.Problems[run]) << c.What << ", run " << run + 1;
        }
        // Every byte an earlier run wrote is still there; only part 3 may still be 0xFF.
        std::string expected = Data;
        if (c.Runs.size() == 2 && c.Runs[0].size() == 2)
            expected.replace(600, 300, Fill(300));
        EXPECT_TRUE(ReadFile(dir / "rose.jpg") == expected) << c.What;
        EXPECT_EQ(FilesIn(dir.Path()).size(), c.Runs.size() + 1) << c.What;
    }
}

// Part k's 300 bytes, with the one in the middle changed.
std::string DamagedRoseData(int k) {
    std::string data = Data.substr(static_cast<std::size_t>(k - 1) * 300, 300);
    data[150] = static_cast<char>(data[150] ^ 0x55);
    return data;
}

// Part k of rose.jpg as RosePart gives it, but with that byte changed: its trailer still gives the
// CRC-32 of the right bytes.
std::string DamagedRosePart(int k) {
    const std::string data = DamagedRoseData(k);
    TPostStyle style;
    style.Part = k;
    style.Begin = (k - 1) * 300 + 1;
    style.Total = 5;
    style.FileCrc = Crc32Hex(Data);
    style.Crc = Crc32Hex(Data.substr(static_cast<std::size_t>(k - 1) * 300, 300));
    return YEncodePost("rose.jpg", data, 1500, style);
}

// A second copy of a part, from another server or an article saved twice: the file keeps the copy
// its trailer proves, and its verdict is that of what it holds.
TEST(SafeOutput, KeepsTheSoundCopyOfAPartGivenTwice) {
    const std::string all = RosePart(1) + RosePart(2) + RosePart(3) + RosePart(4) + RosePart(5);
    const std::string bad = DamagedRosePart(2);
    const std::string badLine = "rose.jpg, part 2, from {input}: CRC-32 is " +
                                Crc32Hex(DamagedRoseData(2)) + ", the trailer says " +
                                Crc32Hex(Data.substr(300, 300));
    const std::string notWritten = "; not written: the file holds a sound copy of these bytes";
    const struct {
        const char* What;
        std::vector<std::string> Runs;  // the text of each run's one input
        std::vector<std::string> Lines; // the last run's, but those that say ok alone
        bool Kept;  // whether the file ends with the damaged copy of part 2, or else the sound one
        bool Whole; // whether the file ends with every part
        int Writes = -1; // to rose.jpg in the last run, when counted
    } cases[] = {
        {"a damaged copy in a later run", {all, bad}, {badLine + notWritten}, false, true, 0},
        {"a damaged copy later in the same run", {all + bad}, {badLine + notWritten}, false, true},
        {"a damaged copy first in the same run",
         {bad + all},
         {badLine, "rose.jpg, part 2: ok; it replaces the damaged copy from {input}"},
         false,
         true},
        {"a sound copy after a damaged one's run",
         {bad, RosePart(2)},
         {"rose.jpg, part 2: ok; it replaces another copy the file held",
          "rose.jpg: bytes 1–300 and 601–1500 of 1500 are missing (parts 1, 3, 4 and 5 of 5)"},
         false,
         false},
        {"the same sound copy again, written once", {all, RosePart(2)}, {}, false, true, 0},
        {"a damaged copy over a damaged one",
         {bad, bad},
         {badLine,
          "rose.jpg: bytes 1–300 and 601–1500 of 1500 are missing (parts 1, 3, 4 and 5 of 5)"},
         true,
         false},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        SKIP_WITHOUT_USER_ATTRIBUTES(dir);
        TSeen seen;
        for (std::size_t run = 0; run < c.Runs.size(); ++run) {
            const std::string input = "run" + std::to_string(run) + ".txt";
            std::optional<TCountedRoseWrites> writes;
            if (run + 1 == c.Runs.size())
                writes.emplace();
            seen = RunText(dir, c.Runs[run], input);
            ASSERT_EQ(seen.Error, "no error") << c.What;
            if (run + 1 == c.Runs.size() && c.Writes >= 0) {
                EXPECT_EQ(TCountedRoseWrites::Returned, c.Writes) << c.What;
            }
        }
        std::vector<std::string> lines;
        for (const std::string& line : seen.Lines)
            if (!line.ends_with(": ok"))
                lines.push_back(line);
        std::vector<std::string> expected;
        for (const std::string& line : c.Lines)
            expected.push_back(
                Replaced(line, "{input}", "run" + std::to_string(c.Runs.size() - 1) + ".txt"));
        EXPECT_EQ(lines, expected) << c.What;
        const std::string held = ReadFile(dir / "rose.jpg");
        ASSERT_EQ(held.size(), Data.size()) << c.What;
        EXPECT_TRUE(held.substr(300, 300) == (c.Kept ? DamagedRoseData(2) : Data.substr(300, 300)))
            << c.What;
        if (c.Whole) {
            EXPECT_TRUE(held == Data) << c.What;
        }
    }
}

// A copy of a part that its own trailer proves, with other bytes than the sound one the file holds,
// is written over it; when that write fails, the run ends with the error, and the file keeps what
// it held.
TEST(SafeOutput, FailsWhenAProvenCopyOverASoundOneCannotBeWritten) {
    TTempDir dir;
    TPostStyle style;
    style.Part = 2;
    style.Begin = 301;
    style.Total = 5;
    const std::string copy = YEncodePost("rose.jpg", std::string(300, 'Q'), 1500, style);
    TFileCallsGuard restore;
    // Only the copy's bytes fail to reach the disk.
    FileCalls.Write = [](int fd, const void* data, std::size_t size) -> ssize_t {
        if (std::string_view(static_cast<const char*>(data), size).find("QQQQQQQQQQQQQQQQ") !=
            std::string_view::npos) {
            errno = ENOSPC;
            return -1;
        }
        return SystemFileCalls.Write(fd, data, size);
    };
    const std::string all = RosePart(1) + RosePart(2) + RosePart(3) + RosePart(4) + RosePart(5);
    EXPECT_EQ(RunText(dir, all + copy).Error,
              "Cannot write file " + (dir / "rose.jpg") + ": No space left on device");
    EXPECT_TRUE(ReadFile(dir / "rose.jpg") == Data);
}

TEST(SafeOutput, ChecksTheWholeFileOfSeveralRunsFromTheirRecordedChecksums) {
    TTempDir dir;
    SKIP_WITHOUT_USER_ATTRIBUTES(dir);
    // The first run's parts are good, but their trailers give the whole file a wrong crc32=.
    ASSERT_EQ(RunText(dir, RosePart(1, "0badc0de") + RosePart(2, "0badc0de"), "1.txt").Error,
              "no error");
    EXPECT_EQ(RunText(dir, RosePart(3, "") + RosePart(4, "") + RosePart(5, ""), "2.txt").Lines,
              (std::vector<std::string>{"rose.jpg, part 3: ok", "rose.jpg, part 4: ok",
                                        "rose.jpg, part 5: ok",
                                        "rose.jpg: CRC-32 of the whole file is " + Crc32Hex(Data) +
                                            ", the trailer says 0badc0de"}));
    // The record holds what both runs wrote and what their lines said of the whole.
    const std::optional<TFileRecord> record = RecordOn(dir / "rose.jpg");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->Size, 1500);
    EXPECT_EQ(record->Total, 5);
    EXPECT_EQ(record->FileCrc, 0x0badc0deu);
    EXPECT_EQ(record->Parts, (std::set<std::int64_t>{1, 2, 3, 4, 5}));
    ASSERT_EQ(record->Pieces.size(), 5u);
    EXPECT_EQ(record->Pieces[2], (TPiece{600, 300, CrcOf(Data.substr(600, 300))}));
}

TEST(SafeOutput, KeepsAPartsBooksOnceItsWritesReachedTheFile) {
    TTempDir dir;
    SKIP_WITHOUT_USER_ATTRIBUTES(dir);
    const std::string three = RosePart(1) + RosePart(2) + RosePart(3);
    const std::string writeError =
        "Cannot write file " + (dir / "rose.jpg") + ": No space left on device";
    const std::string missing = "rose.jpg: bytes 901–1500 of 1500 are missing (parts 4 and 5 of 5)";
    const struct {
        const char* What;
        std::string Text;
        int Failing; // each part is one write: which of them fails
        std::string Error;
        std::vector<std::string> Lines;
        std::set<std::int64_t> Parts; // in the record
        std::size_t Written;          // bytes of Data at the file's start, the rest 0xFF
    } cases[] = {
        {"nothing fails",
         three,
         0,
         "no error",
         {"rose.jpg, part 1: ok", "rose.jpg, part 2: ok", "rose.jpg, part 3: ok", missing},
         {1, 2, 3},
         900},
        {"the first part's write fails", three, 1, writeError, {}, {}, 0},
        {"the second part's write fails", three, 2, writeError, {"rose.jpg, part 1: ok"}, {1}, 300},
        {"the last part's write fails",
         three,
         3,
         writeError,
         {"rose.jpg, part 1: ok", "rose.jpg, part 2: ok"},
         {1, 2},
         600},
        // An error of the input after a part ends the run only once that part has its books.
        {"the input ends in the next part's header",
         RosePart(1) + RosePart(2) + "=ybegin part=3 total=5 line=128 size=1500 name=rose.jpg\r\n",
         0,
         "List index out of bounds (13)",
         {"rose.jpg, part 1: ok", "rose.jpg, part 2: ok"},
         {1, 2},
         600},
        // A section into another file comes between two parts of the one.
        {"another file between two parts",
         RosePart(1) + YEncodeSection("other.bin", "other", 5) + RosePart(2),
         0,
         "no error",
         {"rose.jpg, part 1: ok", "other.bin: ok", "rose.jpg, part 2: ok",
          "rose.jpg: bytes 601–1500 of 1500 are missing (parts 3, 4 and 5 of 5)"},
         {1, 2},
         600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        unlink((dir / "rose.jpg").c_str());
        const TFailingRoseWrite output(c.Failing);
        const TSeen seen = RunText(dir, c.Text);
        EXPECT_EQ(seen.Error, c.Error);
        EXPECT_EQ(seen.Lines, c.Lines);
        const std::optional<TFileRecord> record = RecordOn(dir / "rose.jpg");
        ASSERT_TRUE(record);
        EXPECT_EQ(record->Parts, c.Parts);
        EXPECT_TRUE(ReadFile(dir / "rose.jpg") ==
                    Data.substr(0, c.Written) + Fill(1500 - c.Written));
    }
}

// Parts of several buffers, whose writes fail while the next part's data is handed over: the
// first part has its books only when its own writes all reached the file.
TEST(SafeOutput, KeepsAPartsBooksByItsOwnWritesWhenALaterOneFails) {
    TTempDir dir;
    SKIP_WITHOUT_USER_ATTRIBUTES(dir);
    constexpr std::size_t Part = 3 * TOutputFile::BufferSize + 1000;
    const std::string data = RandomBytes(2 * Part, 78);
    const std::string text = PartsOf("big.bin", data, Part);
    // The write that fails, once, is the one that ends at, or starts at, the end of the first part.
    static bool endsThere, failed;
    const struct {
        const char* What;
        bool EndsThere;
        std::vector<std::string> Lines;
        std::set<std::int64_t> Parts;
        std::size_t Kept; // bytes at the start that reached the file, the rest 0xFF
    } cases[] = {
        {"the first part's last write",
         true,
         {},
         {},
         Part / TOutputFile::WriteSize * TOutputFile::WriteSize},
        {"the second part's first write", false, {"big.bin, part 1: ok"}, {1}, Part},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        unlink((dir / "big.bin").c_str());
        endsThere = c.EndsThere;
        failed = false;
        TWatchedFile output("big.bin");
        FileCalls.Write = [](int fd, const void* bytes, std::size_t size) -> ssize_t {
            const off_t at = ::lseek(fd, 0, SEEK_CUR);
            const off_t there = static_cast<off_t>(Part);
            if (fd == TWatchedFile::Handle && !failed &&
                (endsThere ? at + static_cast<off_t>(size) == there : at == there)) {
                failed = true;
                errno = ENOSPC;
                return -1;
            }
            return ::write(fd, bytes, size);
        };
        const TSeen seen = RunText(dir, text);
        EXPECT_EQ(seen.Error,
                  "Cannot write file " + (dir / "big.bin") + ": No space left on device");
        EXPECT_EQ(seen.Lines, c.Lines);
        ASSERT_TRUE(RecordOn(dir / "big.bin"));
        EXPECT_EQ(RecordOn(dir / "big.bin")->Parts, c.Parts);
        // Nothing of the second part reached the file.
        EXPECT_TRUE(ReadFile(dir / "big.bin") == data.substr(0, c.Kept) + Fill(2 * Part - c.Kept));
    }
}

namespace {

// While it lives: the first write to big.bin waits until the run begins its third section; the
// second waits until the run reads in.txt at Trailer, and then fails for want of room. No read of
// in.txt goes past Trailer before one starts there.
struct TGatedBigWrites {
    TFileCallsGuard Restore;
    static inline std::mutex Lock;
    static inline std::condition_variable Changed;
    static inline int Output = -1, Input = -1, Writes = 0, Sections = 0;
    static inline off_t Trailer = 0;
    static inline bool AtTrailer = false, Stuck = false;

    explicit TGatedBigWrites(off_t trailer) {
        Output = Input = -1;
        Writes = Sections = 0;
        Trailer = trailer;
        AtTrailer = Stuck = false;
        FileCalls.Open = [](const char* path, int flags, mode_t mode) {
            const int handle = SystemFileCalls.Open(path, flags, mode);
            const std::lock_guard hold(Lock);
            if (std::string_view(path).ends_with("/big.bin"))
                Output = handle;
            if (std::string_view(path).ends_with("/in.txt"))
                Input = handle;
            return handle;
        };
        FileCalls.Read = [](int fd, void* data, std::size_t size) -> ssize_t {
            if (fd == Input) {
                const off_t at = ::lseek(fd, 0, SEEK_CUR);
                if (at < Trailer)
                    size = std::min(size, static_cast<std::size_t>(Trailer - at));
                else
                    Open(AtTrailer);
            }
            return ::read(fd, data, size);
        };
        FileCalls.Write = [](int fd, const void* data, std::size_t size) -> ssize_t {
            std::unique_lock hold(Lock);
            if (fd != Output || ++Writes > 2)
                return ::write(fd, data, size);
            const int write = Writes;
            // Only a run that hangs waits this long; the test then fails.
            const auto ready = [write] { return write == 1 ? Sections >= 3 : AtTrailer; };
            if (!Changed.wait_for(hold, std::chrono::seconds(20), ready))
                Stuck = true;
            hold.unlock();
            if (write == 1)
                return ::write(fd, data, size);
            errno = ENOSPC;
            return -1;
        };
    }
    static void Open(bool& gate) {
        const std::lock_guard hold(Lock);
        gate = true;
        Changed.notify_all();
    }
};

} // namespace

// The last part's hand-over to the writer brings the error of a later write than the parts
// before: those whose writes reached the file keep their books. Here the first part's write is
// held until the third part begins, and the second part's until the third has handed the writer
// all it can but its last buffer, which waits for the failed write's buffer.
TEST(SafeOutput, KeepsAPartsBooksWhenTheErrorComesWithALaterPartsLastBuffer) {
    TTempDir dir;
    SKIP_WITHOUT_USER_ATTRIBUTES(dir);
    // The third part fills every buffer the writer can hold besides the second part's, and ends
    // half a write past the last of them.
    constexpr std::size_t Size =
        (TOutputWriter::Buffers - 2) * TOutputFile::WriteSize + TOutputFile::WriteSize / 2;
    const std::string data = RandomBytes(Size, 80);
    std::string text;
    const std::size_t starts[] = {0, 300, 600, Size};
    for (int k = 0; k < 3; ++k) {
        TPostStyle style;
        style.Part = k + 1;
        style.Begin = static_cast<std::int64_t>(starts[k]) + 1;
        style.Total = 3;
        text += YEncodePost("big.bin", data.substr(starts[k], starts[k + 1] - starts[k]),
                            static_cast<std::int64_t>(Size), style);
    }
    WriteFile(dir / "in.txt", text);
    TGatedBigWrites writes(static_cast<off_t>(text.rfind("=yend")));
    TSeen seen;
    TDecodeReports reports;
    reports.ShowName = [](const std::string&) {
        const std::lock_guard hold(TGatedBigWrites::Lock);
        ++TGatedBigWrites::Sections;
        TGatedBigWrites::Changed.notify_all();
    };
    reports.Checked = [&seen](const TCheck& check) { seen.Lines.push_back(DescribeCheck(check)); };
    seen.Error = DecodeRunErrorOf({dir / "in.txt"}, reports);
    EXPECT_FALSE(TGatedBigWrites::Stuck);
    EXPECT_EQ(seen.Error, "Cannot write file " + (dir / "big.bin") + ": No space left on device");
    EXPECT_EQ(seen.Lines, (std::vector<std::string>{"big.bin, part 1: ok"}));
    ASSERT_TRUE(RecordOn(dir / "big.bin"));
    EXPECT_EQ(RecordOn(dir / "big.bin")->Parts, (std::set<std::int64_t>{1}));
    EXPECT_TRUE(ReadFile(dir / "big.bin") == data.substr(0, 300) + Fill(Size - 300));
}

// A file carries its size from its creation on, so that after a run whose first write failed (a
// full disk), the next run, with room again, takes the file as its own.
TEST(SafeOutput, JoinsTheFileOfARunWhoseFirstWriteFailed) {
    TTempDir dir;
    SKIP_WITHOUT_USER_ATTRIBUTES(dir);
    {
        const TFailingRoseWrite output(1);
        EXPECT_EQ(RunText(dir, RosePart(1)).Error,
                  "Cannot write file " + (dir / "rose.jpg") + ": No space left on device");
    }
    const TSeen seen = RunText(dir, RosePart(1) + RosePart(2));
    EXPECT_EQ(seen.Error, "no error");
    EXPECT_EQ(seen.Lines,
              (std::vector<std::string>{
                  "rose.jpg, part 1: ok", "rose.jpg, part 2: ok",
                  "rose.jpg: bytes 601–1500 of 1500 are missing (parts 3, 4 and 5 of 5)"}));
    EXPECT_TRUE(ReadFile(dir / "rose.jpg") == Data.substr(0, 600) + Fill(900));
    EXPECT_FALSE(std::filesystem::exists(dir / "rose (2).jpg"));
}

// The parts of one file in one input go through one descriptor, which the run opens once for
// them, and once more to fill what none of them wrote.
TEST(SafeOutput, OpensAFileOnceForItsPartsInARow) {
    TTempDir dir;
    const TRoseOpens opens;
    EXPECT_EQ(RunText(dir, RosePart(1) + RosePart(2) + RosePart(3)).Error, "no error");
    EXPECT_EQ(TRoseOpens::Count, 2);
    EXPECT_TRUE(ReadFile(dir / "rose.jpg") == Data.substr(0, 900) + Fill(600));
}

// With another input to follow, the last part's file stays open for it: the next input's part
// goes on in it, and the part's check names its own input. Finish, and a run left without it,
// let go of the file as the input's end would have.
TEST(SafeOutput, GoesOnInTheOpenFileFromOneInputToTheNext) {
    TTempDir dir;
    const std::string damaged =
        Replaced(RosePart(2), "pcrc32=" + Crc32Hex(Data.substr(300, 300)), "pcrc32=00000000");
    WriteFile(dir / "1.txt", RosePart(1) + damaged);
    WriteFile(dir / "2.txt", RosePart(3));
    const std::string second = "rose.jpg, part 2, from 1.txt: CRC-32 is " +
                               Crc32Hex(Data.substr(300, 300)) + ", the trailer says 00000000";
    const std::string missing3 =
        "rose.jpg: bytes 901–1500 of 1500 are missing (parts 4 and 5 of 5)";
    const std::string missing2 =
        "rose.jpg: bytes 601–1500 of 1500 are missing (parts 3, 4 and 5 of 5)";
    const struct {
        const char* What;
        std::function<void(TDecodeRun&)> Run;
        std::vector<std::string> Lines;
        int Opens; // of rose.jpg, the fill at the end included
        std::set<std::int64_t> Parts;
    } cases[] = {
        {"the next input goes on in the file",
         [&](TDecodeRun& run) {
             run.Decode(dir / "1.txt", true);
             run.Decode(dir / "2.txt");
             run.Finish();
         },
         {"rose.jpg, part 1: ok", second, "rose.jpg, part 3: ok", missing3},
         2,
         {1, 2, 3}},
        {"Finish after an input with another to follow",
         [&](TDecodeRun& run) {
             run.Decode(dir / "1.txt", true);
             run.Finish();
         },
         {"rose.jpg, part 1: ok", second, missing2},
         2,
         {1, 2}},
        {"a run left without Finish",
         [&](TDecodeRun& run) { run.Decode(dir / "1.txt", true); },
         {"rose.jpg, part 1: ok", second},
         2,
         {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        unlink((dir / "rose.jpg").c_str());
        const TRoseOpens opens;
        TSeen seen;
        TDecodeReports reports;
        reports.Checked = [&](const TCheck& check) { seen.Lines.push_back(DescribeCheck(check)); };
        {
            TDecodeRun run(reports);
            c.Run(run);
        }
        EXPECT_EQ(seen.Lines, c.Lines);
        EXPECT_EQ(TRoseOpens::Count, c.Opens);
        const std::size_t written = c.Parts.size() * 300;
        EXPECT_TRUE(ReadFile(dir / "rose.jpg") == Data.substr(0, written) + Fill(1500 - written));
        if (HasUserAttributes(dir.Path())) {
            ASSERT_TRUE(RecordOn(dir / "rose.jpg"));
            EXPECT_EQ(RecordOn(dir / "rose.jpg")->Parts, c.Parts);
        }
    }
}

// The last part of an input decoded with another to follow is still being written as the next
// begins: its failed write ends the run there, and leaves that next input as if never read.
TEST(SafeOutput, EndsWithAnInputsLastWriteInTheNextInput) {
    TTempDir dir;
    const std::string writeError =
        "Cannot write file " + (dir / "rose.jpg") + ": No space left on device";
    const struct {
        const char* What;
        std::optional<std::string> Next; // 2.txt, or none there
        int Failing;                     // which write of rose.jpg fails, from 1
        bool FailedBefore;
        std::vector<std::string> Lines;
        std::size_t Written;
    } cases[] = {
        {"the next input goes on in the file", RosePart(2), 1, true, {}, 0},
        {"the next input writes another file",
         YEncodeSection("other.bin", "other", 5),
         1,
         true,
         {},
         0},
        {"the next input has no yEnc data", "just text\n", 1, true, {}, 0},
        {"the next input cannot be opened", std::nullopt, 1, true, {}, 0},
        {"the next input's own write fails", RosePart(2), 2, false, {"rose.jpg, part 1: ok"}, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string one = dir / "1.txt", two = dir / "2.txt";
        WriteFile(one, RosePart(1));
        unlink(two.c_str());
        if (c.Next)
            WriteFile(two, *c.Next);
        unlink((dir / "rose.jpg").c_str());
        const TFailingRoseWrite output(c.Failing);
        bool failedBefore = !c.FailedBefore;
        const TSeen seen = RunInTurn({one, two}, &failedBefore);
        EXPECT_EQ(seen.Error, writeError);
        EXPECT_EQ(failedBefore, c.FailedBefore);
        EXPECT_EQ(seen.Lines, c.Lines);
        EXPECT_FALSE(std::filesystem::exists(dir / "other.bin"));
        EXPECT_TRUE(ReadFile(dir / "rose.jpg") ==
                    Data.substr(0, c.Written) + Fill(1500 - c.Written));
    }
}

// A part whose write fails only once the parts after it are handed over ends the run in its own
// input, even with another to follow: the next input is not the one to decode again, and nothing
// of this one was left unwritten behind the error. The parts written before it keep their books.
TEST(SafeOutput, EndsWithAnEarlierPartsWriteInItsOwnInput) {
    const struct {
        const char* What;
        std::string Text;
        int Failing; // which write of rose.jpg fails, from 1
        std::vector<std::string> Lines;
        std::size_t Written;
        std::set<std::int64_t> Parts; // in the record
    } cases[] = {
        {"the first of two", RosePart(1) + RosePart(2), 1, {}, 0, {}},
        {"the second of three",
         RosePart(1) + RosePart(2) + RosePart(3),
         2,
         {"rose.jpg, part 1: ok"},
         300,
         {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TTempDir dir;
        WriteFile(dir / "1.txt", c.Text);
        WriteFile(dir / "2.txt", RosePart(5));
        const TFailingRoseWrite output(c.Failing, true);
        bool failedBefore = true;
        const TSeen seen = RunInTurn({dir / "1.txt", dir / "2.txt"}, &failedBefore);
        EXPECT_FALSE(TFailingRoseWrite::Stuck);
        EXPECT_EQ(seen.Error,
                  "Cannot write file " + (dir / "rose.jpg") + ": No space left on device");
        EXPECT_FALSE(failedBefore);
        EXPECT_EQ(seen.Lines, c.Lines);
        EXPECT_TRUE(ReadFile(dir / "rose.jpg") ==
                    Data.substr(0, c.Written) + Fill(1500 - c.Written));
        if (HasUserAttributes(dir.Path())) {
            ASSERT_TRUE(RecordOn(dir / "rose.jpg"));
            EXPECT_EQ(RecordOn(dir / "rose.jpg")->Parts, c.Parts);
        }
    }
}

// A part's end goes on while the writer still writes the parts before: their checks and records
// follow once their bytes are on the file, in order, and no more than a dozen wait at a time, even
// for parts that hand the writer nothing.
TEST(SafeOutput, GoesOnPastPartsTheWriterHasNotWrittenYet) {
    TPostStyle empty;
    empty.Part = 2;
    empty.Begin = 301;
    empty.Total = 5;
    std::string empties;
    for (int k = 0; k < 30; ++k)
        empties += YEncodePost("rose.jpg", "", 1500, empty);
    std::vector<int> emptyChecks(31, 2);
    emptyChecks[0] = 1;
    const struct {
        const char* What;
        std::string Text;
        int Until; // the sections begun that release the first write
        bool Reached;
        std::vector<int> Parts; // the part of each check, in order
        std::string Left;
    } cases[] = {
        {"three parts go on while the first is written",
         RosePart(1) + RosePart(2) + RosePart(3) + RosePart(4) + RosePart(5),
         4,
         true,
         {1, 2, 3, 4, 5},
         Data},
        // The part and twelve empty ones wait, and the thirteenth begins: 14 sections.
        {"a dozen empty parts go on", RosePart(1) + empties, 14, true, emptyChecks,
         Data.substr(0, 300) + Fill(1200)},
        {"the thirteenth's end waits", RosePart(1) + empties, 15, false, emptyChecks,
         Data.substr(0, 300) + Fill(1200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TTempDir dir;
        WriteFile(dir / "in.txt", c.Text);
        std::vector<std::string> lines;
        TDecodeReports reports;
        reports.ShowName = [](const std::string&) { THeldRoseWrite::Begun(); };
        reports.Checked = [&lines](const TCheck& check) { lines.push_back(DescribeCheck(check)); };
        const THeldRoseWrite output(c.Until);
        TDecodeRun run(reports);
        run.Decode(dir / "in.txt");
        run.Finish();
        EXPECT_FALSE(THeldRoseWrite::Stuck);
        EXPECT_EQ(THeldRoseWrite::Reached, c.Reached);
        ASSERT_GE(lines.size(), c.Parts.size());
        for (std::size_t k = 0; k < c.Parts.size(); ++k)
            EXPECT_EQ(lines[k], "rose.jpg, part " + std::to_string(c.Parts[k]) + ": ok");
        EXPECT_TRUE(ReadFile(dir / "rose.jpg") == c.Left);
        if (HasUserAttributes(dir.Path())) {
            ASSERT_TRUE(RecordOn(dir / "rose.jpg"));
            EXPECT_EQ(RecordOn(dir / "rose.jpg")->Parts,
                      std::set<std::int64_t>(c.Parts.begin(), c.Parts.end()));
        }
    }
}

// A part's books are kept at the first part's end after its write: its record lags the file by no
// more than the writer has in hand.
TEST(SafeOutput, KeepsAPartsBooksAtTheFirstPartsEndAfterItsWrite) {
    TTempDir dir;
    WriteFile(dir / "in.txt", RosePart(1) + RosePart(2) + RosePart(3) + RosePart(4));
    std::vector<std::string> events;
    TDecodeReports reports;
    reports.ShowName = [&events](const std::string&) {
        const int begun = static_cast<int>(std::count_if(
            events.begin(), events.end(), [](const std::string& e) { return e[0] == 'b'; }));
        // Each part's one write, of the parts before this one.
        TCountedRoseWrites::AfterWrites(begun);
        events.push_back("begin " + std::to_string(begun + 1));
    };
    reports.Checked = [&events](const TCheck& check) {
        events.push_back("check " + std::to_string(check.Part));
    };
    const TCountedRoseWrites output;
    TDecodeRun run(reports);
    run.Decode(dir / "in.txt");
    EXPECT_FALSE(TCountedRoseWrites::Stuck);
    EXPECT_EQ(events, (std::vector<std::string>{"begin 1", "begin 2", "check 1", "begin 3",
                                                "check 2", "begin 4", "check 3", "check 4"}));
}

// What a descriptor gives is read only once the part before has its books: a pipe's bytes are still
// there for a new run when that part's error ends this one.
TEST(SafeOutput, ReadsADescriptorOnlyOnceThePartBeforeHasItsBooks) {
    TTempDir dir;
    WriteFile(dir / "1.txt", RosePart(1));
    TWatchedFile output("rose.jpg");
    FileCalls.Write = [](int fd, const void* data, std::size_t size) -> ssize_t {
        if (fd != TWatchedFile::Handle)
            return ::write(fd, data, size);
        errno = ENOSPC;
        return -1;
    };
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const std::string second = RosePart(2);
    ASSERT_EQ(write(ends[1], second.data(), second.size()), std::ssize(second));
    close(ends[1]);
    std::string error = "no error";
    TDecodeRun run;
    run.SetOutputFolder(dir.Path());
    try {
        run.Decode(dir / "1.txt", true);
        run.DecodeDescriptor(ends[0]);
    } catch (const EDecodeError& e) {
        error = e.what();
    }
    EXPECT_EQ(error, "Cannot write file " + (dir / "rose.jpg") + ": No space left on device");
    EXPECT_TRUE(run.FailedBeforeInput());
    std::string left(second.size() + 1, '\0');
    left.resize(
        static_cast<std::size_t>(std::max<ssize_t>(read(ends[0], left.data(), left.size()), 0)));
    close(ends[0]);
    EXPECT_TRUE(left == second);
}

// An input with no other to follow, and any descriptor's, is all written when its Decode
// returns: its files are closed, and another program may lock them.
TEST(SafeOutput, LetsGoOfAnInputsFilesWhenNoOtherFollows) {
    TTempDir dir;
    WriteFile(dir / "1.txt", RosePart(1));
    WriteFile(dir / "2.txt", RosePart(2));
    const struct {
        const char* What;
        std::function<void(TDecodeRun&)> Decode;
        std::set<std::int64_t> Parts;
    } cases[] = {
        {"a file alone", [&](TDecodeRun& run) { run.Decode(dir / "1.txt"); }, {1}},
        {"a descriptor after a file with another to follow",
         [&](TDecodeRun& run) {
             run.Decode(dir / "1.txt", true);
             const int fd = open((dir / "2.txt").c_str(), O_RDONLY | O_CLOEXEC);
             run.DecodeDescriptor(fd);
             close(fd);
         },
         {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        unlink((dir / "rose.jpg").c_str());
        TDecodeRun run;
        run.SetOutputFolder(dir.Path());
        c.Decode(run);
        const int other = open((dir / "rose.jpg").c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
        close(other);
        if (HasUserAttributes(dir.Path())) {
            ASSERT_TRUE(RecordOn(dir / "rose.jpg"));
            EXPECT_EQ(RecordOn(dir / "rose.jpg")->Parts, c.Parts);
        }
        run.Finish();
    }
}

// A part's file that is the next input is let go of before it is read, as the input's end would
// have: it is read whole, and not refused as locked.
TEST(SafeOutput, ReadsTheLastPartsFileAsTheNextInput) {
    TTempDir dir;
    const std::string inner = YEncodeSection("inner.bin", "inner data", 10);
    WriteFile(dir / "1.txt", PartsOf("2.txt", inner, inner.size()));
    const TSeen seen = RunInTurn({dir / "1.txt", dir / "2.txt"});
    EXPECT_EQ(seen.Error, "no error");
    EXPECT_EQ(seen.Lines, (std::vector<std::string>{"2.txt, part 1: ok", "inner.bin: ok"}));
    EXPECT_EQ(ReadFile(dir / "inner.bin"), "inner data");
}

TEST(SafeOutput, KeepsAPartsBooksOnItsFileWhenRenamedBeforeTheNextPart) {
    TTempDir dir;
    SKIP_WITHOUT_USER_ATTRIBUTES(dir);
    WriteFile(dir / "in.txt", RosePart(1) + RosePart(2));
    // Someone renames the file while the run reads the second part's header.
    int shown = 0;
    TDecodeReports reports;
    reports.ShowName = [&](const std::string&) {
        if (++shown == 2) {
            EXPECT_EQ(rename((dir / "rose.jpg").c_str(), (dir / "moved.jpg").c_str()), 0);
        }
    };
    std::vector<std::string> lines;
    reports.Checked = [&](const TCheck& check) { lines.push_back(DescribeCheck(check)); };
    // The second part goes to a new file by the name, as it would to any file that went away; the
    // end of the run finds the first no longer there, and leaves it as it is.
    EXPECT_EQ(DecodeRunErrorOf({dir / "in.txt"}, reports),
              "Cannot create file " + (dir / "rose.jpg") + ": another file has taken its place");
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "rose.jpg, part 1: ok", "rose.jpg, part 2: ok",
                         "rose.jpg: bytes 1–300 and 601–1500 of 1500 are missing (parts 1, 3, 4 "
                         "and 5 of 5)"}));
    ASSERT_TRUE(RecordOn(dir / "moved.jpg"));
    EXPECT_EQ(RecordOn(dir / "moved.jpg")->Parts, (std::set<std::int64_t>{1}));
    EXPECT_TRUE(ReadFile(dir / "moved.jpg") == Data.substr(0, 300));
    ASSERT_TRUE(RecordOn(dir / "rose.jpg"));
    EXPECT_EQ(RecordOn(dir / "rose.jpg")->Parts, (std::set<std::int64_t>{2}));
    EXPECT_TRUE(ReadFile(dir / "rose.jpg") == Fill(300) + Data.substr(300, 300) + Fill(900));
}

TEST(SafeOutput, KeepsTheRecordAfterEverySectionAndWithinItsRoom) {
    TTempDir dir;
    SKIP_WITHOUT_USER_ATTRIBUTES(dir);
    // A new file carries its record from the start, and each section adds its piece.
    WriteFile(dir / "in.txt", RosePart(1) + RosePart(2));
    std::vector<std::size_t> pieces;
    TDecodeReports reports;
    reports.Checked = [&](const TCheck&) {
        pieces.push_back(RecordOn(dir / "rose.jpg").value_or(TFileRecord{}).Pieces.size());
    };
    EXPECT_EQ(DecodeRunErrorOf({dir / "in.txt"}, reports), "no error");
    EXPECT_EQ(pieces, (std::vector<std::size_t>{0, 1, 2}));

    // 700 parts of 10 bytes would take more room than the record has: pieces that meet are
    // merged, their checksums combined.
    const std::string small = RandomBytes(7000, 3);
    EXPECT_EQ(RunText(dir, PartsOf("many.bin", small, 10), "many.txt").Error, "no error");
    const std::optional<TFileRecord> record = RecordOn(dir / "many.bin");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->Pieces, (std::vector<TPiece>{{0, 7000, CrcOf(small)}}));
    EXPECT_EQ(record->Parts.size(), 700u);
}

TEST(SafeOutput, WorksOnAFileSystemWithoutUserAttributes) {
    TTempDir dir;
    TNoAttributes none;
    // Its own files within the run it still knows; across runs only by their size.
    EXPECT_EQ(RunText(dir, RosePart(1, "") + RosePart(2, ""), "1.txt").Lines,
              (std::vector<std::string>{
                  "rose.jpg, part 1: ok", "rose.jpg, part 2: ok",
                  "rose.jpg: bytes 601–1500 of 1500 are missing (parts 3, 4 and 5 of 5)"}));
    EXPECT_EQ(RunText(dir, RosePart(3, ""), "2.txt").Lines,
              std::vector<std::string>{"rose.jpg, part 3: ok"});
    EXPECT_TRUE(ReadFile(dir / "rose.jpg") == Data.substr(0, 900) + Fill(600));
}

TEST(SafeOutput, GivesAFileTheSizeItsDataHas) {
    const std::string rose = RandomBytes(30000, 9);
    const std::string nine = "ninebytes";
    const struct {
        const char* What;
        std::string Text;
        std::string Error;
        std::string Left; // "-": no file
        std::vector<std::string> Problems;
    } cases[] = {
        {"a header's size far past the data",
         Replaced(YEncodeSection("rose.jpg", rose, 30000), "size=30000 name",
                  "size=2000000000 name"),
         "no error",
         rose,
         {"rose.jpg: size is 30000 bytes, the header says 2000000000"}},
        {"header and trailer both claim a terabyte",
         Replaced(YEncodeSection("rose.jpg", nine, 1099511627776), "=yend size=9",
                  "=yend size=1099511627776"),
         "no error",
         nine,
         {"rose.jpg, from in.txt: size is 9 bytes, the trailer says 1099511627776",
          "rose.jpg: size is 9 bytes, the header says 1099511627776"}},
        // The room reserved for it, all the input could carry, goes back once it is decoded.
        {"a terabyte claimed in a long input",
         YEncodeSection("rose.jpg", nine, 1099511627776) + std::string(600000, 'j'),
         "no error",
         nine,
         {"rose.jpg: size is 9 bytes, the header says 1099511627776"}},
        {"a size less than the data",
         YEncodeSection("rose.jpg", nine, 4),
         "no error",
         nine,
         {"rose.jpg: size is 9 bytes, the header says 4"}},
        {"cut off, the declared size is kept and filled",
         "=ybegin size=20 name=rose.jpg\r\n" + YEncodeLines(nine),
         "no error",
         nine + Fill(11),
         {"rose.jpg, from in.txt: the trailer is missing: the article is cut off",
          "rose.jpg: bytes 10–20 of 20 are missing"}},
        {"a part's size no disk holds, refused before a byte is written",
         YEncodeSection("rose.jpg", nine, 99999999999999, 1, 1),
         "Cannot write file {dir}/rose.jpg: File too large",
         "-",
         {}},
        // A part of the size of the others cannot tell where the last one ends: the claim is kept,
        // and reported.
        {"a part's size more than its parts hold",
         Replaced(RosePart(1, ""), "size=1500", "size=5000"),
         "no error",
         Data.substr(0, 300) + Fill(4700),
         {"rose.jpg: size is 5000 bytes, more than 5 parts of at most 300 bytes hold; bytes "
          "301–5000 of 5000 are missing (parts 2, 3, 4 and 5 of 5)"}},
        // Every part, or the last, tells where the file ends: a size past it is neither reserved
        // nor filled.
        {"every part of a size no disk holds",
         Replaced(RosePart(1, "") + RosePart(2, "") + RosePart(3, "") + RosePart(4, "") +
                      RosePart(5, ""),
                  "size=1500", "size=900000000000"),
         "no error",
         Data,
         {"rose.jpg: size is 1500 bytes, the header says 900000000000, more than 5 parts of at "
          "most 300 bytes hold"}},
        {"the last part alone, of a size past its end",
         Replaced(RosePart(5, ""), "size=1500", "size=5000000000"),
         "no error",
         Fill(1200) + Data.substr(1200),
         {"rose.jpg: size is 1500 bytes, the header says 5000000000, more than 5 parts of at "
          "most 300 bytes hold; bytes 1–1200 of 1500 are missing (parts 1, 2, 3 and 4 of 5)"}},
        // The last part's line says where the file ends, though its data stops short.
        {"the last part cut off",
         "=ybegin part=5 total=5 line=128 size=1500 name=rose.jpg\r\n=ypart begin=1201 "
         "end=1500\r\n" +
             YEncodeLines(Data.substr(1200, 100)),
         "no error",
         Fill(1200) + Data.substr(1200, 100) + Fill(200),
         {"rose.jpg, part 5, from in.txt: the trailer is missing: the article is cut off; it ends "
          "at byte 1300, the part line says 1500",
          "rose.jpg: bytes 1–1200 and 1301–1500 of 1500 are missing (parts 1, 2, 3 and 4 of 5)"}},
        // Five parts of 300 could hold 1500 bytes, but the last ends at 1400.
        {"a size the last part ends before",
         Replaced(PartsOf("rose.jpg", Data.substr(0, 1400), 300), "size=1400 ", "size=1500 "),
         "no error",
         Data.substr(0, 1400),
         {"rose.jpg: size is 1400 bytes, the header says 1500"}},
        // A part cut off says nothing of the size of the parts: its part line does.
        {"the first part cut off",
         "=ybegin part=1 total=5 line=128 size=1500 name=rose.jpg\r\n=ypart begin=1 end=300\r\n" +
             YEncodeLines(Data.substr(0, 100)),
         "no error",
         Data.substr(0, 100) + Fill(1400),
         {"rose.jpg, part 1, from in.txt: the trailer is missing: the article is cut off; it ends "
          "at byte 100, the part line says 300",
          "rose.jpg: bytes 101–1500 of 1500 are missing (parts 2, 3, 4 and 5 of 5)"}},
        // A fill is reserved before a byte of it is written, and left out when it cannot be.
        {"cut off, with a terabyte declared",
         "=ybegin line=128 size=1099511627776 name=rose.jpg\r\n" + YEncodeLines(nine),
         "no error",
         nine,
         {"rose.jpg, from in.txt: the trailer is missing: the article is cut off",
          "rose.jpg: bytes 10–1099511627776 of 1099511627776 are missing; the declared size of "
          "1099511627776 bytes could not be reserved on the disk; the file holds the 9 bytes "
          "written"}},
        {"a terabyte's header as the input's last line",
         "x\n=ybegin line=128 size=1099511627776 name=rose.jpg",
         "no error",
         "",
         {"rose.jpg, from in.txt: the trailer is missing: the article is cut off",
          "rose.jpg: bytes 1–1099511627776 of 1099511627776 are missing; the declared size of "
          "1099511627776 bytes could not be reserved on the disk; the file holds the 0 bytes "
          "written"}},
        {"cut off, its fill within the disk's room",
         "=ybegin line=128 size=300000 name=rose.jpg\r\n" + YEncodeLines(nine),
         "no error",
         nine + Fill(300000 - 9),
         {"rose.jpg, from in.txt: the trailer is missing: the article is cut off",
          "rose.jpg: bytes 10–300000 of 300000 are missing"}},
        {"total=0 says nothing of the size",
         Replaced(RosePart(1, ""), "total=5", "total=0"),
         "no error",
         Data.substr(0, 300) + Fill(1200),
         {"rose.jpg: bytes 301–1500 of 1500 are missing"}},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        WriteFile(dir / "in.txt", c.Text);
        // A disk that holds no file past 1 MiB, as its reservations find, after they have taken
        // what there was.
        TFileCallsGuard restore;
        FileCalls.Allocate = [](int fd, int mode, off_t offset, off_t length) {
            if (offset + length > (1 << 20) && (mode & FALLOC_FL_PUNCH_HOLE) == 0) {
                if (offset < (1 << 20))
                    ::fallocate(fd, mode, offset, (1 << 20) - offset);
                errno = EFBIG;
                return -1;
            }
            return ::fallocate(fd, mode, offset, length);
        };
        const TSeen seen = RunAll({dir / "in.txt"});
        std::string outcome = seen.Error;
        for (const std::string& line : seen.Lines)
            if (!line.ends_with(": ok"))
                outcome += "\n" + line;
        std::string expected = Replaced(c.Error, "{dir}", dir.Path());
        for (const std::string& line : c.Problems)
            expected += "\n" + line;
        EXPECT_EQ(outcome, expected) << c.What;
        if (c.Left == "-") {
            EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"in.txt"}) << c.What;
        } else {
            EXPECT_TRUE(ReadFile(dir / "rose.jpg") == c.Left) << c.What;
            // No room is kept past the data.
            struct stat info {};
            ASSERT_EQ(stat((dir / "rose.jpg").c_str(), &info), 0);
            EXPECT_LE(info.st_blocks * 512, static_cast<std::int64_t>(c.Left.size()) + 65536)
                << c.What;
        }
    }
}

TEST(SafeOutput, DecodesSectionsWhoseNamesCannotBeFilesUnderAnother) {
    const std::string longName = std::string(300, 'x') + ".jpg";
    std::string accents; // 150 two-byte characters: a cut at byte 251 would split one
    for (int i = 0; i < 150; ++i)
        accents += "\xC3\xA9";
    const struct {
        const char* What;
        std::string Name;
        std::vector<std::string> Existing;
        std::string Used;
        std::vector<std::string> Notes;
        std::string Input = "rose.ntx";
    } cases[] = {
        {"a 304-byte name",
         longName,
         {},
         std::string(251, 'x') + ".jpg",
         {"rose.ntx: the name '" + std::string(64, 'x') + "…' is too long for a file; written as " +
          std::string(251, 'x') + ".jpg"}},
        {"a long name of two-byte characters",
         accents + ".txt",
         {},
         accents.substr(0, 250) + ".txt",
         {"rose.ntx: the name '" + accents.substr(0, 64) +
          "…' is too long for a file; written as " + accents.substr(0, 250) + ".txt"}},
        {"..",
         "..",
         {},
         "rose.bin",
         {"rose.ntx: the name '..' cannot be a file's; written as rose.bin"}},
        {". . .",
         ". . .",
         {},
         "rose.bin",
         {"rose.ntx: the name '. . .' cannot be a file's; written as rose.bin"}},
        {"an empty name, the other taken",
         "",
         {"rose.bin"},
         "rose (2).bin",
         {"rose.ntx: the name '' cannot be a file's; written as rose.bin; rose.bin already exists; "
          "written as rose (2).bin"}},
        {"a long name, taken",
         longName,
         {std::string(251, 'x') + ".jpg"},
         std::string(247, 'x') + " (2).jpg",
         {"rose.ntx: the name '" + std::string(64, 'x') + "…' is too long for a file; written as " +
          std::string(251, 'x') + ".jpg; " + std::string(251, 'x') + ".jpg already exists; " +
          "written as " + std::string(247, 'x') + " (2).jpg"}},
        {"a name whose stand-in is the input itself",
         "..",
         {},
         "rose (2).bin",
         {"rose.bin: the name '..' cannot be a file's; written as rose.bin; rose.bin already "
          "exists; written as rose (2).bin"},
         "rose.bin"},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        for (const std::string& name : c.Existing)
            WriteFile(dir / name, "theirs");
        // The section after it is decoded too.
        const TSeen seen = RunText(
            dir, YEncodeSection(c.Name, "abc", 3) + YEncodeSection("next", "d", 1), c.Input);
        EXPECT_EQ(seen.Error, "no error") << c.What;
        std::vector<std::string> lines = c.Notes;
        lines.push_back(c.Used + ": ok");
        lines.push_back("next: ok");
        EXPECT_EQ(seen.Lines, lines) << c.What;
        EXPECT_FALSE(seen.Damaged) << c.What;
        EXPECT_EQ(ReadFile(dir / c.Used), "abc") << c.What;
        for (const std::string& name : c.Existing)
            EXPECT_EQ(ReadFile(dir / name), "theirs") << c.What;
        EXPECT_EQ(ReadFile(dir / "next"), "d") << c.What;
    }
}

// A part whose name cannot be a file's joins the file of the part before it that took the name
// standing in for it: the note comes between the two parts' checks.
TEST(SafeOutput, NotesANameThatCannotBeAFilesWhenItsPartJoinsTheFileBefore) {
    TTempDir dir;
    const std::string data = "abcdef";
    std::string text;
    for (int k = 1; k <= 2; ++k) {
        TPostStyle style;
        style.Part = k;
        style.Begin = k == 1 ? 1 : 4;
        style.Total = 2;
        text += YEncodePost(k == 1 ? "rose.bin" : "..", data.substr(k == 1 ? 0 : 3, 3), 6, style);
    }
    const TSeen seen = RunText(dir, text, "rose.ntx");
    EXPECT_EQ(seen.Error, "no error");
    EXPECT_EQ(seen.Lines,
              (std::vector<std::string>{"rose.bin, part 1: ok",
                                        "rose.ntx: the name '..' cannot be a file's; written as "
                                        "rose.bin",
                                        "rose.bin, part 2: ok"}));
    EXPECT_EQ(ReadFile(dir / "rose.bin"), data);
}

TEST(SafeOutput, NeverFillsOverWhatAnEarlierRunLeft) {
    const struct {
        const char* What;
        std::string Before; // rose.jpg, with a record of part 1 only
        std::string After;
    } cases[] = {
        // Its record lost track of parts 3 to 5, which an earlier run wrote all the same.
        {"bytes the record does not name", Data, Data},
        // Killed before it could fill: only the end past the file's length is filled now.
        {"a file shorter than its size", Data.substr(0, 300),
         Data.substr(0, 300) + std::string(300, '\0') + Data.substr(600, 300) + Fill(600)},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        SKIP_WITHOUT_USER_ATTRIBUTES(dir);
        WriteFile(dir / "rose.jpg", c.Before);
        TFileRecord record;
        record.Size = 1500;
        record.Total = 5;
        record.Pieces = {{0, 300, CrcOf(Data.substr(0, 300))}};
        record.Parts = {1};
        PutRecord(dir / "rose.jpg", record);
        const int part = c.Before.size() == Data.size() ? 2 : 3;
        EXPECT_EQ(RunText(dir, RosePart(part, "")).Error, "no error") << c.What;
        EXPECT_TRUE(ReadFile(dir / "rose.jpg") == c.After) << c.What;
    }
}

TEST(SafeOutput, DescribesNotesAfterProblems) {
    const TFinding taken{.Kind = TFact::NameTaken, .Name = "a (2).bin", .Other = "a.bin"};
    const TFinding one{.Kind = TFact::SoundCopyKept}, two{.Kind = TFact::DotStuffingUndone};
    const TFinding cut{.Kind = TFact::TrailerMissing};
    const std::string oneText = "not written: the file holds a sound copy of these bytes";
    const std::string twoText = "NNTP dot-stuffing was undone (raw capture)";
    const std::string cutText = "the trailer is missing: the article is cut off";
    EXPECT_EQ(DescribeCheck({"in.txt", 0, false, {}, {taken}, true}),
              "in.txt: a.bin already exists; written as a (2).bin");
    // A section that checked out says so before its notes.
    EXPECT_EQ(DescribeCheck({"a.bin", 0, false, {}, {one}}), "a.bin: ok; " + oneText);
    EXPECT_EQ(DescribeCheck({"a.bin", 2, false, {cut}, {one, two}}),
              "a.bin, part 2: " + cutText + "; " + oneText + "; " + twoText);
    EXPECT_EQ(DescribeCheck({"a.bin", 0, true, {}, {}}), "a.bin: ok");
    // A section with problems names its input, shown as messages show input; one that checked
    // out does not.
    EXPECT_EQ(DescribeCheck({"a.bin", 2, false, {cut}, {one}, false, "a.ntx"}),
              "a.bin, part 2, from a.ntx: " + cutText + "; " + oneText);
    EXPECT_EQ(DescribeCheck({"a.bin", 0, false, {}, {one}, false, "a.ntx"}),
              "a.bin: ok; " + oneText);
    EXPECT_EQ(DescribeCheck({"a.bin", 0, false, {cut}, {}, false, "caf\xe9.ntx"}),
              "a.bin, from caf\xc3\xa9.ntx: " + cutText);
    EXPECT_EQ(DescribeCheck({"a.bin", 0, false, {cut}, {}, false, std::string(70, 'n')}),
              "a.bin, from " + std::string(64, 'n') + "\xe2\x80\xa6: " + cutText);
    // The file's own name is shown as the desktop shows it too.
    EXPECT_EQ(DescribeCheck({"joyst\xe9"
                             "ck.jpg",
                             0,
                             false,
                             {cut},
                             {},
                             false,
                             "in.ntx"}),
              "joyst\xc3\xa9"
              "ck.jpg, from in.ntx: " +
                  cutText);
}

TEST(SafeOutput, KeepsTheSizeAFileWasCreatedWithInItsRecord) {
    TTempDir dir;
    SKIP_WITHOUT_USER_ATTRIBUTES(dir);
    // The run's second section declares another size; the file is still the one of 1500 bytes.
    RunText(dir, RosePart(1, "") + Replaced(RosePart(2, ""), "size=1500", "size=1600"), "1.txt");
    ASSERT_TRUE(RecordOn(dir / "rose.jpg"));
    EXPECT_EQ(RecordOn(dir / "rose.jpg")->Size, 1500);
    RunText(dir, RosePart(3, ""), "2.txt");
    EXPECT_TRUE(ReadFile(dir / "rose.jpg") == Data.substr(0, 900) + Fill(600));
    EXPECT_FALSE(FileExists(dir / "rose (2).jpg"));
    EXPECT_EQ(RecordOn(dir / "rose.jpg")->Length, std::nullopt);
    // A single section whose data is shorter: the record keeps the size declared and the length
    // its data gave the file.
    RunText(dir,
            Replaced(YEncodeSection("nine.bin", "ninebytes", 9), "size=9 name", "size=20 name"),
            "3.txt");
    ASSERT_TRUE(RecordOn(dir / "nine.bin"));
    EXPECT_EQ(RecordOn(dir / "nine.bin")->Size, 20);
    EXPECT_EQ(RecordOn(dir / "nine.bin")->Length, 9);
    EXPECT_EQ(RecordOn(dir / "nine.bin")->Pieces,
              (std::vector<TPiece>{{0, 9, CrcOf("ninebytes")}}));
}

namespace {

// A record of a file of 1500 bytes without flags: pieces as {gap from the last one's offset, size}
// with CRC 0, then part runs as {gap from the last one's end, length}.
std::string StoredRecord(const std::vector<std::pair<std::uint64_t, std::uint64_t>>& pieces,
                         const std::vector<std::pair<std::uint64_t, std::uint64_t>>& runs = {}) {
    std::string bytes("\x01\x00", 2);
    bytes += StoredNumber(1500) + StoredNumber(pieces.size());
    for (const auto& [gap, size] : pieces)
        bytes += StoredNumber(gap) + StoredNumber(size) + std::string(4, '\0');
    bytes += StoredNumber(runs.size());
    for (const auto& [gap, length] : runs)
        bytes += StoredNumber(gap) + StoredNumber(length);
    return bytes;
}

} // namespace

// Anyone can set the attribute: a record whose pieces or part numbers would run past the largest
// 64-bit number is not one of ours, wherever in it that happens, and the file that carries it is
// left alone as any other.
TEST(SafeOutput, RefusesARecordThatRunsPastTheLargestNumber) {
    constexpr std::uint64_t Largest = std::numeric_limits<std::int64_t>::max();
    constexpr std::uint64_t Half = std::uint64_t{1} << 62;
    const struct {
        const char* What;
        std::string Bytes;
    } hostile[] = {
        {"the first piece's end", StoredRecord({{2, Largest - 1}})},
        {"a later piece's end, its own gap and size within the largest",
         StoredRecord({{Half, 1}, {Half - 1, 1}})},
        {"a later piece's end, far past", StoredRecord({{Half, 1}, {1, Largest}})},
        {"a later piece's offset", StoredRecord({{Half, 1}, {Half, 1}})},
        {"a part run's end", StoredRecord({}, {{Largest - 1, 1}})},
        {"a later part run's end, its own gap and length within the largest",
         StoredRecord({}, {{0, 1}, {Largest - 3, 2}})},
        {"a later part run's first number", StoredRecord({}, {{0, 1}, {Largest - 1, 1}})},
    };
    // The same records just within the largest are read.
    ASSERT_TRUE(DecodeRecord(StoredRecord({{Half, 1}, {Half - 2, 1}}, {{0, 1}, {Largest - 4, 2}})));
    TTempDir dir;
    SKIP_WITHOUT_USER_ATTRIBUTES(dir);
    const std::string theirs = RandomBytes(1500, 79);
    for (const auto& c : hostile) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(DecodeRecord(c.Bytes), std::nullopt);
        unlink((dir / "rose (2).jpg").c_str());
        WriteFile(dir / "rose.jpg", theirs);
        ASSERT_EQ(setxattr((dir / "rose.jpg").c_str(), RecordAttribute, c.Bytes.data(),
                           c.Bytes.size(), 0),
                  0);
        const TSeen seen = RunText(dir, RosePart(1));
        EXPECT_EQ(seen.Lines,
                  (std::vector<std::string>{
                      "in.txt: rose.jpg already exists; written as rose (2).jpg",
                      "rose (2).jpg, part 1: ok",
                      "rose (2).jpg: bytes 301–1500 of 1500 are missing (parts 2, 3, 4 and 5 of "
                      "5)"}));
        EXPECT_TRUE(ReadFile(dir / "rose.jpg") == theirs);
    }
}

TEST(SafeOutput, ShortensANameBeforeItsExtensionOnACharacterBoundary) {
    const struct {
        std::string Name, Suffix, Fitted;
    } cases[] = {
        {"rose.jpg", " (2)", "rose (2).jpg"},
        {"rose", " (2)", "rose (2)"},
        {".profile", " (2)", ".profile (2)"},
        {"archive.tar.gz", " (3)", "archive.tar (3).gz"},
        {"a.b c", " (2)", "a.b c (2)"},
        {"notes.averylongextension", " (2)", "notes.averylongextension (2)"},
        {"n.abcdefghijklmno", " (2)", "n (2).abcdefghijklmno"},
        {"n.abcdefghijklmnop", " (2)", "n.abcdefghijklmnop (2)"},
        {std::string(300, 'x') + ".jpg", "", std::string(251, 'x') + ".jpg"},
        {std::string(253, 'x') + ".jpg", " (2)", std::string(247, 'x') + " (2).jpg"},
        // Bytes that are not UTF-8 are cut anywhere.
        {std::string(300, '\x80'), "", std::string(255, '\x80')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitFileName(c.Name, c.Suffix, 255), c.Fitted) << c.Name;
    // An extension that would leave no room goes with the rest.
    EXPECT_EQ(FitFileName("abc.jpg", " (2)", 9), "a (2).jpg");
    EXPECT_EQ(FitFileName("abc.jpg", " (2)", 8), "abc. (2)");
    // "é" is two bytes, and the cut at 253 would split it: it goes whole.
    EXPECT_EQ(FitFileName(std::string(252, 'x') + "\xC3\xA9yy.x", "", 255),
              std::string(252, 'x') + ".x");
    // Three- and four-byte characters too.
    EXPECT_EQ(FitFileName(std::string(251, 'x') + "\xE2\x82\xAC.x", "", 255),
              std::string(251, 'x') + ".x");
    EXPECT_EQ(FitFileName(std::string(250, 'x') + "\xF0\x9F\x8C\xB9.x", "", 255),
              std::string(250, 'x') + ".x");
}
