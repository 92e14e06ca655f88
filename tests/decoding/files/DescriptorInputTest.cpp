// An input read from a descriptor, such as a pipe: where its files go, how it is named, and what
// reading it and keeping a copy of it meet.
#include "decoding/files/DescriptorInput.h"
#include "decoding/DecodeFile.h"
#include "decoding/files/FileCalls.h"

#include "TestSupport.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// A pipe whose reading end is the input, and text written into it by a thread of its own, so that
// more than the pipe holds can go through it.
struct TPipeInput {
    // The reading end belongs to this struct, and its destructor closes it, so a test that passes
    // the number on must not close it itself.
    int Read = -1;
    std::thread Writer;

    // The pipe is made before the thread, so a throw here leaves no writer to join. The text goes
    // in by value because callers pass temporaries.
    explicit TPipeInput(std::string text) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        Read = ends[0];
        // The text moves into the thread, which may still be writing after the constructor has
        // returned. Writing from the constructor itself would block for good on a text larger than
        // the pipe, since nobody reads yet.
        Writer = std::thread([text = std::move(text), fd = ends[1]] {
            // A run that stops reading ends the writing with EPIPE, not the process.
            sigset_t pipeSignal;
            sigemptyset(&pipeSignal);
            sigaddset(&pipeSignal, SIGPIPE);
            // The mask holds for this thread only. With the signal blocked, write returns -1 once
            // no reading end is open, and the loop below ends.
            pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
            for (std::size_t at = 0; at < text.size();) {
                const ssize_t n = write(fd, text.data() + at, text.size() - at);
                if (n <= 0)
                    break;
                // A write may take only part of what it is given, so the next one goes on from
                // there.
                at += static_cast<std::size_t>(n);
            }
            // The reader meets the end of its input only when the writing end is closed; without
            // this it would wait for more after the last byte.
            close(fd);
        });
    }
    ~TPipeInput() {
        // The reader goes first, so that a writer the run left waiting ends.
        close(Read);
        // Joining before the close could hang: a writer blocked on a full pipe wakes only when it
        // is read or its last reading end goes.
        Writer.join();
    }
    // A copy would close the same descriptor a second time.
    TPipeInput(const TPipeInput&) = delete;
    TPipeInput& operator=(const TPipeInput&) = delete;
};

const std::string AData = RandomBytes(700, 1), DData = "dd";

} // namespace

TEST(DescriptorInput, DecodesAPipeIntoTheCurrentFolderOrTheRunsOwn) {
    // More than a pipe holds, and a raw capture's section, which the run reads twice to undo
    // NNTP's dots: the copy serves both.
    TPostStyle rawCapture;
    rawCapture.RawCapture = true;
    std::string big = RandomBytes(300000, 7);
    // yEnc adds 42 to each byte, so the byte 4, which is '.' - 42, is written as a dot. The one at
    // offset 0 opens the first data line, where a raw capture doubles it, so there is stuffing to
    // undo.
    for (std::size_t at = 0; at < big.size(); at += 1000)
        big[at] = static_cast<char>('.' - 42);
    const std::string text = "Path: news!not-for-mail\r\n\r\n" +
                             YEncodePost("big.bin", big, 300000, rawCapture) +
                             YEncodeSection("small.bin", DData, 2);
    const std::vector<std::string> lines = {
        "big.bin: ok; NNTP dot-stuffing was undone (raw capture)", "small.bin: ok"};
    TTempDir here, out, copies;
    // In the current folder: a child's, so that the suite's stays as it is.
    const std::string inHere = RunInChild([&] {
        if (chdir(here.Path().c_str()) != 0 || setenv("TMPDIR", copies.Path().c_str(), 1) != 0)
            return std::string("cannot set up");
        // The pipe is made inside the child because its writer is a thread, and one started in the
        // parent would not run here.
        const TPipeInput pipe(text);
        const TOutcome outcome = RunWith([&](TDecodeRun& run) { run.DecodeDescriptor(pipe.Read); });
        // The child hands back a single string, so the error and the report lines are joined with
        // line breaks and compared as one.
        std::string seen = outcome.Error;
        for (const std::string& line : outcome.Lines)
            seen += "\n" + line;
        return seen;
    });
    EXPECT_EQ(inHere, "no error\n" + lines[0] + "\n" + lines[1]);
    EXPECT_EQ(FilesIn(here.Path()), (std::vector<std::string>{"big.bin", "small.bin"}));
    EXPECT_TRUE(ReadFile(here / "big.bin") == big);
    // The copy went with the run.
    EXPECT_EQ(FilesIn(copies.Path()), std::vector<std::string>{});

    // What was read from a pipe is gone, so the second run needs a new one with the same text.
    const TPipeInput pipe(text);
    const TOutcome outcome = RunWith([&](TDecodeRun& run) {
        run.SetOutputFolder(out.Path());
        run.DecodeDescriptor(pipe.Read);
    });
    EXPECT_EQ(outcome.Error, "no error");
    EXPECT_EQ(outcome.Lines, lines);
    EXPECT_TRUE(ReadFile(out / "big.bin") == big);
    EXPECT_EQ(ReadFile(out / "small.bin"), DData);
}

TEST(DescriptorInput, NamesItsInputAsStandardInputOrByItsNumber) {
    std::string bad = YEncodeSection("bad.bin", "flipped", 7);
    // This replaces the first data byte, just after the =ybegin line. 'f' is 102 and was written
    // as 144; 'A' is 65 and decodes to 65 - 42 = 23, which is 0x17. The section therefore decodes
    // to "\x17lipped" while its trailer keeps the CRC-32 of "flipped".
    bad[bad.find('\n') + 1] = 'A';
    const std::string badCrc =
        ": CRC-32 is " + Crc32Hex("\x17lipped") + ", the trailer says " + Crc32Hex("flipped");
    // The expected texts hold {name} and {file} because the pipe's number is known only once it is
    // open. With descriptor 5 they become "descriptor 5" and "fd5", with descriptor 0 "standard
    // input" and "stdin".
    const struct {
        const char* What;
        std::string Text;
        std::string Error; // with {name}
        std::vector<std::string> Lines;
    } cases[] = {
        {"damage", bad, "no error", {"bad.bin, from {name}" + badCrc}},
        {"a field that is no number",
         "=ybegin size=x name=x.bin\r\n",
         "'x' is not a valid integer value (size= in {name}, line 1)",
         {}},
        {"a name that cannot be a file's",
         YEncodeSection(" ", DData, 2),
         "no error",
         {"{name}: the name ' ' cannot be a file's; written as {file}.bin", "{file}.bin: ok"}},
    };
    for (const auto& c : cases) {
        TTempDir out;
        // The standard input in a child, whose descriptor 0 the pipe can take.
        const std::string seen = RunInChild([&] {
            std::string all;
            // The pass with descriptor 0 comes last because it ends by closing 0. A pipe opened
            // after that could be given 0 as its own number and would then be named as the
            // standard input.
            for (const bool standard : {false, true}) {
                const TPipeInput pipe(c.Text);
                int fd = pipe.Read;
                // If dup2 fails, fd stays the pipe's own number while the names below still expect
                // the standard input, so the case shows up as a mismatch.
                if (standard && dup2(pipe.Read, 0) == 0)
                    fd = 0;
                const std::map<std::string, std::string> names = {
                    {"name", standard ? "standard input" : "descriptor " + std::to_string(fd)},
                    {"file", standard ? "stdin" : "fd" + std::to_string(fd)}};
                const TOutcome outcome = RunWith([&](TDecodeRun& run) {
                    run.SetOutputFolder(out.Path());
                    run.DecodeDescriptor(fd);
                });
                // Descriptor 0 is a second handle on the reading end. Left open, it would keep a
                // blocked writer waiting even after the pipe's destructor closes Read, and the
                // join would hang.
                if (standard)
                    close(0);
                std::vector<std::string> lines;
                for (const std::string& line : c.Lines)
                    lines.push_back(Filled(line, names));
                // Only a mismatch adds to the result, so an empty string means that both passes
                // gave what was expected.
                if (outcome.Error != Filled(c.Error, names) || outcome.Lines != lines)
                    all += outcome.Error + " / " + testing::PrintToString(outcome.Lines) + "\n";
                // Both passes write into the same folder, so it is emptied for the second one to
                // start without the first one's files.
                for (const std::string& name : FilesIn(out.Path()))
                    std::filesystem::remove(out / name);
            }
            return all;
        });
        EXPECT_EQ(seen, "") << c.What;
    }
    EXPECT_EQ(DescriptorName(0), "standard input");
    EXPECT_EQ(DescriptorName(7), "descriptor 7");
}

TEST(DescriptorInput, ReadsAFileWhereItIsFromWhereItsDescriptorStands) {
    TTempDir dir, out, copies;
    // A section the caller has read already, which is not the run's.
    const std::string before = YEncodeSection("before.bin", "b", 1);
    // The last section bears the name of the input itself. With the folder of in.txt as the
    // current one, its output would land on the file being read.
    WriteFile(dir / "in.txt",
              before + YEncodeSection("a.bin", AData, 700) + YEncodeSection("in.txt", DData, 2));
    const int fd = open((dir / "in.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The run has to start at this offset and not at byte 0; otherwise before.bin would turn up in
    // the folder listing below.
    ASSERT_EQ(lseek(fd, static_cast<off_t>(before.size()), SEEK_SET),
              static_cast<off_t>(before.size()));
    // No copy is made of it, and the file stays the input: no output goes over it.
    const std::string seen = RunInChild([&] {
        setenv("TMPDIR", copies.Path().c_str(), 1);
        if (chdir(dir.Path().c_str()) != 0)
            return std::string("cannot set up");
        return RunWith([&](TDecodeRun& run) { run.DecodeDescriptor(fd); }).Error;
    });
    close(fd);
    EXPECT_EQ(seen, "Cannot create file in.txt: it is the input file");
    // The refusal of in.txt comes after a.bin was decoded, and the finished file stays.
    EXPECT_TRUE(ReadFile(dir / "a.bin") == AData);
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"a.bin", "in.txt"}));
    EXPECT_EQ(FilesIn(copies.Path()), std::vector<std::string>{});
    const TDescriptorInput input(open((dir / "in.txt").c_str(), O_RDONLY | O_CLOEXEC), "in");
    // A descriptor just opened stands at byte 0, and Start reports that position.
    EXPECT_EQ(input.Start(), 0);
}

TEST(DescriptorInput, SaysWhatKeepsItFromBeingRead) {
    TTempDir dir;
    const int folder = open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    EXPECT_EQ(RunWith([&](TDecodeRun& run) { run.DecodeDescriptor(folder); }).Error,
              "Cannot read descriptor " + std::to_string(folder) + ": it is a directory");
    // From here the number names no open descriptor, so the same call meets EBADF where it met a
    // directory before.
    close(folder);
    // Closed now.
    EXPECT_EQ(RunWith([&](TDecodeRun& run) { run.DecodeDescriptor(folder); }).Error,
              "Cannot read descriptor " + std::to_string(folder) + ": Bad file descriptor");
}

// What the copying of a pipe meets, made to happen once: the first read of the pipe, the first
// write of the copy.
struct TCopyFaults {
    // The fields are static so that the replaced calls, which capture nothing, can reach them.
    // Unlike the other faults this one is not used up: each open with O_TMPFILE fails while it is
    // set.
    static inline int TmpfileErrno = 0; // what O_TMPFILE fails with, 0 for nothing
    // Pipe limits the read fault to one descriptor, and reads of others go through. The write
    // faults look at no descriptor and strike the first write made through FileCalls.
    static inline int Pipe = -1, ReadErrno = 0, WriteErrno = 0;
    static inline bool WriteNothing = false;
    // Members are built before the constructor's body runs, so the guard is in place before the
    // first call is replaced.
    TFileCallsGuard Restore;

    TCopyFaults() {
        FileCalls.Open = [](const char* path, int flags, mode_t mode) {
            // O_TMPFILE is made of several bits, among them those of O_DIRECTORY, so all of them
            // are compared. A plain test for any bit would also catch the opening of a folder.
            if ((flags & O_TMPFILE) == O_TMPFILE && TmpfileErrno != 0) {
                errno = TmpfileErrno;
                return -1;
            }
            return SystemFileCalls.Open(path, flags, mode);
        };
        FileCalls.Read = [](int fd, void* data, std::size_t size) -> ssize_t {
            if (fd == Pipe && ReadErrno != 0) {
                // The exchange clears the fault as it reports it. With EINTR the first read fails,
                // and a second one reaches the pipe and gets its data.
                errno = std::exchange(ReadErrno, 0);
                return -1;
            }
            return ::read(fd, data, size);
        };
        FileCalls.Write = [](int fd, const void* data, std::size_t size) -> ssize_t {
            // A return of 0 sets no errno, yet the copying must still end with an error; the case
            // for it expects "Input/output error".
            if (std::exchange(WriteNothing, false))
                return 0;
            if (WriteErrno != 0) {
                errno = std::exchange(WriteErrno, 0);
                return -1;
            }
            return ::write(fd, data, size);
        };
    }
};

TEST(DescriptorInput, CopiesAPipeThroughWhatItsCallsGive) {
    const std::string text = YEncodeSection("a.bin", AData, 700);
    // Fields left out of a case are 0, false or "no error". EOPNOTSUPP and EISDIR from O_TMPFILE
    // lead to a named file instead, while EACCES ends the run. EINTR and EAGAIN are tried again;
    // EIO and ENOSPC are reported, a read as "Cannot read" and a write as "Cannot copy".
    const struct {
        const char* What;
        int TmpfileErrno = 0;
        int ReadErrno = 0, WriteErrno = 0;
        bool WriteNothing = false;
        std::string Error = "no error"; // with {n}, the pipe's number, and {copies}
    } cases[] = {
        {"as it goes"},
        // A named file, removed at once, where the file system has no O_TMPFILE, or the kernel.
        {"without O_TMPFILE", EOPNOTSUPP},
        {"without O_TMPFILE in the kernel", EISDIR},
        {"a folder that takes no file", EACCES, 0, 0, false,
         "Cannot copy descriptor {n} into {copies}: Permission denied"},
        {"an interrupted read", 0, EINTR},
        {"a pipe left non-blocking", 0, EAGAIN},
        {"a read that fails", 0, EIO, 0, false, "Cannot read descriptor {n}: Input/output error"},
        {"an interrupted write", 0, 0, EINTR},
        {"a full disk", 0, 0, ENOSPC, false,
         "Cannot copy descriptor {n} into {copies}: No space left on device"},
        {"a write of nothing", 0, 0, 0, true,
         "Cannot copy descriptor {n} into {copies}: Input/output error"},
    };
    for (const auto& c : cases) {
        TTempDir out, copies;
        const std::string seen = RunInChild([&] {
            setenv("TMPDIR", copies.Path().c_str(), 1);
            const TPipeInput pipe(text);
            const TCopyFaults faults;
            TCopyFaults::TmpfileErrno = c.TmpfileErrno;
            // The pipe has to exist before the faults are aimed at it, as its number picks the
            // reads that fail. Each case runs in a child of its own, so no setting carries over to
            // the next.
            TCopyFaults::Pipe = pipe.Read;
            TCopyFaults::ReadErrno = c.ReadErrno;
            TCopyFaults::WriteErrno = c.WriteErrno;
            TCopyFaults::WriteNothing = c.WriteNothing;
            const std::string error = RunWith([&](TDecodeRun& run) {
                                          run.SetOutputFolder(out.Path());
                                          run.DecodeDescriptor(pipe.Read);
                                      }).Error;
            const std::string expected =
                Filled(c.Error, {{"n", std::to_string(pipe.Read)}, {"copies", copies.Path()}});
            // On a mismatch both texts come back, since the parent does not know the pipe's number
            // and could not rebuild the expected one.
            return error == expected ? std::string("as expected") : error + " / " + expected;
        });
        EXPECT_EQ(seen, "as expected") << c.What;
        // This holds for the failing cases too: a copy broken off halfway leaves no file in its
        // folder.
        EXPECT_EQ(FilesIn(copies.Path()), std::vector<std::string>{}) << c.What;
        // A failed copy leaves the output folder empty as well, so no partly decoded file remains.
        if (c.Error == "no error")
            EXPECT_TRUE(ReadFile(out / "a.bin") == AData) << c.What;
        else
            EXPECT_EQ(FilesIn(out.Path()), std::vector<std::string>{}) << c.What;
    }
}

TEST(DescriptorInput, NamesItsInputInAnErrorOfItsSecondReading) {
    // A raw capture's section is read again to undo NNTP's dots; that reading fails.
    TPostStyle rawCapture;
    rawCapture.RawCapture = true;
    // The first byte, 4, is written as 4 + 42 = 46, a dot at the start of the data line, which
    // makes the second reading necessary. The size of 10 counts it and the nine characters after
    // it.
    const std::string text = YEncodePost("a.bin", "\x04. stuffed", 10, rawCapture);
    TTempDir out;
    const std::string seen = RunInChild([&] {
        static int opened, again;
        opened = 0;
        // No descriptor is -1, so reads go through until the second opening sets it.
        again = -1;
        const TFileCallsGuard restore;
        FileCalls.Open = [](const char* path, int flags, mode_t mode) {
            const int handle = SystemFileCalls.Open(path, flags, mode);
            // Only paths under /proc/self/fd/ are counted, as the && stops before the increment
            // for others. The first such opening makes the count 1 and changes nothing; the second
            // makes it 2, and its handle is the one whose reads fail.
            if (std::string_view(path).starts_with("/proc/self/fd/") && ++opened == 2)
                again = handle;
            return handle;
        };
        FileCalls.Read = [](int fd, void* data, std::size_t size) -> ssize_t {
            if (fd == again) {
                errno = EIO;
                return -1;
            }
            return ::read(fd, data, size);
        };
        const TPipeInput pipe(text);
        const std::string error = RunWith([&](TDecodeRun& run) {
                                      run.SetOutputFolder(out.Path());
                                      run.DecodeDescriptor(pipe.Read);
                                  }).Error;
        // The failing read is on the handle opened second, but the message has to give the number
        // of the pipe the caller passed in.
        return error == "Cannot read descriptor " + std::to_string(pipe.Read) +
                            ": Input/output error"
                   ? std::string("as expected")
                   : error;
    });
    EXPECT_EQ(seen, "as expected");
}

TEST(DescriptorInput, SaysWhereItCannotKeepACopy) {
    TTempDir out;
    const std::string seen = RunInChild([&] {
        // The folder is never created, so opening the copy in it fails with ENOENT.
        setenv("TMPDIR", (out / "missing").c_str(), 1);
        const TPipeInput pipe(YEncodeSection("a.bin", AData, 700));
        std::string error = RunWith([&](TDecodeRun& run) {
                                run.SetOutputFolder(out.Path());
                                run.DecodeDescriptor(pipe.Read);
                            }).Error;
        const std::string number = "descriptor " + std::to_string(pipe.Read);
        const std::size_t at = error.find(number);
        // The pipe's number is known only in the child, so it is replaced by N for the parent to
        // compare. An error without that number comes back whole and fails the comparison.
        return at == std::string::npos ? error : error.replace(at, number.size(), "descriptor N");
    });
    EXPECT_EQ(seen,
              "Cannot copy descriptor N into " + (out / "missing") + ": No such file or directory");
    // Without TMPDIR, or with an empty one, the copy goes to /tmp.
    for (const char* tmpdir : {static_cast<const char*>(nullptr), ""}) {
        // A child for each value keeps the change of TMPDIR out of the test's own environment, and
        // the static below starts empty each time.
        const std::string where = RunInChild([&] {
            if (tmpdir)
                setenv("TMPDIR", tmpdir, 1);
            else
                unsetenv("TMPDIR");
            // The first folder a file is opened in is the copy's.
            static std::string opened;
            const TFileCallsGuard restore;
            FileCalls.Open = [](const char* path, int flags, mode_t mode) {
                // Only the first path is kept. An opening with O_TMPFILE names the folder and not
                // a file, so what is recorded is "/tmp" itself.
                if (opened.empty())
                    opened = path;
                return SystemFileCalls.Open(path, flags, mode);
            };
            const TPipeInput pipe("no sections\r\n");
            // The outcome is not looked at: the text holds nothing to decode, and copying it is
            // enough to show the folder.
            RunWith([&](TDecodeRun& run) { run.DecodeDescriptor(pipe.Read); });
            return opened;
        });
        EXPECT_EQ(where, "/tmp") << (tmpdir ? "empty" : "unset");
    }
}

TEST(DescriptorInput, AsksAboutTheCurrentFolderAsDot) {
    TTempDir here, other;
    const std::string seen = RunInChild([&] {
        if (chdir(here.Path().c_str()) != 0)
            return std::string("cannot set up");
        const TPipeInput pipe(YEncodeSection("a.bin", AData, 700));
        std::string asked;
        TDecodeReports reports;
        reports.OtherFolder = [&](const std::string& folder,
                                  const std::string& reason) -> std::optional<std::string> {
            // Once: a run that asked again would not be using the folder given.
            if (!asked.empty())
                return std::nullopt;
            asked = folder + ": " + reason;
            return other.Path();
        };
        // The current folder is refused under its empty name, while the question expected below
        // calls it ".".
        const TRefusingFolders refusing({""}, EACCES);
        // The + takes asked by reference and reads it only after its left side is complete, so it
        // sees what the callback stored during the run.
        return RunWith([&](TDecodeRun& run) { run.DecodeDescriptor(pipe.Read); }, reports).Error +
               " / " + asked;
    });
    EXPECT_EQ(seen, "no error / .: Permission denied");
    EXPECT_TRUE(ReadFile(other / "a.bin") == AData);
    // The refused folder stays empty: the output went to the folder given in answer, and nowhere
    // else.
    EXPECT_EQ(FilesIn(here.Path()), std::vector<std::string>{});
}
