// What a run reports about damaged and missing data, and that the bytes on disk are the same
// whatever it finds: each case's outputs are compared with files recorded before the checks
// existed, in fixtures/checks/<case>/.
#include "decoding/Checks.h"
#include "decoding/DecodeFile.h"
#include "decoding/Errors.h"
#include "decoding/kernels/Crc32.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

const std::string Fixtures = QUARLIN_FIXTURES;

// Bytes that the encoder writes without escapes, so that every full line carries 128 of them.
std::string PlainBytes(std::size_t n, std::uint32_t seed) {
    std::string bytes = RandomBytes(n, seed);
    for (std::size_t i = 0; i < n; ++i) {
        const auto encoded = static_cast<unsigned char>(static_cast<unsigned char>(bytes[i]) + 42);
        if (encoded == 0 || encoded == '\n' || encoded == '\r' || encoded == '=' || encoded == '.')
            bytes[i] = 'x';
    }
    return bytes;
}

// The whole file of the multi-part cases, posted in three parts of 300 bytes.
const std::string Movie = PlainBytes(900, 21);

std::string Part(int k) {
    return Movie.substr(static_cast<std::size_t>(k - 1) * 300, 300);
}

TPostStyle PartStyle(int k, int total = 0) {
    TPostStyle style;
    style.Part = k;
    style.Begin = (k - 1) * 300 + 1;
    style.Total = total;
    if (k == 3)
        style.FileCrc =
            Crc32Hex(Movie); // most posters give the whole file's CRC with the last part
    return style;
}

std::string PostPart(int k, int total = 0) {
    return YEncodePost("movie.bin", Part(k), 900, PartStyle(k, total));
}

// text without its data line number `line` (0 for the first after the part line).
std::string DropDataLine(const std::string& post, int line) {
    std::size_t at = 0;
    for (int skip = 0; skip < 2 + line; ++skip) // the header, the part line, the lines before
        at = post.find('\n', at) + 1;
    return post.substr(0, at) + post.substr(post.find('\n', at) + 1);
}

// text cut after its first data line, as a server that lost the rest of the article gives it.
std::string CutAfterFirstLine(const std::string& post) {
    std::size_t at = 0;
    for (int line = 0; line < 3; ++line)
        at = post.find('\n', at) + 1;
    return post.substr(0, at);
}

// The first data line's character at column gets another value: one flipped byte in transit.
std::string FlipByte(const std::string& post, std::size_t column, std::size_t headerLines = 2) {
    std::size_t at = 0;
    for (std::size_t line = 0; line < headerLines; ++line)
        at = post.find('\n', at) + 1;
    std::string damaged = post;
    damaged[at + column] = damaged[at + column] == 'A' ? 'B' : 'A';
    return damaged;
}

std::string WithByte(std::string data, std::size_t at, char encoded) {
    data[at] = static_cast<char>(encoded - 42);
    return data;
}

// Data whose CRC-32 starts with a zero digit, to be written without it.
std::string DataWithLeadingZeroCrc() {
    for (std::uint32_t seed = 1;; ++seed) {
        std::string data = PlainBytes(200, seed);
        if (Crc32Hex(data)[0] == '0')
            return data;
    }
}

std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

struct TDamageCase {
    std::string Id; // the folder of its recorded outputs
    std::vector<std::string> Inputs;
    std::vector<std::string> Problems; // as DescribeCheck gives them, in order
    std::string Error = "no error";
};

std::vector<TDamageCase> DamageCases() {
    const std::string single = PlainBytes(500, 5);
    const std::string zeroCrc = DataWithLeadingZeroCrc();
    auto singleStyle = [](std::string crc) {
        TPostStyle style;
        style.Crc = std::move(crc);
        return style;
    };
    TPostStyle noFileCrc = PartStyle(3);
    noFileCrc.FileCrc = "deadbeef";
    TPostStyle unreadableFileCrc = PartStyle(3);
    unreadableFileCrc.FileCrc = "zz";
    const std::string part2Flipped = WithByte(Part(2), 5, Part(2)[5] + 42 == 'A' ? 'B' : 'A');
    const std::string part2Short = Part(2).substr(0, 128) + Part(2).substr(256);
    const std::string part1Flipped = WithByte(Part(1), 0, Part(1)[0] + 42 == 'A' ? 'B' : 'A');

    return {
        {"good-single", {YEncodeSection("single.bin", single, 500)}, {}},
        {"good-parts", {PostPart(1) + PostPart(2) + PostPart(3)}, {}},
        {"good-parts-apart", {PostPart(3), PostPart(1, 3), PostPart(2)}, {}},
        {"flipped-single",
         {FlipByte(YEncodeSection("single.bin", single, 500), 7, 1)},
         {"single.bin: CRC-32 is " +
          Crc32Hex(WithByte(single, 7, single[7] + 42 == 'A' ? 'B' : 'A')) + ", the trailer says " +
          Crc32Hex(single)}},
        {"flipped-part",
         {PostPart(1) + FlipByte(PostPart(2), 5) + PostPart(3)},
         {"movie.bin, part 2: CRC-32 is " + Crc32Hex(part2Flipped) + ", the trailer says " +
          Crc32Hex(Part(2))}},
        {"lost-line",
         {PostPart(1) + DropDataLine(PostPart(2), 1) + PostPart(3)},
         {"movie.bin, part 2: size is 172 bytes, the trailer says 300; CRC-32 is " +
              Crc32Hex(part2Short) + ", the trailer says " + Crc32Hex(Part(2)) +
              "; it ends at byte 472, the part line says 600",
          "movie.bin: bytes 473–600 of 900 are missing"}},
        {"cut-off-at-end",
         {PostPart(1), CutAfterFirstLine(PostPart(2)), PostPart(3)},
         {"movie.bin, part 2: the trailer is missing: the article is cut off; it ends at byte "
          "428, the part line says 600",
          "movie.bin: bytes 429–600 of 900 are missing"}},
        {"cut-off-at-next-header",
         {PostPart(1) + CutAfterFirstLine(PostPart(2)) + PostPart(3)},
         {"movie.bin, part 2: the trailer is missing: the article is cut off; it ends at byte "
          "428, the part line says 600",
          "movie.bin: bytes 429–600 of 900 are missing"}},
        {"missing-part-of-total",
         {PostPart(1, 3), PostPart(3, 3)},
         {"movie.bin: bytes 301–600 of 900 are missing (part 2 of 3)"}},
        {"missing-part",
         {PostPart(3), PostPart(1)},
         {"movie.bin: bytes 301–600 of 900 are missing"}},
        {"lenient-checksums",
         {YEncodePost("upper.bin", single, 500, singleStyle(Upper(Crc32Hex(single)))) +
          YEncodePost("unpadded.bin", zeroCrc, 200, singleStyle(Crc32Hex(zeroCrc).substr(1))) +
          YEncodePost("long.bin", single, 500, singleStyle("00c0ffee" + Crc32Hex(single))) +
          YEncodePost("none.bin", single, 500, singleStyle("-")) +
          YEncodePost("unreadable.bin", single, 500, singleStyle("xyz")) +
          YEncodePost("movie.bin", Part(3), 900, unreadableFileCrc)},
         {"unreadable.bin: the trailer's CRC-32 'xyz' is unreadable",
          "movie.bin, part 3: the trailer's CRC-32 of the whole file 'zz' is unreadable",
          "movie.bin: bytes 1–600 of 900 are missing"}},
        {"whole-file-crc",
         {PostPart(1) + PostPart(2) + YEncodePost("movie.bin", Part(3), 900, noFileCrc)},
         {"movie.bin: CRC-32 of the whole file is " + Crc32Hex(Movie) +
          ", the trailer says deadbeef"}},
        {"damage-then-error",
         {FlipByte(PostPart(1), 0), "=ybegin line=128 size=x name=broken.bin\r\n", PostPart(2)},
         {"movie.bin, part 1: CRC-32 is " + Crc32Hex(part1Flipped) + ", the trailer says " +
          Crc32Hex(Part(1))},
         "'x' is not a valid integer value"},
    };
}

struct TRunSeen {
    std::vector<std::string> Problems;
    std::size_t Sections = 0;
    std::string Error = "no error";
};

TRunSeen DecodeAsOneRun(const std::vector<std::string>& paths) {
    TRunSeen seen;
    TDecodeReports reports;
    reports.Checked = [&seen](const TCheck& check) {
        if (!check.WholeFile)
            ++seen.Sections;
        if (!check.Problems.empty())
            seen.Problems.push_back(DescribeCheck(check));
    };
    seen.Error = DecodeRunErrorOf(paths, reports);
    return seen;
}

} // namespace

TEST(Checks, ReportWhatIsDamagedOrMissingAndLeaveTheBytesAsTheyWere) {
    for (const TDamageCase& c : DamageCases()) {
        TTempDir dir;
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < c.Inputs.size(); ++i) {
            paths.push_back(dir / ("in" + std::to_string(i) + ".txt"));
            WriteFile(paths.back(), c.Inputs[i]);
        }
        const TRunSeen seen = DecodeAsOneRun(paths);
        EXPECT_EQ(seen.Error, c.Error) << c.Id;
        EXPECT_EQ(seen.Problems, c.Problems) << c.Id;

        std::vector<std::string> outputs;
        for (const std::string& name : FilesIn(dir.Path()))
            if (!name.starts_with("in"))
                outputs.push_back(name);
        const std::string recorded = Fixtures + "/checks/" + c.Id;
        EXPECT_EQ(outputs, FilesIn(recorded)) << c.Id;
        for (const std::string& name : outputs)
            EXPECT_TRUE(ReadFile(dir / name) == ReadFile(recorded + "/" + name))
                << c.Id << ": " << name << " differs from what was recorded";
    }
}

TEST(Checks, ReportEverySectionOnce) {
    TTempDir dir;
    WriteFile(dir / "a.txt", PostPart(1) + PostPart(2));
    WriteFile(dir / "b.txt", YEncodeSection("other.bin", "abc", 3) + PostPart(3));
    EXPECT_EQ(DecodeAsOneRun({dir / "a.txt", dir / "b.txt"}).Sections, 4u);
}

TEST(Checks, AFilePostedTheWay2001PostersDidVerifiesClean) {
    // LF line breaks, no total=, a space after the name, and no whole-file crc32= anywhere.
    TTempDir dir;
    const std::string fixture = Fixtures + "/2001-joystick.txt";
    WriteFile(dir / "article.txt", ReadFile(fixture));
    const TRunSeen seen = DecodeAsOneRun({dir / "article.txt"});
    EXPECT_EQ(seen.Error, "no error");
    EXPECT_EQ(seen.Problems, std::vector<std::string>{});
    EXPECT_EQ(seen.Sections, 3u);
    EXPECT_TRUE(ReadFile(dir / "joystick.jpg") == ReadFile(Fixtures + "/2001-joystick.jpg"));
}

TEST(Checks, AFileOfAnEarlierRunIsCheckedWholeWithWhatThatRunWrote) {
    TTempDir dir;
    WriteFile(dir / "1.txt", PostPart(1));
    WriteFile(dir / "2.txt", PostPart(2));
    // The first run has one part of three: the rest is missing, and 0xFF on disk.
    EXPECT_EQ(DecodeAsOneRun({dir / "1.txt"}).Problems,
              std::vector<std::string>{"movie.bin: bytes 301–900 of 900 are missing"});
    EXPECT_TRUE(ReadFile(dir / "movie.bin") == Part(1) + Fill(600));
    // The second finds the file there with the first run's record: the third part is still
    // missing, though no section of this run was about it.
    EXPECT_EQ(DecodeAsOneRun({dir / "2.txt"}).Problems,
              std::vector<std::string>{"movie.bin: bytes 601–900 of 900 are missing"});
    EXPECT_TRUE(ReadFile(dir / "movie.bin") == Part(1) + Part(2) + Fill(300));
}

TEST(Checks, ReadChecksumsInEveryFormPostersUse) {
    const struct {
        std::string text;
        std::optional<std::uint32_t> value;
    } cases[] = {
        {"aca76043", 0xaca76043},
        {"ACA76043", 0xaca76043},
        {"AcA76043", 0xaca76043},
        {"FEDCBA98", 0xfedcba98},
        {"fedcba98", 0xfedcba98},
        {"0000beef", 0xbeef},
        {"beef", 0xbeef},
        {"0", 0},
        {"123456789abcdef0", 0x9abcdef0}, // longer than 8 digits: its last 8
        {"", std::nullopt},
        {"xyz", std::nullopt},
        {"0x1234", std::nullopt},
        {"12 34", std::nullopt},
        {"-1", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadChecksum(c.text), c.value) << c.text;
}

TEST(Crc32, CombinesThePiecesOfAFileAsTheWholeWouldGive) {
    const std::string data = RandomBytes(5000, 8);
    EXPECT_EQ(Crc32(0, data.data(), data.size()), std::stoul(Crc32Hex(data), nullptr, 16));
    for (const std::size_t cut :
         {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{4096}, data.size()}) {
        const std::string_view a = std::string_view(data).substr(0, cut);
        const std::string_view b = std::string_view(data).substr(cut);
        EXPECT_EQ(
            Crc32Combine(Crc32(0, a.data(), a.size()), Crc32(0, b.data(), b.size()), b.size()),
            Crc32(0, data.data(), data.size()))
            << "cut at " << cut;
    }
    // A piece far longer than any test can hold: zeros after A, against the CRC of zeros.
    const std::string zeros(1 << 20, '\0');
    std::uint32_t crc = Crc32(0, data.data(), data.size());
    for (int i = 0; i < 4; ++i)
        crc = Crc32(crc, zeros.data(), zeros.size());
    std::uint32_t zerosCrc = 0;
    for (int i = 0; i < 4; ++i)
        zerosCrc = Crc32(zerosCrc, zeros.data(), zeros.size());
    EXPECT_EQ(Crc32Combine(Crc32(0, data.data(), data.size()), zerosCrc, 4u << 20), crc);
}
