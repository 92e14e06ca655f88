#include "decoding/files/OutputFile.h"
#include "decoding/Errors.h"
#include "decoding/files/OutputWriter.h"
#include "decoding/kernels/Crc32.h"

#include "TestSupport.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

std::string CreateErrorOf(const std::string& name, TFileId input = {}) {
    try {
        OpenOutputFile(name, 10, input);
    } catch (const EFCreateError& error) {
        return error.what();
    }
    return "no error";
}

TFileId IdentityOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0);
    return {info.st_dev, info.st_ino, true};
}

} // namespace

// The reference that every run is compared with fills a new file at once.
TEST(OpenPreFilledOutputFile, CreatesAFilePreFilledWithFF) {
    const struct {
        std::int64_t size;
        std::size_t length;
    } cases[] = {{0, 0},       {1, 1},       {511, 511}, {512, 512},
                 {1000, 1000}, {1536, 1536}, {-1, 0},    {-600, 0}};
    TTempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir / ("out" + std::to_string(c.size));
        TOutputFile file = OpenPreFilledOutputFile(path, c.size);
        file.Close();
        EXPECT_EQ(ReadFile(path), Fill(c.length)) << c.size;
    }
}

TEST(OpenOutputFile, OpensAnExistingFileWithoutTruncatingIt) {
    TTempDir dir;
    WriteFile(dir / "out.bin", "0123456789");
    TOutputFile file = OpenOutputFile(dir / "out.bin", 4, {});
    WriteBytes(file, "ab"); // at position 0
    file.Seek(8);
    WriteBytes(file, "XYZ"); // past the end: the file grows
    file.Close();
    EXPECT_EQ(ReadFile(dir / "out.bin"), "ab234567XYZ");
}

TEST(OpenOutputFile, DropsTrailingSpacesAndDotsFromTheNameOnDisk) {
    TTempDir dir;
    const struct {
        std::string name;
        std::string onDisk;
    } cases[] = {
        {"joystick.jpg ", "joystick.jpg"},
        {"a.bin . .", "a.bin"},
        {" lead", " lead"},
        {"mid dle.x", "mid dle.x"},
        {std::string("nul\0byte", 8), "nul-byte"},
    };
    for (const auto& c : cases) {
        OpenOutputFile(dir / c.name, 3, {}).Close();
        EXPECT_TRUE(FileExists(dir / c.onDisk)) << c.name;
    }
}

TEST(OpenOutputFile, RefusesNamesThatAreNotAFileOfTheDirectory) {
    TTempDir dir;
    mkdir((dir / "sub").c_str(), 0755);
    mkfifo((dir / "fifo").c_str(), 0644);
    const struct {
        std::string name;
        std::string message;
    } cases[] = {
        {"sub", dir / "sub: Is a directory"},
        {"sub . ", dir / "sub: Is a directory"},
        {".", dir / ".: the name is empty"},
        {"..", dir / "..: the name is empty"},
        {" . ", dir / " . : the name is empty"},
        {"fifo", dir / "fifo: it is not a regular file"},
        {"missing-dir/x", dir / "missing-dir/x: No such file or directory"},
    };
    for (const auto& c : cases) {
        // In a child with an alarm, so that an open that waits for the FIFO's reader fails.
        const std::string error = RunInChild([&] {
            alarm(5);
            return CreateErrorOf(dir / c.name);
        });
        EXPECT_EQ(error, "Cannot create file " + c.message) << c.name;
    }
}

TEST(OpenOutputFile, NeverFollowsASymbolicLink) {
    TTempDir dir;
    WriteFile(dir / "target", "keep");
    symlink((dir / "target").c_str(), (dir / "link").c_str());
    symlink((dir / "nowhere").c_str(), (dir / "dangling").c_str());
    EXPECT_EQ(CreateErrorOf(dir / "link"),
              "Cannot create file " + (dir / "link") + ": it is a symbolic link");
    EXPECT_EQ(CreateErrorOf(dir / "dangling"),
              "Cannot create file " + (dir / "dangling") + ": it is a symbolic link");
    EXPECT_EQ(ReadFile(dir / "target"), "keep");
    EXPECT_FALSE(FileExists(dir / "nowhere"));
}

TEST(OpenOutputFile, RefusesTheInputFile) {
    TTempDir dir;
    WriteFile(dir / "in.txt", "text");
    EXPECT_EQ(CreateErrorOf(dir / "in.txt", IdentityOf(dir / "in.txt")),
              "Cannot create file " + (dir / "in.txt") + ": it is the input file");
    EXPECT_EQ(ReadFile(dir / "in.txt"), "text");
}

TEST(OpenOutputFile, LeavesAFileLockedByAnotherOpenerAlone) {
    TTempDir dir;
    WriteFile(dir / "busy.bin", "busy");
    // A reader's shared lock keeps the file from being written just as an exclusive one does.
    for (const int lock : {LOCK_EX, LOCK_SH}) {
        const int other = open((dir / "busy.bin").c_str(), O_RDONLY);
        ASSERT_EQ(flock(other, lock), 0);
        EXPECT_EQ(CreateErrorOf(dir / "busy.bin"),
                  "Cannot create file " + (dir / "busy.bin") + ": it is in use by another program")
            << (lock == LOCK_EX ? "exclusive" : "shared");
        close(other);
        EXPECT_EQ(ReadFile(dir / "busy.bin"), "busy");
    }
}

TEST(OpenOutputFile, CreatesFilesWithTheModeTheUmaskLeaves) {
    TTempDir dir;
    // The umask is the process's, so it is changed in a child only.
    const std::string modes = RunInChild([&] {
        std::string result;
        for (const mode_t mask : {0000, 0022, 0077, 0027}) {
            umask(mask);
            const std::string path = dir / ("out" + std::to_string(mask));
            OpenOutputFile(path, 1, {}).Close();
            struct stat info {};
            stat(path.c_str(), &info);
            char mode[8];
            std::snprintf(mode, sizeof mode, "%03o ", static_cast<unsigned>(info.st_mode & 0777));
            result += mode;
        }
        return result;
    });
    EXPECT_EQ(modes, "666 644 600 640 ");
}

TEST(OpenOutputFile, HoldsTheLockUntilClosed) {
    TTempDir dir;
    TOutputFile file = OpenOutputFile(dir / "out.bin", 1, {});
    const int other = open((dir / "out.bin").c_str(), O_RDONLY);
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
    file.Close();
    EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    close(other);
}

namespace {

// The bytes of disk space a file holds.
std::int64_t BytesHeld(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0);
    return static_cast<std::int64_t>(info.st_blocks) * 512;
}

} // namespace

TEST(OpenOutputFile, ReservesANewFilesSizeAtOnceWhenItIsToBeFilledLater) {
    TTempDir dir;
    const int probe = open((dir / "probe").c_str(), O_RDWR | O_CREAT, 0600);
    const bool canReserve = fallocate(probe, FALLOC_FL_KEEP_SIZE, 0, 4096) == 0;
    close(probe);
    if (!canReserve)
        GTEST_SKIP() << "this file system cannot reserve space";
    TOutputFile file = OpenOutputFile(dir / "out.bin", 1 << 20, {});
    // The room is there before a byte is written, and the file still reads as empty.
    EXPECT_GE(BytesHeld(dir / "out.bin"), 1 << 20);
    file.Close();
    EXPECT_EQ(ReadFile(dir / "out.bin"), "");
}

TEST(OpenOutputFile, SaysThereIsNoRoomBeforeWritingAndGivesBackWhatItReserved) {
    TTempDir dir;
    const std::string path = dir / "out.bin";
    TFileCallsGuard restore;
    // The file system finds half the room, then runs out.
    FileCalls.Allocate = [](int fd, int mode, off_t offset, off_t length) {
        ::fallocate(fd, mode, offset, length / 2);
        errno = ENOSPC;
        return -1;
    };
    static bool wrote;
    wrote = false;
    FileCalls.Write = [](int fd, const void* data, std::size_t size) {
        wrote = true;
        return ::write(fd, data, size);
    };
    std::string error = "no error";
    try {
        OpenOutputFile(path, 1 << 20, {});
    } catch (const EWriteError& e) {
        error = e.what();
    }
    EXPECT_EQ(error, "Cannot write file " + path + ": No space left on device");
    EXPECT_FALSE(wrote);
    EXPECT_EQ(BytesHeld(path), 0);
    EXPECT_EQ(ReadFile(path), "");
}

TEST(TOutputFile, ReportsFailedWritesSeeksAndClosesWithThePath) {
    TTempDir dir;
    const std::string path = dir / "out.bin";
    TFileCallsGuard restore;
    auto expectError = [&](auto action, const std::string& reason) {
        TOutputFile file = OpenOutputFile(path, 0, {});
        try {
            action(file);
            ADD_FAILURE() << "no error for " << reason;
        } catch (const EWriteError& error) {
            EXPECT_EQ(std::string(error.what()), "Cannot write file " + path + ": " + reason);
        }
        FileCalls = SystemFileCalls;
    };

    auto diskFull = [](int, const void*, std::size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    FileCalls.Write = diskFull;
    // Writes gather in the buffer: the failure shows when they reach the file.
    expectError(
        [](TOutputFile& f) {
            WriteBytes(f, "x");
            f.Close();
        },
        "No space left on device");
    FileCalls.Write = diskFull;
    expectError([](TOutputFile& f) { f.Fill(0xFF, 10); }, "No space left on device");

    // A write that takes nothing would never end; one that takes nothing for long is a full disk,
    // so that a loop shows as the wrong message rather than a hang.
    static int zeroWrites;
    zeroWrites = 0;
    FileCalls.Write = [](int, const void*, std::size_t) -> ssize_t {
        if (++zeroWrites > 1000) {
            errno = ENOSPC;
            return -1;
        }
        return 0;
    };
    expectError(
        [](TOutputFile& f) {
            WriteBytes(f, "x");
            f.Close();
        },
        "Input/output error");

    // A disk too full for the pre-fill says so before a byte of it is written.
    static bool wrote;
    wrote = false;
    FileCalls.Allocate = [](int, int, off_t, off_t) {
        errno = ENOSPC;
        return -1;
    };
    FileCalls.Write = [](int fd, const void* data, std::size_t size) {
        wrote = true;
        return ::write(fd, data, size);
    };
    expectError([](TOutputFile& f) { f.Fill(0xFF, 1000); }, "No space left on device");
    EXPECT_FALSE(wrote);
    EXPECT_EQ(ReadFile(path), "");

    expectError([](TOutputFile& f) { f.Seek(-1); }, "Invalid argument");

    FileCalls.Close = [](int fd) {
        ::close(fd);
        errno = EIO;
        return -1;
    };
    expectError([](TOutputFile& f) { f.Close(); }, "Input/output error");
}

TEST(TOutputFile, FillsByWritingWhereTheFileSystemCannotReserve) {
    TTempDir dir;
    TFileCallsGuard restore;
    static int error;
    FileCalls.Allocate = [](int, int, off_t, off_t) {
        errno = error;
        return -1;
    };
    for (const int notThere : {EOPNOTSUPP, ENOSYS}) {
        error = notThere;
        const std::string path = dir / ("out" + std::to_string(notThere));
        TOutputFile file = OpenOutputFile(path, 0, {});
        file.Fill(0xFF, 1000);
        WriteBytes(file, "end");
        file.Close();
        EXPECT_EQ(ReadFile(path), Fill(1000) + "end") << std::strerror(notThere);
    }
}

TEST(TOutputFile, CompletesShortAndInterruptedWritesAndAnInterruptedClose) {
    TTempDir dir;
    TFileCallsGuard restore;
    static int calls;
    calls = 0;
    FileCalls.Write = [](int fd, const void* data, std::size_t size) -> ssize_t {
        if (++calls % 2 == 0) {
            errno = EINTR;
            return -1;
        }
        return ::write(fd, data, size > 3 ? 3 : size);
    };
    // A signal during close leaves the descriptor closed and the data written.
    FileCalls.Close = [](int fd) {
        ::close(fd);
        errno = EINTR;
        return -1;
    };
    // The same through a writer's thread, which keeps the ranges that reached the file as well.
    TOutputWriter writer;
    for (TOutputWriter* use : {static_cast<TOutputWriter*>(nullptr), &writer}) {
        const std::string path = dir / (use ? "threaded.bin" : "out.bin");
        TRanges written;
        TOutputFile file = OpenOutputFile(path, 0, {});
        file.TrackWrites(&written);
        if (use)
            file.UseWriter(use);
        WriteBytes(file, "0123456789");
        EXPECT_NO_THROW(file.Close());
        EXPECT_EQ(ReadFile(path), "0123456789");
        EXPECT_TRUE(written.Gaps(10).empty()) << path;
    }
}

namespace {

// Writes that reach the file until Limit bytes have, the one that crosses it cut short there; the
// next fails with Error, and so does every later one on a full disk, while after a passing fault
// the later ones go through. Whichever thread writes, what reaches the file is the same.
struct TFailingDisk {
    static inline std::size_t Limit = 0;
    static inline std::size_t Accepted = 0;
    static inline int Error = 0;
    static inline bool Full = false;
    static inline bool Failed = false;
    TFileCallsGuard Restore;

    TFailingDisk(std::size_t limit, int error, bool full) {
        Limit = limit;
        Accepted = 0;
        Error = error;
        Full = full;
        Failed = false;
        FileCalls.Write = [](int fd, const void* data, std::size_t size) -> ssize_t {
            if (Failed && !Full)
                return ::write(fd, data, size);
            if (Accepted >= Limit) {
                Failed = true;
                errno = Error;
                return -1;
            }
            const ssize_t count = ::write(fd, data, std::min(size, Limit - Accepted));
            if (count > 0)
                Accepted += static_cast<std::size_t>(count);
            return count;
        };
    }
};

std::string WriteErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EWriteError& error) {
        return error.what();
    }
    return "no error";
}

} // namespace

// However far the decoding has gone past the buffer whose write failed, the file keeps what
// reached it before the failure and nothing after, and the run ends with the first error; the
// same whether the file writes itself or a writer's thread writes it. The cases share one writer,
// which serves each file whole after the one before failed.
TEST(TOutputFile, KeepsWhatReachedTheFileBeforeAWriteFailedInTheMiddleOfASection) {
    const std::string data = RandomBytes(6 * TOutputFile::BufferSize, 16);
    const struct {
        std::size_t Limit;
        int Error;
    } cases[] = {
        {0, EIO},
        {100000, ENOSPC},                             // within the first buffer
        {TOutputFile::BufferSize, EIO},               // just as the first buffer is whole
        {TOutputFile::BufferSize + 7, EFBIG},         // a few bytes into the second
        {4 * TOutputFile::BufferSize + 1000, ENOSPC}, // long after the first buffer
    };
    TTempDir dir;
    TOutputWriter writer;
    for (TOutputWriter* use : {static_cast<TOutputWriter*>(nullptr), &writer})
        for (const auto& c : cases) {
            const std::string name = (use ? "threaded" : "out") + std::to_string(c.Limit);
            const std::string path = dir / name;
            TRanges written;
            TFailingDisk disk(c.Limit, c.Error, false);
            std::string error = WriteErrorOf([&] {
                TOutputFile file = OpenOutputFile(path, 0, {});
                file.TrackWrites(&written);
                if (use)
                    file.UseWriter(use);
                WriteBytes(file, data);
                file.Close();
            });
            EXPECT_EQ(error, "Cannot write file " + path + ": " + std::strerror(c.Error)) << name;
            EXPECT_TRUE(ReadFile(path) == data.substr(0, c.Limit)) << name; // too long to print
            const auto size = static_cast<std::int64_t>(data.size());
            const auto limit = static_cast<std::int64_t>(c.Limit);
            EXPECT_EQ(written.Gaps(size),
                      (std::vector<std::pair<std::int64_t, std::int64_t>>{{limit, size}}))
                << name;
        }
}

// Whatever offset a section starts at, its writes after the first start and end on the file's
// WriteSize boundaries, with or without a writer's thread, and the bytes are the same.
TEST(TOutputFile, WritesOnTheFilesBoundariesWhateverTheOffsetItStartsAt) {
    static std::vector<std::pair<off_t, std::size_t>> writes;
    TFileCallsGuard restore;
    FileCalls.Write = [](int fd, const void* data, std::size_t size) -> ssize_t {
        writes.emplace_back(::lseek(fd, 0, SEEK_CUR), size);
        return ::write(fd, data, size);
    };
    const std::string data = RandomBytes(5 * TOutputFile::BufferSize + 123, 21);
    constexpr off_t Start = 1000;
    TTempDir dir;
    TOutputWriter writer;
    for (TOutputWriter* use : {static_cast<TOutputWriter*>(nullptr), &writer}) {
        writes.clear();
        const std::string path = dir / (use ? "threaded" : "own");
        TOutputFile file = OpenOutputFile(path, 0, {});
        file.Seek(Start);
        if (use)
            file.UseWriter(use);
        WriteBytes(file, data);
        file.Close();
        EXPECT_TRUE(ReadFile(path) == std::string(Start, '\0') + data) << path;
        ASSERT_GT(writes.size(), 2u) << path;
        EXPECT_EQ(writes.front().first, Start) << path;
        for (std::size_t k = 0; k + 1 < writes.size(); ++k) {
            const off_t end = writes[k].first + static_cast<off_t>(writes[k].second);
            EXPECT_EQ(end % static_cast<off_t>(TOutputFile::WriteSize), 0) << path << " " << k;
            EXPECT_EQ(writes[k + 1].first, end) << path << " " << k;
        }
    }
}

// A long section whose buffers the writer checks, each handed over while it had nothing else to
// write, keeps only the last few of their CRCs apart, and its own comes out whole.
TEST(TOutputFile, KeepsFewOfALongSectionsPiecesApart) {
    const std::string data = RandomBytes(100 * 1000, 28);
    TTempDir dir;
    TOutputWriter writer;
    TOutputFile file = OpenOutputFile(dir / "out.bin", 0, {});
    file.UseWriter(&writer);
    std::size_t most = 0;
    for (std::size_t at = 0; at < data.size(); at += 1000) {
        WriteBytes(file, data.substr(at, 1000));
        file.HandOver();
        file.Sync();
        most = std::max(most, file.LaterDataCrc()->Apart());
    }
    EXPECT_GT(most, 0u);
    EXPECT_LE(most, 2 * TOutputWriter::Buffers + 1);
    EXPECT_EQ(file.DataCrc(),
              Crc32(0, reinterpret_cast<const unsigned char*>(data.data()), data.size()));
    file.Close();
    EXPECT_TRUE(ReadFile(dir / "out.bin") == data);
}

namespace {

// While it lives, the write numbered Held to the watched file, from 1, waits until Let; Entered
// says that it has begun.
struct THeldWrite : TWatchedFile {
    static inline std::mutex Lock;
    static inline std::condition_variable Changed;
    static inline std::uint64_t Writes = 0, Held = 0;
    static inline bool Entered = false, Let = false;

    explicit THeldWrite(std::string name) : TWatchedFile(std::move(name)) {
        Writes = Held = 0;
        FileCalls.Write = [](int fd, const void* data, std::size_t size) -> ssize_t {
            if (fd == Handle) {
                std::unique_lock hold(Lock);
                if (++Writes == Held) {
                    Entered = true;
                    Changed.notify_all();
                    Changed.wait(hold, [] { return Let; });
                }
            }
            return ::write(fd, data, size);
        };
    }
    // Holds the write numbered write, until Release.
    static void Hold(std::uint64_t write) {
        const std::lock_guard hold(Lock);
        Held = write;
        Entered = Let = false;
    }
    static void AwaitEntered() {
        std::unique_lock hold(Lock);
        Changed.wait(hold, [] { return Entered; });
    }
    static void Release() {
        const std::lock_guard hold(Lock);
        Let = true;
        Changed.notify_all();
    }
};

} // namespace

// A long section whose CRC-32s the writer checks keeps them apart only until it joins those of
// the writes long done; it is right however far behind the writer is on a piece it checks. Here,
// each time the next hand-over will join, the writer is held in a write, the piece after it is
// its to check, and three more are handed over: that piece's CRC is not known yet at the join.
TEST(TOutputFile, JoinsALongSectionsCrcWhileTheWriterLagsOnAPieceItChecks) {
    constexpr std::size_t Buffers = 60, Size = TOutputFile::WriteSize;
    const std::string data = RandomBytes(Buffers * Size, 32);
    TTempDir dir;
    TOutputWriter writer;
    const THeldWrite held("out.bin");
    TOutputFile file = OpenOutputFile(dir / "out.bin", 0, {});
    file.UseWriter(&writer);
    // A section before, so that the writer's count of writes is well past 0 at this one's start.
    WriteBytes(file, std::string(5 * Size, 'x'));
    file.Seek(0);
    // Each one buffer's write.
    std::size_t at = 0;
    const auto hand = [&] {
        WriteBytes(file, std::string_view(data).substr(at, Size));
        file.HandOver();
        at += Size;
    };
    int lags = 0;
    while (at + 5 * Size <= data.size()) {
        // Nothing waits, so the writer checks the next piece.
        file.Sync();
        // More than 2 * Buffers apart is when a hand-over joins: the fifth from here.
        if (file.LaterDataCrc()->Apart() != 2 * TOutputWriter::Buffers - 4) {
            hand();
            continue;
        }
        ++lags;
        THeldWrite::Hold(writer.Handed() + 1);
        hand();
        THeldWrite::AwaitEntered();
        for (int k = 0; k < 4; ++k)
            hand();
        THeldWrite::Release();
    }
    while (at < data.size())
        hand();
    file.Sync();
    EXPECT_GE(lags, 3);
    EXPECT_EQ(file.DataCrc(),
              Crc32(0, reinterpret_cast<const unsigned char*>(data.data()), data.size()));
    file.Close();
    EXPECT_TRUE(ReadFile(dir / "out.bin") == data);
}

// Without a writer, the file checks its data itself: DataSize and DataCrc count each section
// alone, once it is written.
TEST(TOutputFile, ChecksEachSectionsDataWithoutAWriter) {
    const std::string first = RandomBytes(TOutputFile::BufferSize + 7000, 26),
                      second = RandomBytes(900, 27);
    TTempDir dir;
    TOutputFile file = OpenOutputFile(dir / "out.bin", 0, {});
    for (const auto& [offset, data] :
         {std::pair{std::int64_t{0}, &first}, std::pair{std::int64_t{5000000}, &second}}) {
        file.Seek(offset);
        WriteBytes(file, *data);
        file.HandOver();
        EXPECT_EQ(file.DataSize(), static_cast<std::int64_t>(data->size()));
        EXPECT_EQ(file.DataCrc(),
                  Crc32(0, reinterpret_cast<const unsigned char*>(data->data()), data->size()));
    }
    file.Close();
}

// With a writer, a seek hands over what the buffer holds and waits for nothing: the writer moves to
// each section's offset before its first write. DataSize and DataCrc count each section alone.
TEST(TOutputFile, WritesSectionsAtTheirOffsetsThroughTheWriter) {
    const std::string first = RandomBytes(2 * TOutputFile::BufferSize + 5000, 22),
                      second = RandomBytes(70000, 23), third = RandomBytes(3000, 24);
    const struct {
        std::int64_t Offset;
        const std::string& Data;
    } sections[] = {{300000, first}, {0, second}, {1000000, third}};
    TTempDir dir;
    const std::string path = dir / "out.bin";
    TOutputWriter writer;
    {
        TOutputFile file = OpenOutputFile(path, 0, {});
        file.UseWriter(&writer);
        for (const auto& section : sections) {
            file.Seek(section.Offset);
            WriteBytes(file, section.Data);
            file.HandOver();
            file.Sync();
            EXPECT_EQ(file.DataSize(), static_cast<std::int64_t>(section.Data.size()));
            EXPECT_EQ(file.DataCrc(),
                      Crc32(0, reinterpret_cast<const unsigned char*>(section.Data.data()),
                            section.Data.size()));
        }
        // A fill after a seek, which goes out on the caller's own thread, lands there too.
        file.Seek(1005000);
        file.Fill(0xFF, 100);
        file.Close();
    }
    std::string expected(1005000, '\0');
    expected += std::string(100, '\xFF');
    for (const auto& section : sections)
        expected.replace(static_cast<std::size_t>(section.Offset), section.Data.size(),
                         section.Data);
    EXPECT_TRUE(ReadFile(path) == expected);
}

// What is still in the buffer, or with the writer, reaches the file before it is cut, so the cut
// is the file's end.
TEST(TOutputFile, CutsAfterWhatWasWrittenBeforeIt) {
    const std::string data = RandomBytes(TOutputFile::BufferSize + 5000, 25);
    TTempDir dir;
    TOutputWriter writer;
    for (TOutputWriter* use : {static_cast<TOutputWriter*>(nullptr), &writer}) {
        const std::string path = dir / (use ? "threaded" : "own");
        TOutputFile file = OpenOutputFile(path, 0, {});
        if (use)
            file.UseWriter(use);
        WriteBytes(file, data);
        file.Truncate(1000);
        file.Close();
        EXPECT_TRUE(ReadFile(path) == data.substr(0, 1000)) << path;
    }
}

// A seek the system refuses ends the file with its error: at once without a writer, at the next
// wait with one; nothing meant for the new offset is written anywhere.
TEST(TOutputFile, EndsWithTheErrorOfASeekTheSystemRefuses) {
    TTempDir dir;
    TOutputWriter writer;
    for (TOutputWriter* use : {static_cast<TOutputWriter*>(nullptr), &writer}) {
        const std::string name = use ? "threaded" : "own", path = dir / name;
        TWatchedFile watched(name);
        FileCalls.Seek = [](int fd, off_t offset, int whence) -> off_t {
            if (fd == TWatchedFile::Handle && offset == 5000) {
                errno = EINVAL;
                return -1;
            }
            return ::lseek(fd, offset, whence);
        };
        EXPECT_EQ(WriteErrorOf([&] {
                      TOutputFile file = OpenOutputFile(path, 0, {});
                      if (use)
                          file.UseWriter(use);
                      WriteBytes(file, "before");
                      file.Seek(5000);
                      WriteBytes(file, "after");
                      file.Close();
                  }),
                  "Cannot write file " + path + ": Invalid argument");
        EXPECT_EQ(ReadFile(path), "before") << path;
    }
}

namespace {

// The first write fails with EIO, the later ones go through. It fails only once ready() holds and
// the thread that made this one is then asleep, waiting for the writer; Stuck says that it waited
// in vain.
struct TLateFailingDisk {
    static inline std::atomic<bool> Failed = false, Stuck = false;
    static inline std::function<bool()> Ready;
    static inline std::optional<TThreadWatch> Caller;
    TFileCallsGuard Restore;

    explicit TLateFailingDisk(std::function<bool()> ready) {
        Failed = Stuck = false;
        Ready = std::move(ready);
        Caller.emplace();
        FileCalls.Write = [](int fd, const void* data, std::size_t size) -> ssize_t {
            if (Failed.exchange(true))
                return ::write(fd, data, size);
            // Ready first, and then no more, since asking may take a lock the caller waits for.
            if (!PollUntil(Ready) || !PollUntil([] { return Caller->Asleep(); }))
                Stuck = true;
            errno = EIO;
            return -1;
        };
    }
    ~TLateFailingDisk() {
        Caller.reset();
        Ready = nullptr;
    }
};

} // namespace

// The write fails once the caller has handed over every buffer but the one it fills, and sleeps
// in Take for another: those queued behind the failed write are passed over, and the one given
// back wakes the caller, whose hand-over then brings the error.
TEST(TOutputFile, EndsWithTheWritersErrorWhileTheCallerWaitsForABuffer) {
    TTempDir dir;
    const std::string path = dir / "out.bin";
    const std::string data =
        RandomBytes((TOutputWriter::Buffers + 4) * TOutputFile::BufferSize, 19);
    TRanges written;
    TOutputWriter writer;
    const TLateFailingDisk disk(
        [&writer] { return writer.Handed() >= TOutputWriter::Buffers - 1; });
    EXPECT_EQ(WriteErrorOf([&] {
                  TOutputFile file = OpenOutputFile(path, 0, {});
                  file.TrackWrites(&written);
                  file.UseWriter(&writer);
                  WriteBytes(file, data);
                  file.Close();
              }),
              "Cannot write file " + path + ": Input/output error");
    EXPECT_FALSE(TLateFailingDisk::Stuck);
    // Nothing queued behind the failed write reached the file.
    EXPECT_EQ(ReadFile(path), "");
    EXPECT_EQ(written.Gaps(1), (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 1}}));
}

namespace {

// While it lives, this thread stays on the core it is on, and so does a writer's thread made
// meanwhile; once that thread is at idle priority, it runs only while this one waits.
struct TOneCore {
    cpu_set_t Before{};
    bool Pinned = false;

    TOneCore() {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        Pinned = sched_getaffinity(0, sizeof Before, &Before) == 0 &&
                 sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~TOneCore() {
        if (Pinned)
            sched_setaffinity(0, sizeof Before, &Before);
    }
};

// While it lives, a writer's thread puts itself at idle priority at its first write, and the first
// write to the watched file fails with EIO once the thread that made this one is asleep; Stuck says
// that it waited in vain.
struct TIdleWriterFailingOnce : TWatchedFile {
    static inline pid_t Caller = 0;
    static inline std::optional<TThreadWatch> Watch;
    static inline std::atomic<bool> Lowered = false, Failed = false, Stuck = false;

    explicit TIdleWriterFailingOnce(std::string name) : TWatchedFile(std::move(name)) {
        Caller = gettid();
        Watch.emplace();
        Lowered = Failed = Stuck = false;
        FileCalls.Write = [](int fd, const void* data, std::size_t size) -> ssize_t {
            if (gettid() != Caller && !Lowered) {
                const sched_param none{};
                Lowered = sched_setscheduler(0, SCHED_IDLE, &none) == 0;
            }
            if (fd == Handle && !Failed.exchange(true)) {
                // A caller still looking for the write's end before it sleeps would see the
                // buffers behind it passed over before it woke.
                if (!PollUntil([] { return Watch->Asleep(); }))
                    Stuck = true;
                errno = EIO;
                return -1;
            }
            return ::write(fd, data, size);
        };
    }
    ~TIdleWriterFailingOnce() { Watch.reset(); }
};

} // namespace

// The buffers queued behind a write that failed are done with before the writer serves the next
// file: nothing of them reaches it, under the same descriptor number or another, and its error is
// not the next file's. The writer here runs only while the caller waits, so that when the failed
// write wakes the caller, the buffers behind it are still queued.
TEST(TOutputFile, GivesTheNextFileNothingOfTheBuffersQueuedBehindAFailedWrite) {
    TTempDir dir;
    const TOneCore core;
    if (!core.Pinned)
        GTEST_SKIP() << "this thread cannot be kept on one core";
    TOutputWriter writer;
    const TIdleWriterFailingOnce disk("a.bin");
    {
        TOutputFile first = OpenOutputFile(dir / "first", 0, {});
        first.UseWriter(&writer);
        WriteBytes(first, "first");
        first.Close();
    }
    if (!TIdleWriterFailingOnce::Lowered)
        GTEST_SKIP() << "the writer's thread cannot be put at idle priority";
    const std::string a = RandomBytes((TOutputWriter::Buffers - 2) * TOutputFile::WriteSize, 33);
    const std::string b = RandomBytes(3 * TOutputFile::WriteSize + 100, 34);
    // More than once: the first time through, the caller's way out of the error may wait on the
    // system for what it meets first, such as pages of code, and the writer run meanwhile.
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        unlink((dir / "a.bin").c_str());
        unlink((dir / "b.bin").c_str());
        TIdleWriterFailingOnce::Failed = false;
        EXPECT_EQ(WriteErrorOf([&] {
                      TOutputFile file = OpenOutputFile(dir / "a.bin", 0, {});
                      file.UseWriter(&writer);
                      const std::uint64_t failing = writer.Handed() + 1;
                      WriteBytes(file, a);
                      file.HandOver();
                      file.Sync(failing);
                  }),
                  "Cannot write file " + (dir / "a.bin") + ": Input/output error");
        EXPECT_EQ(WriteErrorOf([&] {
                      TOutputFile file = OpenOutputFile(dir / "b.bin", 0, {});
                      file.UseWriter(&writer);
                      WriteBytes(file, b);
                      file.Close();
                  }),
                  "no error");
        EXPECT_EQ(ReadFile(dir / "a.bin"), "");
        EXPECT_TRUE(ReadFile(dir / "b.bin") == b);
    }
    EXPECT_FALSE(TIdleWriterFailingOnce::Stuck);
}

// A read error that the decoding meets while the writer's thread still writes an earlier buffer
// comes after that buffer's error, which is the one the run ends with. The write fails only once
// the read has failed and the run waits for the writer.
TEST(DecodeFile, EndsWithAWriteErrorThatCameBeforeALaterReadError) {
    TTempDir dir;
    const std::string data = RandomBytes(4 * TOutputFile::BufferSize, 20);
    WriteFile(dir / "in.txt",
              YEncodeSection("out.bin", data, static_cast<std::int64_t>(data.size())));
    static std::atomic<bool> readFailed;
    readFailed = false;
    const TLateFailingDisk disk([] { return readFailed.load(); });
    // Every read past the input's first chunk fails.
    FileCalls.Read = [](int fd, void* buffer, std::size_t size) -> ssize_t {
        if (::lseek(fd, 0, SEEK_CUR) > 0) {
            readFailed = true;
            errno = EIO;
            return -1;
        }
        return ::read(fd, buffer, size);
    };
    EXPECT_EQ(DecodeErrorOf(dir / "in.txt"),
              "Cannot write file " + (dir / "out.bin") + ": Input/output error");
    EXPECT_FALSE(TLateFailingDisk::Stuck);
    // No decoded byte reached the file, and the run's end filled it all.
    EXPECT_TRUE(ReadFile(dir / "out.bin") == Fill(data.size()));
}

TEST(DecodeFile, EndsWithTheWriteErrorOfASectionAndKeepsWhatReachedTheFile) {
    TTempDir dir;
    const std::string data = RandomBytes(5 * TOutputFile::BufferSize, 17);
    WriteFile(dir / "in.txt",
              YEncodeSection("out.bin", data, static_cast<std::int64_t>(data.size())));
    const std::size_t limit = 2 * TOutputFile::BufferSize + 300;
    TFailingDisk disk(limit, EIO, false);
    EXPECT_EQ(DecodeErrorOf(dir / "in.txt"),
              "Cannot write file " + (dir / "out.bin") + ": Input/output error");
    // The run's end fills exactly what did not reach the file.
    EXPECT_TRUE(ReadFile(dir / "out.bin") == data.substr(0, limit) + Fill(data.size() - limit));
}

TEST(TOutputFile, SaysTheDiskIsFullDuringAFillAndKeepsWhatItWrote) {
    TTempDir dir;
    const std::string path = dir / "out.bin";
    const std::size_t limit = 2 * TOutputFile::BufferSize + 11;
    TFailingDisk disk(limit, ENOSPC, true);
    TOutputFile file = OpenOutputFile(path, 0, {});
    EXPECT_EQ(WriteErrorOf([&] { file.Fill(0xFF, 5 * TOutputFile::BufferSize); }),
              "Cannot write file " + path + ": No space left on device");
    EXPECT_TRUE(ReadFile(path) == Fill(limit));
}

TEST(DecodeFile, SaysTheDiskIsFullDuringTheFillAtTheEnd) {
    TTempDir dir;
    // Part 1 of a file of 4 MiB: the run fills the rest with 0xFF, and the disk runs out.
    const std::string data = RandomBytes(1 << 20, 18);
    WriteFile(dir / "in.txt", YEncodeSection("out.bin", data, 4 << 20, 1, 1));
    TFailingDisk disk(data.size() + 600000, ENOSPC, true);
    EXPECT_EQ(DecodeErrorOf(dir / "in.txt"),
              "Cannot write file " + (dir / "out.bin") + ": No space left on device");
    EXPECT_TRUE(ReadFile(dir / "out.bin") == data + Fill(600000));
}
