// Raw NNTP captures, where every data line that began with "." has a second "." before it: the
// run takes that "." off again only where the section's trailer proves the result.
#include "TestSupport.h"

#include "decoding/DataLines.h"
#include "decoding/DecodeFile.h"
#include "decoding/files/FileRecord.h"
#include "decoding/report/Words.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The byte that a "." stands for in data.
constexpr char DotByte = '.' - 42;

// size pseudo-random bytes that need no escape, so that each data line holds 128 of them, with
// DotByte opening each of the lines numbered in dotted (from 0), which a raw capture stuffs.
std::string DottedData(std::size_t size, std::uint32_t seed, const std::set<std::size_t>& dotted) {
    std::string data = RandomBytes(size, seed);
    for (char& byte : data) {
        const auto c = static_cast<unsigned char>(static_cast<unsigned char>(byte) + 42);
        if (c == 0 || c == '\n' || c == '\r' || c == '=' || c == '.')
            byte = static_cast<char>(byte ^ 0x80);
    }
    for (const std::size_t line : dotted)
        data[line * 128] = DotByte;
    return data;
}

// What the original rules decode from such a capture: each stuffed "." gives a byte of its own.
std::string StuffedForm(const std::string& data, const std::set<std::size_t>& dotted) {
    std::string form;
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (i % 128 == 0 && dotted.contains(i / 128))
            form += DotByte;
        form += data[i];
    }
    return form;
}

std::string Capture(std::string_view name, std::string_view data, std::int64_t totalSize,
                    int part = 0, std::int64_t begin = 1, int total = 0) {
    TPostStyle style;
    style.Part = part;
    style.Begin = begin;
    style.Total = total;
    style.RawCapture = true;
    return YEncodePost(name, data, totalSize, style);
}

// text with its first "from" replaced by "to".
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos)
        throw std::logic_error("nothing to replace: " + from);
    return text.replace(at, from.size(), to);
}

std::string WithoutTrailer(const std::string& text) {
    return text.substr(0, text.find("=yend"));
}

const std::string Undone = "; NNTP dot-stuffing was undone (raw capture)";

} // namespace

TEST(DotStuffing, TakesTheDotsOffWhereTheTrailerProvesItAndNowhereElse) {
    // A single section of 5 lines and a bit, lines 1 and 3 stuffed.
    const std::set<std::size_t> singleDots{1, 3};
    const std::string single = DottedData(5 * 128 + 50, 1, singleDots);
    const std::string singleStuffed = StuffedForm(single, singleDots);
    const std::string singleText = Capture("single.bin", single, std::ssize(single));
    // Two parts of 640 bytes: the first's line 2 is stuffed, the second's first line.
    const std::string whole = DottedData(1280, 2, {2, 5});
    const std::string part1 = whole.substr(0, 640), part2 = whole.substr(640);
    const std::string part1Stuffed = StuffedForm(part1, {2}),
                      part2Stuffed = StuffedForm(part2, {0});
    const std::string part1Text = Capture("parts.bin", part1, 1280, 1, 1, 2);
    const std::string part2Text = Capture("parts.bin", part2, 1280, 2, 641, 2);
    const std::string trailerSize = "=yend size=" + std::to_string(single.size());
    // The last data line, cut short, is the stuffed one.
    const std::string lastDotted = DottedData(3 * 128 + 10, 3, {3});
    // A long section with stuffed lines around the reader's 256 KiB chunk and the output's 512 KiB
    // buffer.
    const std::set<std::size_t> longDots{2015, 2016, 2017, 4094, 4095, 4096, 9000};
    const std::string longData = DottedData(9001 * 128 - 7, 4, longDots);
    const std::string longText = Capture("long.bin", longData, std::ssize(longData));
    {
        // Line k starts at the header's length plus 130 bytes for each line before it, and one
        // for each stuffed line before it; one stuffed line must straddle the chunk's end.
        const std::size_t header = longText.find('\n') + 1;
        bool straddles = false;
        std::size_t stuffedBefore = 0;
        for (const std::size_t line : longDots) {
            const std::size_t at = header + line * 130 + stuffedBefore++;
            straddles = straddles || (at < 256 << 10 && at + 131 > 256 << 10);
        }
        ASSERT_TRUE(straddles);
    }
    // One line of 600 KiB, longer than a piece of the one-line path, with an escape across the
    // first piece's end.
    std::string wide = DottedData(600 << 10, 9, {0});
    wide[DecodeLinePiece - 1] = '=' - 42;
    const std::string wideText =
        "=ybegin line=128 size=" + std::to_string(wide.size()) + " name=wide.bin\r\n" +
        DotStuffed(YEncodeLines(wide, std::string::npos, "\r\n", false)) +
        "=yend size=" + std::to_string(wide.size()) + " crc32=" + Crc32Hex(wide) + "\r\n";
    const struct {
        const char* what;
        std::vector<std::string> inputs;
        std::map<std::string, std::string> files;
        std::vector<std::string> checks;
    } cases[] = {
        {"a single section", {singleText}, {{"single.bin", single}}, {"single.bin: ok" + Undone}},
        // Said once in a run; a part's first data line counts too.
        {"two parts",
         {part1Text + part2Text},
         {{"parts.bin", whole}},
         {"parts.bin, part 1: ok" + Undone, "parts.bin, part 2: ok"}},
        {"two parts from two inputs",
         {part1Text, part2Text},
         {{"parts.bin", whole}},
         {"parts.bin, part 1: ok" + Undone, "parts.bin, part 2: ok"}},
        // The first form of part 2 ran one byte past the file's end: the file ends where it should.
        {"the last part first",
         {part2Text + singleText},
         {{"parts.bin", Fill(640) + part2}, {"single.bin", single}},
         {"parts.bin, part 2: ok" + Undone, "single.bin: ok",
          "parts.bin: bytes 1–640 of 1280 are missing (part 1 of 2)"}},
        // The byte the first form wrote past part 1's end is no part's: it reads as 0xFF, and
        // counts as missing.
        {"part 1 alone",
         {part1Text},
         {{"parts.bin", part1 + Fill(640)}},
         {"parts.bin, part 1: ok" + Undone,
          "parts.bin: bytes 641–1280 of 1280 are missing (part 2 of 2)"}},
        // With part 2 already there, part 1 is written without its dots from the first, which never
        // reaches past its end.
        {"the part after it already written",
         {part2Text + part1Text},
         {{"parts.bin", whole}},
         {"parts.bin, part 2: ok" + Undone, "parts.bin, part 1: ok"}},
        {"the part after it already written, in another input",
         {part2Text, part1Text},
         {{"parts.bin", whole}},
         {"parts.bin, part 2: ok" + Undone, "parts.bin, part 1: ok"}},
        // Its CRC-32 was computed on the bytes with the dots, so those are the poster's.
        {"a trailer that proves the stuffed form",
         {Replaced(Replaced(singleText, trailerSize,
                            "=yend size=" + std::to_string(singleStuffed.size())),
                   Crc32Hex(single), Crc32Hex(singleStuffed))},
         {{"single.bin", singleStuffed}},
         {"single.bin: ok", "single.bin: size is 692 bytes, the header says 690"}},
        {"no trailer",
         {WithoutTrailer(singleText)},
         {{"single.bin", singleStuffed}},
         {"single.bin, from in0.txt: the trailer is missing: the article is cut off"}},
        {"a CRC-32 that fits neither form",
         {Replaced(singleText, Crc32Hex(single), "01234567")},
         {{"single.bin", singleStuffed}},
         {"single.bin, from in0.txt: size is 692 bytes, the trailer says 690; CRC-32 is " +
              Crc32Hex(singleStuffed) + ", the trailer says 01234567",
          "single.bin: size is 692 bytes, the header says 690"}},
        // The size alone cannot tell the forms apart.
        {"a trailer without its CRC-32",
         {Replaced(singleText, " crc32=" + Crc32Hex(single), "")},
         {{"single.bin", singleStuffed}},
         {"single.bin, from in0.txt: size is 692 bytes, the trailer says 690",
          "single.bin: size is 692 bytes, the header says 690"}},
        // The first decoding's extent is the same section's, not another's.
        {"the same capture twice",
         {singleText, singleText},
         {{"single.bin", single}},
         {"single.bin: ok" + Undone, "single.bin: ok"}},
        // What is said once is said for a section that was undone.
        {"a section that stays, then one undone",
         {Replaced(singleText, Crc32Hex(single), "01234567") +
          Capture("last.bin", lastDotted, std::ssize(lastDotted))},
         {{"single.bin", singleStuffed}, {"last.bin", lastDotted}},
         {"single.bin, from in0.txt: size is 692 bytes, the trailer says 690; CRC-32 is " +
              Crc32Hex(singleStuffed) + ", the trailer says 01234567",
          "last.bin: ok" + Undone, "single.bin: size is 692 bytes, the header says 690"}},
        {"a stuffed line that ends in a lone \"=\"",
         {"=ybegin line=128 size=4 name=eq.bin\r\n..AB=\r\n=yend size=4 crc32=" +
          Crc32Hex("\x04\x17\x18\x96") + "\r\n"},
         {{"eq.bin", "\x04\x17\x18\x96"}},
         {"eq.bin: ok" + Undone}},
        {"a line longer than a piece", {wideText}, {{"wide.bin", wide}}, {"wide.bin: ok" + Undone}},
        // A section that starts right where the first form ended has nothing in the way.
        {"a part that starts where the first form ended",
         {Capture("parts.bin", whole.substr(641), 1280, 2, 642) + part1Text},
         {{"parts.bin", part1 + Fill(1) + whole.substr(641)}},
         {"parts.bin, part 2: ok", "parts.bin, part 1: ok" + Undone,
          "parts.bin: byte 641 of 1280 is missing"}},
        {"a stuffed last line",
         {Capture("last.bin", lastDotted, std::ssize(lastDotted))},
         {{"last.bin", lastDotted}},
         {"last.bin: ok" + Undone}},
        {"lines across the buffers' ends",
         {longText},
         {{"long.bin", longData}},
         {"long.bin: ok" + Undone}},
        // A capture's status lines, its headers, a stuffed line of its body and the lone "." that
        // ends it are lines outside any section.
        {"a whole captured article",
         {"220 0 <a@b> article\r\nSubject: single.bin\r\n\r\n..a stuffed line of text\r\n" +
          singleText + ".\r\n222 0 <c@d> body\r\n" + part2Text + ".\r\n"},
         {{"single.bin", single}, {"parts.bin", Fill(640) + part2}},
         {"single.bin: ok" + Undone, "parts.bin, part 2: ok",
          "parts.bin: bytes 1–640 of 1280 are missing (part 1 of 2)"}},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < c.inputs.size(); ++i) {
            paths.push_back(dir / ("in" + std::to_string(i) + ".txt"));
            WriteFile(paths.back(), c.inputs[i]);
        }
        std::vector<std::string> checks;
        TDecodeReports reports;
        reports.Checked = [&](const TCheck& check) { checks.push_back(DescribeCheck(check)); };
        ASSERT_EQ(DecodeRunErrorOf(paths, reports), "no error") << c.what;
        EXPECT_EQ(checks, c.checks) << c.what;
        for (const auto& [name, bytes] : c.files) {
            const std::string have = ReadFile(dir / name);
            EXPECT_EQ(have.size(), bytes.size()) << c.what << ": " << name;
            EXPECT_TRUE(have == bytes) << c.what << ": " << name;
        }
    }
}

// A file of an earlier run is joined, and its record says which bytes another part wrote.
TEST(DotStuffing, InAFileOfAnEarlierRunUndoesWhatItsRecordShowsNoOtherPartWrote) {
    const std::string first = DottedData(300, 5, {1}), second = DottedData(300, 6, {2});
    const struct {
        const char* what;
        std::string input;
        std::int64_t size;
        std::vector<std::string> checks;
        std::string bytes;
    } cases[] = {
        // Written without its dots from the first, a part never reaches past its end: what the
        // earlier run left there stays as it was.
        {"a part before the end",
         Capture("old.bin", first, 600, 1, 1),
         600,
         {"old.bin, part 1: ok; NNTP dot-stuffing was undone (raw capture)",
          "old.bin: bytes 301–600 of 600 are missing"},
         first + std::string(700, 'o')},
        {"the last part",
         Capture("old.bin", second, 600, 2, 301),
         600,
         {"old.bin, part 2: ok; NNTP dot-stuffing was undone (raw capture)",
          "old.bin: bytes 1–300 of 600 are missing"},
         std::string(300, 'o') + second + std::string(400, 'o')},
        {"a single section",
         Capture("old.bin", first, 300),
         300,
         {"old.bin: ok; NNTP dot-stuffing was undone (raw capture)"},
         first},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        WriteFile(dir / "in.txt", c.input);
        WriteFile(dir / "old.bin", std::string(1000, 'o'));
        // An earlier run's, as its record says, so that this run joins it.
        TFileRecord earlier;
        earlier.Size = c.size;
        const std::string record = EncodeRecord(earlier);
        ASSERT_EQ(
            setxattr((dir / "old.bin").c_str(), RecordAttribute, record.data(), record.size(), 0),
            0);
        std::vector<std::string> checks;
        TDecodeReports reports;
        reports.Checked = [&](const TCheck& check) { checks.push_back(DescribeCheck(check)); };
        ASSERT_EQ(DecodeRunErrorOf({dir / "in.txt"}, reports), "no error") << c.what;
        EXPECT_EQ(checks, c.checks) << c.what;
        EXPECT_TRUE(ReadFile(dir / "old.bin") == c.bytes) << c.what;
    }
}

// A post of raw captures decoded over several runs: each run's dots come off without touching
// what the runs before wrote, and the file is checked whole from what all of them wrote.
TEST(DotStuffing, KeepsWhatEachRunWroteAcrossRuns) {
    // Six parts of 640 bytes, each with its third line stuffed.
    const std::string whole = DottedData(6 * 640, 8, {2, 7, 12, 17, 22, 27});
    const auto part = [&whole](int k) {
        TPostStyle style;
        style.Part = k;
        style.Begin = (k - 1) * 640 + 1;
        style.Total = 6;
        style.FileCrc = Crc32Hex(whole);
        style.RawCapture = true;
        return YEncodePost("raw.bin", whole.substr(static_cast<std::size_t>(k - 1) * 640, 640),
                           std::ssize(whole), style);
    };
    const struct {
        const char* what;
        std::vector<std::vector<int>> runs;
    } cases[] = {
        {"the later parts first", {{4, 5, 6}, {1, 2, 3}}},
        {"the earlier parts first", {{1, 2, 3}, {4, 5, 6}}},
        {"one part again after the whole post", {{1, 2, 3, 4, 5, 6}, {3}}},
        {"the first part again", {{1, 2, 3, 4, 5, 6}, {1}}},
        {"every part again, backwards", {{1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1}}},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        std::vector<std::string> problems;
        for (std::size_t run = 0; run < c.runs.size(); ++run) {
            std::string text;
            for (const int k : c.runs[run])
                text += part(k);
            const std::string input = dir / ("run" + std::to_string(run) + ".txt");
            WriteFile(input, text);
            problems.clear();
            TDecodeReports reports;
            reports.Checked = [&](const TCheck& check) {
                if (!check.Problems.empty())
                    problems.push_back(DescribeCheck(check));
            };
            ASSERT_EQ(DecodeRunErrorOf({input}, reports), "no error") << c.what;
        }
        EXPECT_EQ(problems, std::vector<std::string>{}) << c.what;
        EXPECT_TRUE(ReadFile(dir / "raw.bin") == whole) << c.what;
    }
}

// A capture whose trailer proves neither form is written as its lines stand, unless those bytes,
// longer by its stuffed lines, would replace another section's or what a file without books held.
TEST(DotStuffing, NeverWritesAnUnprovenFormOverOthersBytes) {
    // Part 1 of 640 bytes, its third line stuffed, with a CRC-32 that fits neither form; part 2
    // is the one byte after it, where part 1 as it stands ends.
    const std::string whole = DottedData(641, 11, {2});
    const std::string part1 = whole.substr(0, 640);
    TPostStyle style;
    style.Part = 1;
    style.Total = 2;
    style.Crc = "01234567";
    style.RawCapture = true;
    const std::string part1Text = YEncodePost("raw.bin", part1, 641, style);
    const std::string part2Text = YEncodeSection("raw.bin", whole.substr(640), 641, 2, 641);
    const std::string stuffed = StuffedForm(part1, {2});
    // The same with part 2 at byte 701 of 701.
    TPostStyle far = style;
    const std::string part1FarText = YEncodePost("raw.bin", part1, 701, far);
    const std::string farText = YEncodeSection("raw.bin", whole.substr(640), 701, 2, 701);
    const std::string asTheyStandFar =
        "raw.bin, part 1, from in.txt: size is 641 bytes, the trailer says 640; CRC-32 is " +
        Crc32Hex(stuffed) +
        ", the trailer says 01234567; it ends at byte 641, the part line says 640";
    const std::string asTheyStand =
        "raw.bin, part 1, from in.txt: size is 641 bytes, the trailer says 640; CRC-32 is " +
        Crc32Hex(stuffed) +
        ", the trailer says 01234567; it ends at byte 641, the part line says 640";
    const std::string undone = "raw.bin, part 1, from in.txt: CRC-32 is " + Crc32Hex(part1) +
                               ", the trailer says 01234567; written with NNTP's dots taken off, "
                               "unproven: as they stand, its lines would write over bytes past "
                               "its end";
    const struct {
        const char* what;
        std::string text;
        bool attributes;
        std::vector<std::string> checks;
        std::string bytes;
    } cases[] = {
        // Part 2 comes after part 1's first form and writes its byte again.
        {"part 2 after it",
         part1Text + part2Text,
         true,
         {asTheyStand, "raw.bin, part 2: ok"},
         stuffed.substr(0, 640) + whole.substr(640)},
        {"part 2 before it", part2Text + part1Text, true, {"raw.bin, part 2: ok", undone}, whole},
        // Past the longer form's end, part 2 is not in its way: the lines as they stand are
        // written, all of them.
        {"part 2 further on, before it",
         farText + part1FarText,
         true,
         {"raw.bin, part 2: ok", asTheyStandFar},
         stuffed + Fill(59) + whole.substr(640)},
        // The file was there before the run, of the size part 1 declares, and has no books: what
        // it holds past the shorter form is nobody's to write over.
        {"a file without books", part1Text, false, {undone}, part1 + std::string(1, 'o')},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        WriteFile(dir / "in.txt", c.text);
        std::optional<TNoAttributes> none;
        if (!c.attributes) {
            none.emplace();
            WriteFile(dir / "raw.bin", std::string(641, 'o'));
        }
        std::vector<std::string> checks;
        TDecodeReports reports;
        reports.Checked = [&](const TCheck& check) {
            if (!check.WholeFile)
                checks.push_back(DescribeCheck(check));
        };
        ASSERT_EQ(DecodeRunErrorOf({dir / "in.txt"}, reports), "no error") << c.what;
        EXPECT_EQ(checks, c.checks) << c.what;
        EXPECT_TRUE(ReadFile(dir / "raw.bin") == c.bytes) << c.what;
    }
}

// A section whose bytes from its first stuffed line on are more than the run holds in memory is
// decoded a third time to be written.
TEST(DotStuffing, WritesASectionTooLongToHoldByDecodingItAgain) {
    const std::size_t lines = (64 << 20) / 128 + 2;
    const std::set<std::size_t> dots{0, lines / 2, lines - 1};
    const std::string data = DottedData(lines * 128, 7, dots);
    TTempDir dir;
    WriteFile(dir / "in.txt", Capture("huge.bin", data, std::ssize(data)));
    std::vector<std::string> checks;
    TDecodeReports reports;
    reports.Checked = [&](const TCheck& check) { checks.push_back(DescribeCheck(check)); };
    ASSERT_EQ(DecodeRunErrorOf({dir / "in.txt"}, reports), "no error");
    EXPECT_EQ(checks, std::vector<std::string>{"huge.bin: ok" + Undone});
    EXPECT_TRUE(ReadFile(dir / "huge.bin") == data);
}

TEST(DotStuffing, FailsWhenTheFileCannotBeCutBack) {
    TFileCallsGuard restore;
    // Creating the file empties it; only cutting it back fails.
    FileCalls.Truncate = [](int fd, off_t length) {
        if (length == 0)
            return SystemFileCalls.Truncate(fd, length);
        errno = EIO;
        return -1;
    };
    const std::string part2 = DottedData(640, 2, {0});
    TTempDir dir;
    WriteFile(dir / "in.txt", Capture("parts.bin", part2, 1280, 2, 641, 2));
    EXPECT_EQ(DecodeRunErrorOf({dir / "in.txt"}),
              "Cannot write file " + (dir / "parts.bin") + ": Input/output error");
}

// The form without the dots goes over the first from the run's own thread, once the writer's has
// written the first: a write of it that fails ends the run.
TEST(DotStuffing, FailsWhenTheFormWithoutTheDotsCannotBeWritten) {
    TFileCallsGuard restore;
    FileCalls.Write = [](int fd, const void* data, std::size_t size) -> ssize_t {
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        if (std::string_view(name) != "quarlin-writer") {
            errno = ENOSPC;
            return -1;
        }
        return SystemFileCalls.Write(fd, data, size);
    };
    const std::string single = DottedData(5 * 128 + 50, 1, {1, 3});
    TTempDir dir;
    WriteFile(dir / "in.txt", Capture("single.bin", single, std::ssize(single)));
    EXPECT_EQ(DecodeRunErrorOf({dir / "in.txt"}),
              "Cannot write file " + (dir / "single.bin") + ": No space left on device");
}
