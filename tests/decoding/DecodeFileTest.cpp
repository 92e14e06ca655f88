/*
 * Decodes small yEnc texts in temporary directories and compares the files left on disk, the error
 * text and the order of name reports with the expected ones. A test typically writes an input,
 * runs DecodeFile on it, or lets DecodeErrorOf turn the thrown error into a string, and reads the
 * outputs back from the input's own directory. Disk faults and races are produced by replacing
 * entries of the shared FileCalls table, which has to be restored before other tests use it. The
 * replacements capture nothing, so any state they keep sits in static variables set before
 * decoding starts. Decoding that might hang, or that needs a lowered process limit, runs in a
 * child process.
 */
#include "decoding/DecodeFile.h"
#include "decoding/Errors.h"

#include "TestSupport.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace std::string_literals;

namespace {

// Logs the reports a scan makes, in order.
struct TReportLog {
    std::vector<std::string> Events;
    // Both callbacks hold a pointer to this log, so the log has to stay alive and in place until
    // the decoding that uses them has ended.
    TDecodeReports Reports() {
        TDecodeReports reports;
        reports.ShowName = [this](const std::string& name) { Events.push_back("show " + name); };
        reports.ClearName = [this] { Events.push_back("clear"); };
        return reports;
    }
};

} // namespace

// Neither near miss opens a section: one lacks the "=", and the other has a space before
// "=ybegin", which counts only at the very start of a line.
TEST(DecodeFile, WritesNothingForTextWithoutSections) {
    TTempDir dir;
    WriteFile(dir / "in.txt",
              "From: someone\r\n\r\n ybegin is not here\r\n =ybegin size=3 name=x\r\n");
    DecodeFile(dir / "in.txt");
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"in.txt"});
}

TEST(DecodeFile, WritesEachSingleSectionToItsOwnFile) {
    TTempDir dir;
    const std::string first = RandomBytes(1000, 1), second = RandomBytes(300, 2);
    // Text stands before, between and after the sections, so the scan has to drop what follows a
    // =yend and still find the next header. Any of it decoded as data would make one.bin or
    // two.bin differ.
    WriteFile(dir / "in.txt", "Subject: two files\r\n\r\n" +
                                  YEncodeSection("one.bin", first, 1000) + "-- \r\nbetween\r\n" +
                                  YEncodeSection("two.bin", second, 300) + "after\r\n");
    TReportLog log;
    DecodeFile(dir / "in.txt", log.Reports());
    EXPECT_EQ(ReadFile(dir / "one.bin"), first);
    EXPECT_EQ(ReadFile(dir / "two.bin"), second);
    // The reports come in pairs: a name is cleared before the next one is shown, and the last one
    // is cleared at the end of its section.
    EXPECT_EQ(log.Events,
              (std::vector<std::string>{"show one.bin", "clear", "show two.bin", "clear"}));
}

TEST(DecodeFile, PlacesPartsAtTheirOffsetsInEitherOrder) {
    const std::string data = RandomBytes(1000, 5);
    const std::string part1 = YEncodeSection("movie.bin", data.substr(0, 640), 1000, 1, 1);
    // A part's begin is one-based: the second part starts at offset 640 of the data and so
    // declares 641.
    const std::string part2 = YEncodeSection("movie.bin", data.substr(640), 1000, 2, 641);
    {
        TTempDir dir;
        WriteFile(dir / "a.txt", part1);
        WriteFile(dir / "b.txt", part2);
        DecodeFile(dir / "a.txt");
        // The first part alone already gives the file its full size: 640 decoded bytes, then 1000
        // - 640 = 360 bytes of fill where the second part belongs.
        EXPECT_EQ(ReadFile(dir / "movie.bin"), data.substr(0, 640) + Fill(360));
        DecodeFile(dir / "b.txt");
        EXPECT_EQ(ReadFile(dir / "movie.bin"), data);
    }
    {
        TTempDir dir;
        WriteFile(dir / "a.txt", part1);
        WriteFile(dir / "b.txt", part2);
        DecodeFile(dir / "b.txt");
        // With the parts reversed the fill comes first. The next call has to write into this
        // existing file and keep its last 360 bytes, not create or fill it again.
        EXPECT_EQ(ReadFile(dir / "movie.bin"), Fill(640) + data.substr(640));
        DecodeFile(dir / "a.txt");
        EXPECT_EQ(ReadFile(dir / "movie.bin"), data);
    }
    {
        TTempDir dir;
        // The same reversed order within one input, where the output is taken up twice during a
        // single scan.
        WriteFile(dir / "both.txt", part2 + "\r\n" + part1);
        DecodeFile(dir / "both.txt");
        EXPECT_EQ(ReadFile(dir / "movie.bin"), data);
    }
}

TEST(DecodeFile, ReadsFieldsByTheirExactKeys) {
    // A yEnc character stands for its value minus 42, so "r" (114) decodes to "H" (72). That is
    // why the expected contents are made of H.
    const struct {
        const char* what;
        std::string text;
        std::string file;
        std::string content;
    } cases[] = {
        {"the line after the header is data",
         "=ybegin line=128 size=2 name=a.bin\r\nrr\r\n=yend\r\n", "a.bin", "HH"},
        {"a part= inside the name does not make a part",
         "=ybegin line=128 size=1 name=my part=2.bin\r\nr\r\n=yend\r\n", "my part=2.bin", "H"},
        {"a size= inside the name is not the size",
         "=ybegin size=1 name=x size=9\r\nr\r\n=yend\r\n", "x size=9", "H"},
        {"the first name= starts the name", "=ybegin size=1 name=a name=b\r\nr\r\n=yend\r\n",
         "a name=b", "H"},
        {"keys need the space before them",
         "=ybegin xsize=9 size=1 xname=q name=n\r\nr\r\n=yend\r\n", "n", "H"},
        {"any text after =ybegin still opens a header", "=ybeginx size=1 name=g\r\nr\r\n=yend\r\n",
         "g", "H"},
        {"=yend anywhere ends the section, and that line is not decoded",
         "=ybegin size=3 name=t\r\nr\r\nrr=yendrr\r\nr\r\n", "t", "H"},
        {"separators in the name become dashes",
         "=ybegin size=1 name=sub\\dir/file.bin\r\nr\r\n=yend\r\n", "sub-dir-file.bin", "H"},
        {"a header on the last line gives a pre-filled file", "junk\n=ybegin size=5 name=e", "e",
         Fill(5)},
        {"lines in CR-only text", "=ybegin size=2 name=c\rr\rr\r=yend\r", "c", "HH"},
        {"a stray NUL does not end the text",
         "noise\0noise\r\n=ybegin size=1 name=after\r\nr\r\n=yend\r\n"s, "after", "H"},
        {"a part with begin, its end field unread",
         "=ybegin part=1 size=4 name=p\r\n=ypart begin=3 end=999\r\nrr\r\n=yend\r\n", "p",
         "\xFF\xFFHH"},
    };
    // Case t declares 3 bytes but has one data byte before its =yend, and the file holds just "H":
    // no fill stays behind the data of a single section closed by its trailer. Case e has no data
    // line and keeps its whole fill of 5. In case p, begin=3 puts "HH" at offset 2 after two fill
    // bytes of 0xFF, and end=999 changes nothing although it lies past the size.
    for (const auto& c : cases) {
        TTempDir dir;
        WriteFile(dir / "in.txt", c.text);
        DecodeFile(dir / "in.txt");
        EXPECT_EQ(ReadFile(dir / c.file), c.content) << c.what;
    }
}

TEST(DecodeFile, EndsASectionWithoutTrailerAtTheNextHeader) {
    TTempDir dir;
    // The first section is closed only by the next =ybegin, and the third only by the end of the
    // input. The third also carries two bytes against a declared size of 1, and both are kept, so
    // the size does not cap the data.
    WriteFile(dir / "in.txt", "=ybegin size=2 name=first\r\nrr\r\n" +
                                  YEncodeSection("second", "xyz", 3) +
                                  "=ybegin size=1 name=third\r\nr\r\nr\r\n");
    DecodeFile(dir / "in.txt");
    EXPECT_EQ(ReadFile(dir / "first"), "HH");
    EXPECT_EQ(ReadFile(dir / "second"), "xyz");
    EXPECT_EQ(ReadFile(dir / "third"), "HH"); // data up to the end of the input is kept
}

TEST(DecodeFile, LeavesAnExistingFileUnchangedByAnEmptySection) {
    TTempDir dir;
    WriteFile(dir / "e", "old");
    // Where no such file exists, a header without data leaves a file of 5 fill bytes. Here the
    // name is taken, and filling or cutting the file would destroy "old".
    WriteFile(dir / "in.txt", "=ybegin size=5 name=e\r\n=yend\r\n");
    DecodeFile(dir / "in.txt");
    EXPECT_EQ(ReadFile(dir / "e"), "old");
}

TEST(DecodeFile, UsesTheNameWithoutTrailingSpacesOnDiskButShowsItAsRead) {
    TTempDir dir;
    WriteFile(dir / "in.txt", "=ybegin line=128 size=1 name=joystick.jpg \r\nr\r\n=yend\r\n");
    TReportLog log;
    DecodeFile(dir / "in.txt", log.Reports());
    EXPECT_EQ(ReadFile(dir / "joystick.jpg"), "H");
    // The report keeps the space that the file name on disk loses, so code that matches shown
    // names to files has to allow for the difference.
    EXPECT_EQ(log.Events, (std::vector<std::string>{"show joystick.jpg ", "clear"}));
}

TEST(DecodeFile, WritesRelativeToTheCurrentDirectoryForABarePath) {
    TTempDir dir;
    WriteFile(dir / "in.txt", "=ybegin size=1 name=here.bin\r\nr\r\n=yend\r\n");
    // The working directory belongs to the whole process, so it is changed only around the call
    // and put back before the result is read.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    DecodeFile("in.txt");
    std::filesystem::current_path(previous);
    EXPECT_EQ(ReadFile(dir / "here.bin"), "H");
}

TEST(DecodeFile, RaisesEachErrorWithItsMessageAndWritesNothingOfThatSection) {
    const std::string ok = YEncodeSection("done.bin", "abc", 3);
    // A value runs up to the next space, so "size= 10", and "begin=5" at the end of its line, both
    // read as empty. Once name= has begun, everything after it belongs to the name, so a later
    // size= is not found. Quoted input is cut to 64 characters before the "…": "=ybegin size=10
    // line=" has 21, which leaves room for 43 of the 100000 digits. The list index is zero-based:
    // a part header on the fifth and last line asks for line index 5, whether or not a break
    // follows it.
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"=ybegin line=128 size=12x name=f\r\n",
         "'12x' is not a valid integer value (size= in in.txt, line 5)"},
        {"=ybegin size=99999999999999999999 name=f\r\n",
         "'99999999999999999999' is not a valid integer value (size= in in.txt, line 5)"},
        {"=ybegin size=0x10 name=f\r\n",
         "'0x10' is not a valid integer value (size= in in.txt, line 5)"},
        {"=ybegin line=128 name=f\r\n",
         "'' is not a valid integer value (size= in in.txt, line 5)"},
        {"=ybegin name=f size=10\r\n", "'' is not a valid integer value (size= in in.txt, line 5)"},
        {"=ybegin line=128 name=a size=3 b\r\n",
         "'' is not a valid integer value (size= in in.txt, line 5)"},
        {"=ybegin size= 10 name=f\r\n",
         "'' is not a valid integer value (size= in in.txt, line 5)"},
        {"=ybegin part=1 size=10 name=f\r\n=ypart begin=x end=2\r\n",
         "'x' is not a valid integer value (begin= in in.txt, line 6)"},
        {"=ybegin part=1 size=10 name=f\r\n=ypart begin=5\r\n",
         "'' is not a valid integer value (begin= in in.txt, line 6)"},
        {"=ybegin part=1 size=10 name=f\r\n=ypart begin=0 end=1\r\n",
         "'0' is not a valid begin position"},
        {"=ybegin part=1 size=10 name=f\r\n=ypart begin=-1 end=1\r\n",
         "'-1' is not a valid begin position"},
        {"=ybegin part=1 size=10 name=f\r\n=ypart end=10\r\n",
         "yEnc part line without begin: =ypart end=10"},
        {"=ybegin size=10 line=128\r\nrr\r\n=yend\r\n",
         "yEnc header without name: =ybegin size=10 line=128"},
        {"=ybegin size=10 line=" + std::string(100000, '1') + "\r\n",
         "yEnc header without name: =ybegin size=10 line=" + std::string(43, '1') + "…"},
        {"=ybegin part=1 size=10 name=f\r\n=ypart end=" + std::string(100000, '9') + "\r\n",
         "yEnc part line without begin: =ypart end=" + std::string(53, '9') + "…"},
        {"=ybegin part=1 size=10 name=f\r\n=ypart begin=-" + std::string(70, '0') + "1 end=1\r\n",
         "'-" + std::string(63, '0') + "…' is not a valid begin position"},
        {"=ybegin part=1 size=10 name=f", "List index out of bounds (5)"},
        {"=ybegin part=1 size=10 name=f\r\n", "List index out of bounds (5)"},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        WriteFile(dir / "in.txt", "one\r\n" + ok + c.text);
        EXPECT_EQ(DecodeErrorOf(dir / "in.txt"), c.message) << c.text;
        // The exact listing shows that the failed section did not even create its output, while
        // the section finished before it stays.
        EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"done.bin", "in.txt"})) << c.text;
        EXPECT_EQ(ReadFile(dir / "done.bin"), "abc");
    }
}

TEST(DecodeFile, KeepsTheSectionNameShownWhenItsHeaderIsBad) {
    TTempDir dir;
    WriteFile(dir / "in.txt", YEncodeSection("a", "1", 1) + "=ybegin size=z name=bad\r\n");
    TReportLog log;
    EXPECT_EQ(DecodeErrorOf(dir / "in.txt", log.Reports()),
              "'z' is not a valid integer value (size= in in.txt, line 4)");
    // The name is reported before the size is parsed, so a bad size still shows which section
    // failed. No "clear" follows when the decoding throws.
    EXPECT_EQ(log.Events, (std::vector<std::string>{"show a", "clear", "show bad"}));
}

TEST(DecodeFile, RaisesCannotOpenForAMissingInput) {
    TTempDir dir;
    EXPECT_EQ(DecodeErrorOf(dir / "gone.txt"),
              "Cannot open file " + (dir / "gone.txt") + ": No such file or directory");
}

namespace {

// How many descriptors this process has open.
std::size_t OpenDescriptors() {
    // The iterator holds a descriptor of its own on the directory, and that one is counted too.
    // The result is therefore only good for comparing one call with another.
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// Whether another opener could take the file for itself now.
bool CanLockExclusively(const std::string& path) {
    // A flock lock belongs to one opening of a file, so this second opening conflicts with a lock
    // held elsewhere even in the same process. LOCK_NB makes it fail at once instead of waiting,
    // and the close drops the lock again, so the probe leaves nothing held. A file that cannot be
    // opened gives false.
    const int other = open(path.c_str(), O_RDONLY);
    const bool locked = other >= 0 && flock(other, LOCK_EX | LOCK_NB) == 0;
    if (other >= 0)
        close(other);
    return locked;
}

} // namespace

TEST(DecodeFile, RefusesAFifoAndAnInputAnotherProgramHoldsForWriting) {
    TTempDir dir;
    ASSERT_EQ(mkfifo((dir / "fifo.txt").c_str(), 0644), 0);
    WriteFile(dir / "locked.txt", YEncodeSection("out.bin", "data", 4));
    // The lock lasts as long as this descriptor stays open, so it is closed only after both cases
    // have run.
    const int other = open((dir / "locked.txt").c_str(), O_RDONLY);
    ASSERT_EQ(flock(other, LOCK_EX), 0);
    const struct {
        std::string name, reason;
    } cases[] = {{"fifo.txt", "it is not a regular file"},
                 {"locked.txt", "it is in use by another program"}};
    for (const auto& c : cases) {
        const std::string& name = c.name;
        // In a child with an alarm, so that an open that blocks on the FIFO fails the test.
        const std::string outcome = RunInChild([&] {
            // Opening a FIFO for reading normally waits for a writer, and none ever comes here.
            // The alarm would end the child after 5 seconds, so the parent would not get the
            // expected message.
            alarm(5);
            const std::size_t before = OpenDescriptors();
            const std::string error = DecodeErrorOf(dir / name);
            // The child's checks do not reach the parent's test, so a leaked descriptor is added
            // to the returned text, where it breaks the comparison below.
            return OpenDescriptors() == before ? error : error + ", and a descriptor left open";
        });
        EXPECT_EQ(outcome, "Cannot open file " + (dir / name) + ": " + c.reason);
    }
    close(other);
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"fifo.txt", "locked.txt"}));
}

TEST(DecodeFile, DecodesAnInputAnotherReaderHolds) {
    TTempDir dir;
    WriteFile(dir / "in.txt", YEncodeSection("out.bin", "data", 4));
    const int other = open((dir / "in.txt").c_str(), O_RDONLY);
    // Shared locks can be held together, so this one must not stop the decoding, unlike the
    // exclusive lock in the test above.
    ASSERT_EQ(flock(other, LOCK_SH), 0);
    EXPECT_EQ(DecodeErrorOf(dir / "in.txt"), "no error");
    close(other);
    EXPECT_EQ(ReadFile(dir / "out.bin"), "data");
}

TEST(DecodeFile, ReleasesTheInputWhetherItReturnsOrThrows) {
    // The cases leave the decoding at different points: a normal return, a bad header, a part
    // header with no line after it, an output that is a directory, and a failing read. "{dir}"
    // marks where the path goes, since each case has its own directory.
    const struct {
        std::string text;
        bool readFails;
        std::string message;
    } cases[] = {
        {YEncodeSection("out.bin", "data", 4), false, "no error"},
        {"=ybegin size=x name=out.bin\r\n", false,
         "'x' is not a valid integer value (size= in in.txt, line 1)"},
        {"=ybegin part=1 size=4 name=out.bin\r\n", false, "List index out of bounds (1)"},
        {YEncodeSection("sub", "data", 4), false, "Cannot create file {dir}/sub: Is a directory"},
        {YEncodeSection("out.bin", "data", 4), true,
         "Cannot read file {dir}/in.txt: Input/output error"},
    };
    TFileCallsGuard restore;
    for (const auto& c : cases) {
        TTempDir dir;
        mkdir((dir / "sub").c_str(), 0755);
        WriteFile(dir / "in.txt", c.text);
        // The guard restores the table only after the whole loop, so the real read is put back
        // here, or a failing read from one case would carry over into the next.
        FileCalls.Read = SystemFileCalls.Read;
        if (c.readFails)
            FileCalls.Read = [](int, void*, std::size_t) -> ssize_t {
                errno = EIO;
                return -1;
            };
        const std::size_t before = OpenDescriptors();
        std::string expected = c.message;
        if (const auto at = expected.find("{dir}"); at != std::string::npos)
            expected.replace(at, 5, dir.Path());
        EXPECT_EQ(DecodeErrorOf(dir / "in.txt"), expected);
        // An exception may leave neither an open descriptor nor a lock behind. The count would
        // also reveal an output left open, while the lock probe looks at the input alone.
        EXPECT_EQ(OpenDescriptors(), before) << c.message;
        EXPECT_TRUE(CanLockExclusively(dir / "in.txt")) << c.message;
    }
}

TEST(DecodeFile, StopsAtAnOutputItCannotCreateAndKeepsEarlierSections) {
    TTempDir dir;
    mkdir((dir / "taken").c_str(), 0755);
    // The middle section cannot be created because its name is a directory. The error ends the
    // whole scan, so "a" is complete and "c" is not reached.
    WriteFile(dir / "in.txt", YEncodeSection("a", "1", 1) + YEncodeSection("taken", "2", 1) +
                                  YEncodeSection("c", "3", 1));
    EXPECT_EQ(DecodeErrorOf(dir / "in.txt"),
              "Cannot create file " + (dir / "taken") + ": Is a directory");
    EXPECT_EQ(ReadFile(dir / "a"), "1");
    EXPECT_FALSE(FileExists(dir / "c"));
}

TEST(DecodeFile, NeverWritesOverItsInput) {
    TTempDir dir;
    // The section carries the name of the very file it is read from, so creating its output in the
    // usual way would destroy the text still being decoded.
    const std::string text = YEncodeSection("in.txt", RandomBytes(100, 9), 100);
    WriteFile(dir / "in.txt", text);
    EXPECT_EQ(DecodeErrorOf(dir / "in.txt"),
              "Cannot create file " + (dir / "in.txt") + ": it is the input file");
    EXPECT_EQ(ReadFile(dir / "in.txt"), text);
}

TEST(DecodeFile, NeverWritesThroughASymbolicLink) {
    TTempDir dir, elsewhere;
    WriteFile(elsewhere / "victim", "safe");
    symlink((elsewhere / "victim").c_str(), (dir / "out.bin").c_str());
    WriteFile(dir / "in.txt", YEncodeSection("out.bin", "evil", 4));
    EXPECT_EQ(DecodeErrorOf(dir / "in.txt"),
              "Cannot create file " + (dir / "out.bin") + ": it is a symbolic link");
    // The link's target lies in another directory; following the link would have replaced its
    // contents with the section's data.
    EXPECT_EQ(ReadFile(elsewhere / "victim"), "safe");
}

TEST(DecodeFile, LeavesAnOutputLockedByAnotherProgramUntouched) {
    TTempDir dir;
    WriteFile(dir / "out.bin", "theirs");
    // A read-only descriptor is enough to hold an exclusive flock, so the holder itself leaves the
    // file's contents alone.
    const int other = open((dir / "out.bin").c_str(), O_RDONLY);
    ASSERT_EQ(flock(other, LOCK_EX), 0);
    WriteFile(dir / "in.txt", YEncodeSection("out.bin", "mine", 4));
    EXPECT_EQ(DecodeErrorOf(dir / "in.txt"),
              "Cannot create file " + (dir / "out.bin") + ": it is in use by another program");
    close(other);
    EXPECT_EQ(ReadFile(dir / "out.bin"), "theirs");
}

TEST(DecodeFile, LeavesAFileThatAppearsWhileTheOutputIsCreatedAlone) {
    TTempDir dir;
    // At 5000 bytes the file is far longer than the section's data, so cutting it, filling it or
    // writing into it would all show in the comparison at the end.
    WriteFile(dir / "out.bin", std::string(5000, 'o'));
    WriteFile(dir / "in.txt", YEncodeSection("out.bin", "abc", 10));
    // The file is not there when the output is first looked for, and is there when it is made.
    static std::string output;
    static bool missed;
    output = dir / "out.bin";
    missed = false;
    TFileCallsGuard restore;
    FileCalls.Open = [](const char* path, int flags, mode_t mode) {
        // Only the first open of this path is told the file is absent; std::exchange sets the flag
        // and returns its old value. The path is compared first, so opening the input does not use
        // up the one miss.
        if (path == output && !std::exchange(missed, true)) {
            errno = ENOENT;
            return -1;
        }
        return SystemFileCalls.Open(path, flags, mode);
    };
    EXPECT_EQ(DecodeErrorOf(dir / "in.txt"), "no error");
    // Confirms that the false absence was really met; otherwise the results below would say
    // nothing about the race.
    EXPECT_TRUE(missed);
    // Not one of ours: it stays as it was, and the section takes the next free name.
    EXPECT_EQ(ReadFile(dir / "out.bin"), std::string(5000, 'o'));
    EXPECT_EQ(ReadFile(dir / "out (2).bin"), "abc");
}

TEST(DecodeFile, ReportsAFullDiskForTheSectionItHitsAndKeepsEarlierOnes) {
    TTempDir dir;
    WriteFile(dir / "in.txt",
              YEncodeSection("a", "first", 5) + YEncodeSection("b", RandomBytes(4000, 4), 4000));
    // No file may grow past 1000 bytes: a fits, b's pre-fill does not.
    const std::string message = RunInChild([&] {
        // The limit binds the whole process, so it is set in the child, where it cannot affect
        // later tests. The files the child writes stay on disk for the parent to read.
        LimitFileSize(1000);
        return DecodeErrorOf(dir / "in.txt");
    });
    EXPECT_EQ(message, "Cannot write file " + (dir / "b") + ": File too large");
    EXPECT_EQ(ReadFile(dir / "a"), "first");
}

TEST(DecodeFile, SaysThereIsNoRoomForASectionsSizeBeforeWritingAnyOfIt) {
    const struct {
        const char* What;
        std::int64_t Declared; // b's size=; it carries 4000 bytes
        std::string Error;
        std::string Left; // what b holds afterwards; "-" when it is gone
    } cases[] = {
        // The file created for it is removed again, not left empty.
        {"the size does not fit", 4000, "Cannot write file {dir}/b: No space left on device", "-"},
        // Only the declared size is reserved: data past it is written all the same.
        {"the size fits", 500, "no error", RandomBytes(4000, 4)},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        WriteFile(dir / "in.txt", YEncodeSection("a", "first", 5) +
                                      YEncodeSection("b", RandomBytes(4000, 4), c.Declared));
        // A disk with room for 1000 bytes of any one file, as its reservation finds.
        TWatchedFile b("b");
        FileCalls.Allocate = [](int fd, int mode, off_t offset, off_t length) {
            // The 5 bytes of "a" and a declared 500 for "b" stay within 1000 and go to the real
            // call; a declared 4000 is refused as on a full disk.
            if (offset + length > 1000) {
                errno = ENOSPC;
                return -1;
            }
            return ::fallocate(fd, mode, offset, length);
        };
        static bool wroteB;
        wroteB = false;
        FileCalls.Write = [](int fd, const void* data, std::size_t size) {
            // Only writes to b's descriptor count, because "a" is written first in both cases and
            // would otherwise set the flag.
            if (fd == TWatchedFile::Handle)
                wroteB = true;
            return ::write(fd, data, size);
        };
        std::string expected = c.Error;
        if (const auto at = expected.find("{dir}"); at != std::string::npos)
            expected.replace(at, 5, dir.Path());
        EXPECT_EQ(DecodeErrorOf(dir / "in.txt"), expected) << c.What;
        // When the reservation fails, not one write may have reached "b": the shortage has to be
        // found before any fill or data goes out.
        EXPECT_EQ(wroteB, c.Error == "no error") << c.What;
        if (c.Left == "-")
            EXPECT_FALSE(FileExists(dir / "b")) << c.What;
        else
            EXPECT_TRUE(ReadFile(dir / "b") == c.Left) << c.What;
        EXPECT_EQ(ReadFile(dir / "a"), "first") << c.What;
    }
}

TEST(DecodeFile, KeepsTheLinesDecodedBeforeAReadErrorAndReportsIt) {
    TTempDir dir;
    // "x" needs no escape, so each 128-character line carries 128 bytes.
    const std::string text = YEncodeSection("out.bin", std::string(2000, 'x'), 2000);
    WriteFile(dir / "in.txt", text);
    // The first read ends after the header and five data lines; every later one fails.
    static std::size_t firstRead;
    // Counts the header with its line feed, then five lines of 128 characters plus CR LF, 5 * 130
    // = 650 bytes. The cut falls exactly on a line break, so no half line is involved.
    firstRead = text.find('\n') + 1 + 5 * 130;
    TFileCallsGuard restore;
    FileCalls.Read = [](int fd, void* data, std::size_t size) -> ssize_t {
        if (firstRead == 0) {
            errno = EIO;
            return -1;
        }
        // std::exchange hands out the length once and leaves 0, which makes the next call fail.
        // The reader has to ask for at least this many bytes at once, or the remainder would be
        // lost and fewer than five lines would arrive.
        return ::read(fd, data, std::min(size, std::exchange(firstRead, 0)));
    };
    EXPECT_EQ(DecodeErrorOf(dir / "in.txt"),
              "Cannot read file " + (dir / "in.txt") + ": Input/output error");
    // The five lines give 640 bytes, and the other 1360 keep their fill because the section did
    // not reach its end.
    EXPECT_EQ(ReadFile(dir / "out.bin"), std::string(5 * 128, 'x') + Fill(2000 - 5 * 128));
}

TEST(DecodeFile, RoundTripsRandomFilesSplitAcrossShuffledInputs) {
    TTempDir dir;
    // The fixed seed makes the sizes and data repeat from run to run, though std::shuffle may
    // order the sections differently under another standard library.
    std::mt19937 random(2024);
    std::vector<std::string> sections;
    std::vector<std::pair<std::string, std::string>> originals;
    for (int f = 0; f < 3; ++f) {
        const std::string name = "file" + std::to_string(f) + ".bin";
        const std::size_t size = 20000 + random() % 50000;
        const std::string data = RandomBytes(size, static_cast<std::uint32_t>(random()));
        originals.emplace_back(name, data);
        const std::size_t partSize = 7000 + random() % 5000;
        int part = 1;
        // The parts cover the data without gaps, and substr shortens the last one. With a size of
        // 20000 and parts of 7000, the begins are 1, 7001 and 14001, and the third part holds 6000
        // bytes.
        for (std::size_t at = 0; at < size; at += partSize, ++part)
            sections.push_back(YEncodeSection(name, data.substr(at, partSize),
                                              static_cast<std::int64_t>(size), part,
                                              static_cast<std::int64_t>(at) + 1));
    }
    std::shuffle(sections.begin(), sections.end(), random);
    std::vector<std::string> inputs(4);
    // Dealing the shuffled sections out in turn mixes parts of different files in one input and
    // spreads the parts of one file over several. Three files of at least two parts give six
    // sections or more, so none of the four inputs is empty.
    for (std::size_t i = 0; i < sections.size(); ++i)
        inputs[i % inputs.size()] += "Path: news!not-for-mail\r\n\r\n" + sections[i] + "\r\n";
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::string path = dir / ("in" + std::to_string(i) + ".ntx");
        WriteFile(path, inputs[i]);
        DecodeFile(path);
    }
    // The outputs are compared only after the last input, since until then a file may still hold
    // fill where a part has yet to arrive.
    for (const auto& [name, data] : originals)
        EXPECT_EQ(ReadFile(dir / name), data) << name;
}
