// Hostile input and failing systems: each case ends in its documented error or result, with nothing
// written that should not be.
#include "decoding/DecodeFile.h"
#include "decoding/Errors.h"

#include "TestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace std::string_literals;

// Every case decodes one in.txt in a folder of its own and compares the outcome and the folder's
// listing. yEnc data is decoded by taking 42 from each byte, so the body line "r" (114) becomes
// 72, which is "H", and two such lines give "HH". The expected names show the mapping too: each
// "/" or "\" becomes "-", so "../../x" is written as "..-..-x", and the Latin-1 byte E9 becomes
// the UTF-8 pair C3 A9.
TEST(AdversarialHeaders, GiveWhatTheRulesSay) {
    // "{dir}" in a message stands for the input's folder.
    const struct {
        const char* what;
        std::string text;
        // An empty name also selects the failing branch below, where content is read as an error
        // message instead of file bytes.
        std::string file;    // the output it gives, or empty for none
        std::string content; // its bytes, or the error message when there is no file
    } cases[] = {
        {"duplicated keys: the first of each counts",
         "=ybegin size=1 size=2 name=a name=b\r\nr\r\n=yend\r\n", "a name=b", "H"},
        {"keys glued to other text do not count",
         "=ybegin xsize=5 size=1 xname=q name=n\r\nr\r\n=yend\r\n", "n", "H"},
        {"text glued to the header mark", "=ybeginx size=1 name=g\r\nr\r\n=yend\r\n", "g", "H"},
        {"only a glued name key", "=ybegin size=1 xname=a\r\nr\r\n=yend\r\n", "",
         "yEnc header without name: =ybegin size=1 xname=a"},
        {"control bytes in the name", "=ybegin size=1 name=a\x01\x7f\x1b[31m\r\nr\r\n=yend\r\n",
         "a\x01\x7f\x1b[31m", "H"},
        {"Latin-1 bytes in the name", "=ybegin size=1 name=\xe9t\xe9.bin\r\nr\r\n=yend\r\n",
         "\xc3\xa9t\xc3\xa9.bin", "H"},
        {"UTF-8 in the name", "=ybegin size=1 name=\xc3\xa9t\xc3\xa9.bin\r\nr\r\n=yend\r\n",
         "\xc3\xa9t\xc3\xa9.bin", "H"},
        {"../ in the name", "=ybegin size=1 name=../../x\r\nr\r\n=yend\r\n", "..-..-x", "H"},
        {"backslashes in the name", "=ybegin size=1 name=..\\..\\x\r\nr\r\n=yend\r\n", "..-..-x",
         "H"},
        {"a size beyond 64 bits", "=ybegin size=9223372036854775808 name=x\r\n", "",
         "'9223372036854775808' is not a valid integer value (size= in in.txt, line 1)"},
        {"a hexadecimal size", "=ybegin size=0x10 name=x\r\n", "",
         "'0x10' is not a valid integer value (size= in in.txt, line 1)"},
        {"a Pascal hexadecimal size", "=ybegin size=$10 name=x\r\n", "",
         "'$10' is not a valid integer value (size= in in.txt, line 1)"},
        {"a hexadecimal begin", "=ybegin part=1 size=9 name=x\r\n=ypart begin=0x1 end=9\r\n", "",
         "'0x1' is not a valid integer value (begin= in in.txt, line 2)"},
        {"spaces around = in the name key", "=ybegin size=1 name = x\r\n", "",
         "yEnc header without name: =ybegin size=1 name = x"},
        {"spaces around = in the size key", "=ybegin size = 1 name=x\r\n", "",
         "'' is not a valid integer value (size= in in.txt, line 1)"},
        {"a space after size=", "=ybegin size= 1 name=x\r\n", "",
         "'' is not a valid integer value (size= in in.txt, line 1)"},
        {"a space after name= belongs to the name", "=ybegin size=1 name= x\r\nr\r\n=yend\r\n",
         " x", "H"},
        {"a CR-only file", "=ybegin size=2 name=c\rr\rr\r=yend\r", "c", "HH"},
        {"an LF-only file", "=ybegin size=2 name=l\nr\nr\n=yend\n", "l", "HH"},
        {"an LF CR file has empty lines between", "=ybegin size=2 name=m\n\rr\n\rr\n\r=yend\n\r",
         "m", "HH"},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        WriteFile(dir / "in.txt", c.text);
        // Gives the text of the error, or "no error" when the run went through, so one string
        // serves both branches.
        const std::string error = DecodeErrorOf(dir / "in.txt");
        if (c.file.empty()) {
            EXPECT_EQ(error, c.content) << c.what;
            // A header that is refused must leave nothing behind, not even an empty output.
            EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"in.txt"}) << c.what;
        } else {
            EXPECT_EQ(error, "no error") << c.what;
            std::vector<std::string> expected{c.file, "in.txt"};
            // The listing is compared element by element, so the order matters: "a name=b" belongs
            // before "in.txt" but "n" after it.
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(FilesIn(dir.Path()), expected) << c.what;
            EXPECT_EQ(ReadFile(dir / c.file), c.content) << c.what;
        }
    }
}

// The folder already holds a directory called sub and a symbolic link called link. Sections that
// take those names end in an error, while names that cannot be files are replaced: the dots and
// the empty name give in.bin, after the input in.txt, and 300 n's are cut to the first 255.
TEST(FaultInjection, OutputNamesThatAreNotFilesOfTheFolder) {
    const struct {
        std::string name;
        // A message starting with "Cannot" is taken as an error, so no replacement name in this
        // table may start that way.
        std::string message; // the error, or the name the file is written as
    } cases[] = {
        {"sub", "Cannot create file {dir}/sub: Is a directory"},
        {"link", "Cannot create file {dir}/link: it is a symbolic link"},
        // Names that cannot be files no longer end the run: the section is decoded under another.
        {".", "in.bin"},
        {"..", "in.bin"},
        {" . . ", "in.bin"},
        {"", "in.bin"},
        {std::string(300, 'n'), std::string(255, 'n')},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        mkdir((dir / "sub").c_str(), 0755);
        // The link leads out of the folder. If the decoder followed it, the write would land on
        // the target instead of on a file here.
        symlink("/etc/passwd", (dir / "link").c_str());
        WriteFile(dir / "in.txt", "=ybegin size=1 name=" + c.name + "\r\nr\r\n=yend\r\n");
        const std::string error = DecodeErrorOf(dir / "in.txt");
        // Already in sorted order, as these three are compared directly when the section is
        // refused.
        std::vector<std::string> files{"in.txt", "link", "sub"};
        if (c.message.starts_with("Cannot")) {
            std::string expected = c.message;
            // The 5 is the length of "{dir}". A "Cannot" message without that mark would make
            // replace throw, since find would give npos.
            expected.replace(expected.find("{dir}"), 5, dir.Path());
            EXPECT_EQ(error, expected) << c.name;
        } else {
            EXPECT_EQ(error, "no error") << c.name;
            EXPECT_EQ(ReadFile(dir / c.message), "H") << c.name;
            files.push_back(c.message);
            // The new name can fall anywhere in the list: in.bin goes before in.txt, the 255 n's
            // go between link and sub.
            std::sort(files.begin(), files.end());
        }
        // Checked after an error as well, where the list must be just what was there before the
        // run.
        EXPECT_EQ(FilesIn(dir.Path()), files) << c.name;
    }
}

TEST(FaultInjection, AnInputThatIsAFolderOrIsGone) {
    TTempDir dir;
    EXPECT_EQ(DecodeErrorOf(dir.Path()), "Cannot open file " + dir.Path() + ": it is a directory");
    WriteFile(dir / "in.txt", YEncodeSection("a", "1", 1));
    unlink((dir / "in.txt").c_str()); // chosen, then removed before the run reached it
    EXPECT_EQ(DecodeErrorOf(dir / "in.txt"),
              "Cannot open file " + (dir / "in.txt") + ": No such file or directory");
    // The input was the one file in the folder and is gone, so an empty listing shows that neither
    // attempt made an output.
    EXPECT_TRUE(FilesIn(dir.Path()).empty());
}

TEST(FaultInjection, AnInputCutShortWhileReadKeepsWhatWasRead) {
    TTempDir dir;
    const std::string text = YEncodeSection("out.bin", std::string(2000, 'x'), 2000);
    WriteFile(dir / "in.txt", text);
    // The file ends for the reader after the header and three lines, as if it had been truncated.
    static std::size_t left;
    // Each full data line is 128 encoded bytes and a CR LF, 130 in all. An 'x' (120) is encoded as
    // 162, which needs no escape, so three lines carry exactly 384 bytes of data.
    left = text.find('\n') + 1 + 3 * 130;
    TFileCallsGuard restore;
    // The lambda captures nothing and reaches the count through the static variable. Once left is
    // 0 it asks read for 0 bytes and gets 0 back, which the decoder takes for the end of the file.
    FileCalls.Read = [](int fd, void* data, std::size_t size) -> ssize_t {
        const ssize_t got = ::read(fd, data, std::min(size, left));
        // A failed read gives -1; without the max it would be cast to a huge unsigned number and
        // spoil the count.
        left -= static_cast<std::size_t>(std::max<ssize_t>(got, 0));
        return got;
    };
    EXPECT_EQ(DecodeErrorOf(dir / "in.txt"), "no error");
    // The output still has its declared 2000 bytes: the 384 that were read, then 1616 of fill for
    // those that never came.
    EXPECT_EQ(ReadFile(dir / "out.bin"), std::string(3 * 128, 'x') + Fill(2000 - 3 * 128));
}

// The input is larger than the limit itself, so it is written here, before the child sets the
// limit. The limit is set in the child and so does not bear on the tests that follow.
TEST(FaultInjection, TheDiskFillsInTheMiddleOfASection) {
    TTempDir dir;
    // b declares 100 bytes but carries 5000: its data runs into the 1000-byte limit.
    WriteFile(dir / "in.txt", YEncodeSection("a", "first", 5) +
                                  YEncodeSection("b", RandomBytes(5000, 8), 100) +
                                  YEncodeSection("c", "third", 5));
    const std::string message = RunInChild([&] {
        LimitFileSize(1000);
        return DecodeErrorOf(dir / "in.txt");
    });
    EXPECT_EQ(message, "Cannot write file " + (dir / "b") + ": File too large");
    // The section finished before the failure keeps its data, while the error ends the run before
    // c is begun.
    EXPECT_EQ(ReadFile(dir / "a"), "first");
    EXPECT_FALSE(FileExists(dir / "c"));
}

// All headers get the same two data bytes, "rr", which decode to "HH". Positions count from 1, so
// begin=6 puts them at offset 5: with a size of 3 the file is three FF bytes, two zero bytes for
// the gap, then HH. A begin of 4700000001 means offset 4700000000, far past the 1 MiB limit, so
// the write fails.
TEST(FaultInjection, DeclaredSizesAndBeginsAtTheirLimits) {
    const struct {
        const char* what;
        std::string header;
        // A result with zero bytes in it needs the s suffix on its literal; built from a plain
        // one, the string would end at the first zero.
        std::string result; // the file's bytes, or the error
    } cases[] = {
        {"size 0", "=ybegin size=0 name=f", "HH"},
        {"a negative size: an empty file before the data", "=ybegin size=-7 name=f", "HH"},
        {"begin past the size: the file grows, the gap unwritten",
         "=ybegin part=1 size=3 name=f\r\n=ypart begin=6 end=7", "\xFF\xFF\xFF\0\0HH"s},
        // A single section that ends in its trailer is all of its file, whatever its size says.
        {"the largest 32-bit size, on a disk that takes 1 MiB", "=ybegin size=2147483647 name=f",
         "HH"},
        {"a 4.7 GB size", "=ybegin size=4700000000 name=f", "HH"},
        {"a 4.7 GB size of a part, on a disk that takes 1 MiB",
         "=ybegin part=1 size=4700000000 name=f\r\n=ypart begin=1 end=2",
         "Cannot write file {dir}/f: File too large"},
        {"a begin past 4 GiB", "=ybegin part=1 size=3 name=f\r\n=ypart begin=4700000001 end=2",
         "Cannot write file {dir}/f: File too large"},
        {"begin 0", "=ybegin part=1 size=3 name=f\r\n=ypart begin=0 end=1",
         "'0' is not a valid begin position"},
        {"begin -1", "=ybegin part=1 size=3 name=f\r\n=ypart begin=-1 end=1",
         "'-1' is not a valid begin position"},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        WriteFile(dir / "in.txt", c.header + "\r\nrr\r\n=yend\r\n");
        const std::string outcome = RunInChild([&] {
            LimitFileSize(1 << 20);
            const std::string error = DecodeErrorOf(dir / "in.txt");
            // One string carries either outcome out of the child, where the file is read as well.
            return error != "no error" ? error : ReadFile(dir / "f");
        });
        std::string expected = c.result;
        // Just the write errors name the folder, so the mark may be absent.
        if (const auto at = expected.find("{dir}"); at != std::string::npos)
            expected.replace(at, 5, dir.Path());
        EXPECT_EQ(outcome, expected) << c.what;
    }
}

// The same 100,000,000 bytes are read twice: first with no header, where they are text to skip,
// then as the data of a section with neither a line break nor a trailer.
TEST(FaultInjection, ALineOf100MBWithoutABreak) {
    TTempDir dir;
    const std::string line(100'000'000, 'r');
    WriteFile(dir / "junk.txt", line);
    EXPECT_EQ(DecodeErrorOf(dir / "junk.txt"), "no error");
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"junk.txt"});

    WriteFile(dir / "in.txt", "=ybegin size=10 name=big\r\n" + line);
    EXPECT_EQ(DecodeErrorOf(dir / "in.txt"), "no error");
    struct stat info {};
    ASSERT_EQ(stat((dir / "big").c_str(), &info), 0);
    // The header declares 10 bytes, but the data decides: one byte comes out for each of the
    // 100,000,000 read.
    EXPECT_EQ(info.st_size, 100'000'000);
    const std::string written = ReadFile(dir / "big");
    // An empty string would pass this check too, so it relies on the size checked above.
    EXPECT_TRUE(std::all_of(written.begin(), written.end(), [](char c) { return c == 'H'; }));
}
