/*
 * Writes small files into a temporary directory, reads them back through TLineReader and compares
 * the lines, offsets and error texts with hand-written expectations. LoadLines drains a reader
 * into owned strings, and ErrorOf runs LoadLines for the message it throws. Chunk sizes down to
 * one byte move the refill points across the text. Two tests swap the global FileCalls.Read for a
 * failing one, with a guard declared first. The last test bypasses files and checks each kernel's
 * FindLineBreak against a plain string search.
 */
#include "decoding/files/LineReader.h"
#include "decoding/Errors.h"
#include "decoding/kernels/Kernels.h"

#include "TestSupport.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

std::vector<std::string> LoadLines(const std::string& path,
                                   std::size_t chunkSize = TLineReader::ChunkSize) {
    TLineReader reader(path, chunkSize);
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.Next(line))
        lines.emplace_back(line);
    // EXPECT, not ASSERT: an ASSERT returns without a value, which a function returning a vector
    // cannot do.
    EXPECT_EQ(reader.Count(), lines.size());
    return lines;
}

// Catches only EFOpenError, which read failures must use as well as open failures; another
// exception escapes and fails the test.
std::string ErrorOf(const std::string& path) {
    try {
        LoadLines(path);
    } catch (const EFOpenError& error) {
        return error.what();
    }
    return "no error";
}

} // namespace

TEST(LineReader, SplitsAtCrLfAndCrLf) {
    const struct {
        // The s suffix on the texts with a NUL keeps their full length; a plain literal would end
        // at the first NUL.
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\n", {"a"}},
        {"a\r", {"a"}},
        {"a\r\n", {"a"}},
        {"\n", {""}},
        {"\r\n\r\n", {"", ""}},
        {"\r\r", {"", ""}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        // A NUL is an ordinary byte: what follows it is still read.
        {"a\0b"s, {"a\0b"s}},
        {"a\0\r\n=ybegin\0"s, {"a\0"s, "=ybegin\0"s}},
        {"\0"s, {"\0"s}},
    };
    TTempDir dir;
    // Small reads put every break, CR LF pairs included, across the end of what was read.
    for (const std::size_t chunkSize :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{4096}})
        for (const auto& c : cases) {
            WriteFile(dir / "in.txt", c.text);
            EXPECT_EQ(LoadLines(dir / "in.txt", chunkSize), c.lines)
                << testing::PrintToString(c.text) << " read " << chunkSize << " at a time";
        }
}

TEST(LineReader, HandsOverLinesLongerThanItsBufferWhole) {
    TTempDir dir;
    // Longer than three whole chunks, so no single read can hold it; its second copy ends at the
    // end of the file, without a break.
    const std::string longLine(3 * TLineReader::ChunkSize + 5, 'x');
    WriteFile(dir / "in.txt", "a\r\n" + longLine + "\r\nend\n" + longLine);
    EXPECT_TRUE(LoadLines(dir / "in.txt") ==
                (std::vector<std::string>{"a", longLine, "end", longLine})); // too long to print
}

// A section is read again from where its data starts: the offset of each line, across refills
// at every chunk size, and a reader that starts there.
TEST(LineReader, TellsWhereEachLineStartsAndReadsOnFromThere) {
    TTempDir dir;
    WriteFile(dir / "in.txt", "ab\r\ncd\n\nef\rgh");
    const std::vector<std::int64_t> starts{0, 4, 7, 8, 11, 13};
    for (const std::size_t chunkSize : {1, 2, 3, 5, 64}) {
        TLineReader reader(dir / "in.txt", chunkSize);
        // Taken before the first Next, so the list has one entry more than there are lines; the
        // last, 13, is the file's size.
        std::vector<std::int64_t> offsets{reader.Offset()};
        std::string_view line;
        while (reader.Next(line))
            offsets.push_back(reader.Offset());
        EXPECT_EQ(offsets, starts) << "read " << chunkSize << " at a time";
        // Offset 7 is the second LF of the pair after "cd", so reading from there gives an empty
        // line first, then "ef" and "gh".
        for (const auto& [offset, rest] :
             {std::pair<std::int64_t, std::vector<std::string>>{7, {"", "ef", "gh"}},
              {0, {"ab", "cd", "", "ef", "gh"}}}) {
            TLineReader again(dir / "in.txt", offset, chunkSize);
            EXPECT_EQ(again.Offset(), offset);
            std::vector<std::string> lines;
            while (again.Next(line))
                lines.emplace_back(line);
            EXPECT_EQ(lines, rest) << "from " << offset;
            EXPECT_EQ(again.Offset(), 13);
        }
    }
}

TEST(LineReader, RefusesWhatIsNotAReadableFile) {
    TTempDir dir;
    EXPECT_EQ(ErrorOf(dir / "missing.txt"),
              "Cannot open file " + (dir / "missing.txt") + ": No such file or directory");
    // Linux lets a directory be opened for reading, so a successful open alone does not show that
    // the path is a file.
    EXPECT_EQ(ErrorOf(dir.Path()), "Cannot open file " + dir.Path() + ": it is a directory");
}

TEST(LineReader, ReportsAReadErrorInsteadOfEndingEarly) {
    TTempDir dir;
    WriteFile(dir / "in.txt", std::string(100000, 'x'));
    TFileCallsGuard restore;
    // If the reader took -1 for the end of the file, ErrorOf would return "no error".
    FileCalls.Read = [](int, void*, std::size_t) -> ssize_t {
        errno = EIO;
        return -1;
    };
    EXPECT_EQ(ErrorOf(dir / "in.txt"),
              "Cannot read file " + (dir / "in.txt") + ": Input/output error");
}

TEST(LineReader, RetriesAReadInterruptedByASignal) {
    TTempDir dir;
    WriteFile(dir / "in.txt", "one\r\ntwo\nthree");
    TFileCallsGuard restore;
    // Every other read is interrupted before it reads anything; the others read one byte.
    static int calls;
    // A static keeps its value when the test is repeated in one process, and the odd calls must be
    // the interrupted ones.
    calls = 0;
    FileCalls.Read = [](int fd, void* data, std::size_t size) -> ssize_t {
        if (++calls % 2 == 1) {
            errno = EINTR;
            return -1;
        }
        return ::read(fd, data, std::min<std::size_t>(size, 1));
    };
    EXPECT_EQ(LoadLines(dir / "in.txt"), (std::vector<std::string>{"one", "two", "three"}));
}

TEST(FindLineBreak, EveryKernelFindsTheFirstBreakAtEveryOffset) {
    TGuardedBytes guarded(1 << 12);
    for (const std::string breaks : {"", "\r", "\n", "\r\n", "\n\r", "=\n"})
        for (std::size_t at = 0; at <= 66; ++at)
            for (std::size_t after = 0; after <= 34; ++after) {
                const std::string line = std::string(at, 'k') + breaks + std::string(after, 'k');
                // Without a break find_first_of gives npos, which min turns into the line's size:
                // a kernel must then return the end pointer. With "=\n" after three k's, the
                // answer is 4, as "=" is no break.
                const std::size_t expected = std::min(line.find_first_of("\r\n"), line.size());
                const char* text = guarded.Place(line);
                for (const TKernelSet& set : KernelSets())
                    ASSERT_EQ(set.FindLineBreak(text, text + line.size()) - text,
                              static_cast<std::ptrdiff_t>(expected))
                        << set.Name << " on " << testing::PrintToString(line);
            }
}
