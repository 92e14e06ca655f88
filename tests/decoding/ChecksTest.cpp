// What a run reports about damaged and missing data, and that the bytes on disk are the same
// whatever it finds: each case's outputs are compared with files saved before the checks
// existed, in fixtures/checks/<case>/.
#include "decoding/Checks.h"
#include "decoding/DecodeFile.h"
#include "decoding/Errors.h"
#include "decoding/files/FileRecord.h"
#include "decoding/report/Words.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

// The findings as the terminal says them.
std::vector<std::string> Worded(const std::vector<TFinding>& findings) {
    std::vector<std::string> words;
    for (const TFinding& finding : findings)
        words.push_back(Words(finding));
    return words;
}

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

// post with its trailer's size= written as size, as a poster's software that miscounted wrote it.
std::string WithTrailerSize(const std::string& post, std::string_view size) {
    const std::size_t at = post.find("=yend size=") + 11;
    return post.substr(0, at) + std::string(size) + post.substr(post.find(' ', at));
}

// Part k of a file of bytes posted in parts of partSize, with total= of total.
std::string PostPartOf(std::string_view name, const std::string& bytes, std::size_t partSize, int k,
                       int total) {
    TPostStyle style;
    style.Part = k;
    style.Begin = static_cast<std::int64_t>((k - 1) * partSize) + 1;
    style.Total = total;
    return YEncodePost(name, bytes.substr((k - 1) * partSize, partSize),
                       static_cast<std::int64_t>(bytes.size()), style);
}

// post with its part line's end= written as field: "end=6OO", or "" to leave it out (the space
// that ends begin= stays).
std::string WithEndField(const std::string& post, std::string_view field) {
    const std::size_t at = post.find(" end=") + 1;
    return post.substr(0, at) + std::string(field) + post.substr(post.find('\r', at));
}

std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

struct TDamageCase {
    std::string Id; // the folder of its saved outputs
    std::vector<std::string> Inputs;
    std::vector<std::string> Problems; // as DescribeCheck gives them, in order
    std::string Error = "no error";
    // Cases added after the checks have no outputs saved before them: theirs are compared with
    // decoding the same inputs in the order that fills new files first.
    bool Saved = true;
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
    // A part 2 of 300 bytes from byte 201, over the end of part 1.
    TPostStyle overPart1 = PartStyle(2);
    overPart1.Begin = 201;
    const std::string film = PlainBytes(900, 34); // in 15 parts of 60 bytes
    const std::string reel = PlainBytes(900, 55); // in 25 parts of 36 bytes
    std::string evenReelParts;
    for (int k = 2; k <= 24; k += 2)
        evenReelParts += PostPartOf("reel.bin", reel, 36, k, 25);
    const std::string joystick = PlainBytes(500, 89);

    std::vector<TDamageCase> cases = {
        {"good-single", {YEncodeSection("single.bin", single, 500)}, {}},
        {"good-parts", {PostPart(1) + PostPart(2) + PostPart(3)}, {}},
        {"good-parts-apart", {PostPart(3), PostPart(1, 3), PostPart(2)}, {}},
        {"flipped-single",
         {FlipByte(YEncodeSection("single.bin", single, 500), 7, 1)},
         {"single.bin, from in0.txt: CRC-32 is " +
          Crc32Hex(WithByte(single, 7, single[7] + 42 == 'A' ? 'B' : 'A')) + ", the trailer says " +
          Crc32Hex(single)}},
        {"flipped-part",
         {PostPart(1) + FlipByte(PostPart(2), 5) + PostPart(3)},
         {"movie.bin, part 2, from in0.txt: CRC-32 is " + Crc32Hex(part2Flipped) +
          ", the trailer says " + Crc32Hex(Part(2))}},
        {"lost-line",
         {PostPart(1) + DropDataLine(PostPart(2), 1) + PostPart(3)},
         {"movie.bin, part 2, from in0.txt: size is 172 bytes, the trailer says 300; CRC-32 is " +
              Crc32Hex(part2Short) + ", the trailer says " + Crc32Hex(Part(2)) +
              "; it ends at byte 472, the part line says 600",
          "movie.bin: bytes 473–600 of 900 are missing"}},
        {"cut-off-at-end",
         {PostPart(1), CutAfterFirstLine(PostPart(2)), PostPart(3)},
         {"movie.bin, part 2, from in1.txt: the trailer is missing: the article is cut off; it "
          "ends at byte "
          "428, the part line says 600",
          "movie.bin: bytes 429–600 of 900 are missing"}},
        {"cut-off-at-next-header",
         {PostPart(1) + CutAfterFirstLine(PostPart(2)) + PostPart(3)},
         {"movie.bin, part 2, from in0.txt: the trailer is missing: the article is cut off; it "
          "ends at byte "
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
         {"unreadable.bin, from in0.txt: the trailer's CRC-32 'xyz' is unreadable",
          "movie.bin, part 3, from in0.txt: the trailer's CRC-32 of the whole file 'zz' is "
          "unreadable",
          "movie.bin: bytes 1–600 of 900 are missing"}},
        {"whole-file-crc",
         {PostPart(1) + PostPart(2) + YEncodePost("movie.bin", Part(3), 900, noFileCrc)},
         {"movie.bin: CRC-32 of the whole file is " + Crc32Hex(Movie) +
          ", the trailer says deadbeef"}},
        {"damage-then-error",
         {FlipByte(PostPart(1), 0), "=ybegin line=128 size=x name=broken.bin\r\n", PostPart(2)},
         {"movie.bin, part 1, from in0.txt: CRC-32 is " + Crc32Hex(part1Flipped) +
          ", the trailer says " + Crc32Hex(Part(1))},
         "'x' is not a valid integer value (size= in in1.txt, line 1)"},
    };
    const std::vector<TDamageCase> added = {
        {"missing-both-ends",
         {PostPart(2)},
         {"movie.bin: bytes 1–300 and 601–900 of 900 are missing"}},
        {"longer-than-trailer-says",
         {PostPart(1) + WithTrailerSize(PostPart(2), "200") + PostPart(3)},
         {"movie.bin, part 2, from in0.txt: size is 300 bytes, the trailer says 200"}},
        {"part-without-end", {PostPart(1) + WithEndField(PostPart(2), "") + PostPart(3)}, {}},
        {"unreadable-end",
         {PostPart(1) + WithEndField(PostPart(2), "end=6OO") + PostPart(3)},
         {"movie.bin, part 2, from in0.txt: the part line's end '6OO' is unreadable"}},
        {"unreadable-size",
         {PostPart(1) + WithTrailerSize(PostPart(2), "3OO") + PostPart(3)},
         {"movie.bin, part 2, from in0.txt: the trailer's size '3OO' is unreadable"}},
        {"one-byte-gaps",
         {YEncodeSection("five.bin", "abcd", 5, 1, 1) + YEncodeSection("gaps.bin", "bc", 5, 1, 2)},
         {"five.bin: byte 5 of 5 is missing", "gaps.bin: bytes 1 and 4–5 of 5 are missing"}},
        {"many-missing-parts",
         {PostPartOf("film.bin", film, 60, 1, 15) + PostPartOf("film.bin", film, 60, 13, 15)},
         {"film.bin: bytes 61–720 and 781–900 of 900 are missing (parts 2, 3, 4, 5, 6, 7, 8, 9, "
          "10, 11 and 3 more of 15)"}},
        {"many-gaps",
         {evenReelParts},
         {"reel.bin: bytes 1–36, 73–108, 145–180, 217–252, 289–324, 361–396, 433–468, 505–540, "
          "577–612, 649–684 and 3 more of 900 are missing (parts 1, 3, 5, 7, 9, 11, 13, 15, 17, "
          "19 and 3 more of 25)"}},
        {"last-part-missing",
         {PostPart(1, 3) + PostPart(2, 3)},
         {"movie.bin: bytes 601–900 of 900 are missing (part 3 of 3)"}},
        {"repost",
         {PostPart(1) + PostPart(2) + PostPart(2) +
          YEncodePost("movie.bin", Part(3), 900, noFileCrc)},
         {"movie.bin: CRC-32 of the whole file is " + Crc32Hex(Movie) +
          ", the trailer says deadbeef"}},
        // Posted whole, then in parts that add up to its size but lie over each other.
        {"overlapping-parts",
         {YEncodeSection("movie.bin", Movie, 900) + PostPart(1) +
          YEncodePost("movie.bin", Movie.substr(200, 300), 900, overPart1) + PostPart(3)},
         {}},
        {"huge-total",
         {PostPart(1, 2000000000)},
         {"movie.bin: bytes 301–900 of 900 are missing (parts 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 and "
          "1999999989 more of 2000000000)"}},
        {"name-on-disk",
         {FlipByte(YEncodeSection("joystick.jpg ", joystick, 600), 7, 1)},
         {"joystick.jpg, from in0.txt: CRC-32 is " +
              Crc32Hex(WithByte(joystick, 7, joystick[7] + 42 == 'A' ? 'B' : 'A')) +
              ", the trailer says " + Crc32Hex(joystick),
          "joystick.jpg: size is 500 bytes, the header says 600"}},
    };
    for (TDamageCase c : added) {
        c.Saved = false;
        cases.push_back(std::move(c));
    }
    return cases;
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
        std::string saved = Fixtures + "/checks/" + c.Id;
        if (!c.Saved) {
            saved = dir / "reference";
            ASSERT_TRUE(std::filesystem::create_directory(saved));
            std::vector<std::string> referencePaths;
            for (std::size_t i = 0; i < c.Inputs.size(); ++i) {
                referencePaths.push_back(saved + "/in" + std::to_string(i) + ".txt");
                WriteFile(referencePaths.back(), c.Inputs[i]);
            }
            EXPECT_EQ(DecodePreFillFirst(referencePaths), c.Error) << c.Id;
            for (const std::string& path : referencePaths)
                std::filesystem::remove(path);
        }
        EXPECT_EQ(outputs, FilesIn(saved)) << c.Id;
        for (const std::string& name : outputs)
            EXPECT_TRUE(ReadFile(dir / name) == ReadFile(saved + "/" + name))
                << c.Id << ": " << name << " differs from what was saved";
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

TEST(Checks, AnEndOfElevenDigitsIsReadWhole) {
    // Parts past 9.3 GB have one. The file is an earlier run's, whose record says it wrote all
    // before the part, so nothing fills the 10 GB before it, and the file stays sparse.
    TTempDir dir;
    WriteFile(dir / "big.bin", "");
    const std::int64_t begin = 10'000'000'001;
    TFileRecord earlier;
    earlier.Size = begin + 299;
    earlier.Pieces = {{0, begin - 1, 0}};
    const std::string record = EncodeRecord(earlier);
    ASSERT_EQ(setxattr((dir / "big.bin").c_str(), RecordAttribute, record.data(), record.size(), 0),
              0);
    WriteFile(dir / "in.txt", YEncodeSection("big.bin", Part(1), begin + 299, 1, begin));
    const TRunSeen seen = DecodeAsOneRun({dir / "in.txt"});
    EXPECT_EQ(seen.Error, "no error");
    EXPECT_EQ(seen.Problems, std::vector<std::string>{});
    EXPECT_EQ(seen.Sections, 1u);
    std::ifstream file(dir / "big.bin", std::ios::binary);
    file.seekg(begin - 1);
    std::string bytes(300, '\0');
    file.read(bytes.data(), 300);
    EXPECT_TRUE(file && bytes == Part(1));
}

namespace {

constexpr std::int64_t LastPosition = std::numeric_limits<std::int64_t>::max();

std::string CheckErrorOf(const TSectionFacts& facts) {
    try {
        CheckSection(facts);
    } catch (const EDecodeError& error) {
        return error.what();
    }
    return "no error";
}

} // namespace

TEST(Checks, APartEndingAtTheLastPositionIsCheckedWithoutOverflow) {
    TSectionFacts facts;
    facts.IsPart = true;
    facts.PartLine = ReadPartLine("=ypart begin=9223372036854775807 end=9223372036854775807");
    facts.Trailer = ReadTrailer("=yend size=1 part=1");
    facts.DataSize = 1;
    EXPECT_EQ(Worded(CheckSection(facts)), std::vector<std::string>{});
    facts.PartLine = ReadPartLine("=ypart begin=9223372036854775807 end=9223372036854775806");
    EXPECT_EQ(Worded(CheckSection(facts)),
              std::vector<std::string>{
                  "it ends at byte 9223372036854775807, the part line says 9223372036854775806"});
    // Its second byte would stand past the last position a file can have.
    facts.Trailer = ReadTrailer("=yend size=2 part=1");
    facts.DataSize = 2;
    EXPECT_EQ(CheckErrorOf(facts), "'9223372036854775807' is not a valid integer value");
    // From the first position, the longest part there can be.
    facts.PartLine = ReadPartLine("=ypart begin=1 end=9223372036854775807");
    facts.Trailer = ReadTrailer("=yend part=1");
    facts.DataSize = LastPosition;
    EXPECT_EQ(Worded(CheckSection(facts)), std::vector<std::string>{});
}

namespace {

// Where the named output goes past 1 TiB, a file system that takes a byte at any position up to the
// last that a file can have, as tmpfs, XFS and Btrfs do. What is written there is kept in Bytes,
// from Start.
struct TFarFileSystem : TWatchedFile {
    static inline std::int64_t At = -1; // the position past 1 TiB, or -1
    static inline std::int64_t Start = -1;
    static inline std::string Bytes;
    explicit TFarFileSystem(std::string name) : TWatchedFile(std::move(name)) {
        At = Start = -1;
        Bytes.clear();
        FileCalls.Seek = [](int fd, off_t offset, int whence) -> off_t {
            At = -1;
            if (fd != Handle || whence != SEEK_SET || offset < (std::int64_t{1} << 40))
                return ::lseek(fd, offset, whence);
            At = Start = offset;
            return offset;
        };
        FileCalls.Write = [](int fd, const void* data, std::size_t size) -> ssize_t {
            if (fd != Handle || At < 0)
                return ::write(fd, data, size);
            // As the kernel does, a write whose end would pass the last position is refused whole.
            if (static_cast<std::int64_t>(size) > LastPosition - At) {
                errno = EINVAL;
                return -1;
            }
            Bytes.append(static_cast<const char*>(data), size);
            At += static_cast<std::int64_t>(size);
            return static_cast<ssize_t>(size);
        };
    }
};

} // namespace

TEST(Checks, APartAtTheLastPositionOfAFileSystemThatTakesItChecksOut) {
    TTempDir dir;
    WriteFile(dir / "in.txt", "=ybegin part=1 line=128 size=1 name=big.bin\r\n"
                              "=ypart begin=9223372036854775807 end=9223372036854775807\r\n"
                              "k\r\n=yend size=1 part=1 pcrc32=" +
                                  Crc32Hex("A") + "\r\n");
    TFarFileSystem far("big.bin");
    const TRunSeen seen = DecodeAsOneRun({dir / "in.txt"});
    EXPECT_EQ(seen.Error, "no error");
    EXPECT_EQ(seen.Problems, std::vector<std::string>{"big.bin: byte 1 of 1 is missing"});
    EXPECT_EQ(seen.Sections, 1u);
    EXPECT_EQ(far.Start, LastPosition - 1);
    EXPECT_EQ(far.Bytes, "A");
    EXPECT_TRUE(ReadFile(dir / "big.bin") == Fill(1));
}

TEST(Checks, APartPastTheLastPositionOfAFileIsRefusedByTheDisk) {
    // With the system's own file calls: a file system whose files end before it refuses the seek,
    // one that reaches it refuses the write that would pass it. Either way nothing lands.
    TTempDir dir;
    WriteFile(dir / "in.txt", "=ybegin part=1 line=128 size=2 name=big.bin\r\n"
                              "=ypart begin=9223372036854775807 end=9223372036854775808\r\n"
                              "kk\r\n=yend size=2 part=1\r\n");
    const TRunSeen seen = DecodeAsOneRun({dir / "in.txt"});
    EXPECT_EQ(seen.Error, "Cannot write file " + (dir / "big.bin") + ": Invalid argument");
    EXPECT_EQ(seen.Problems, std::vector<std::string>{});
    EXPECT_TRUE(ReadFile(dir / "big.bin") == Fill(2));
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

// Only the section's own size and CRC-32 together can tell two decodings of it apart.
TEST(Checks, ATrailerProvesTheDataOnlyWithItsSizeAndItsOwnCrc) {
    const struct {
        bool isPart;
        std::optional<std::string> trailer;
        bool proves;
    } cases[] = {
        {false, std::nullopt, false},
        {true, std::nullopt, false},
        {false, "=yend size=3 crc32=aca76043", true},
        {false, "=yend size=3", false},
        {false, "=yend crc32=aca76043", false},
        {false, "=yend size=3 pcrc32=aca76043", false},
        {false, "=yend size=x crc32=aca76043", false},
        {false, "=yend size=3 crc32=xyz", false},
        {true, "=yend size=3 pcrc32=aca76043", true},
        {true, "=yend size=3 crc32=aca76043", false},
        {true, "=yend pcrc32=aca76043 crc32=aca76043", false},
    };
    for (const auto& c : cases) {
        TSectionFacts facts;
        facts.IsPart = c.isPart;
        if (c.trailer)
            facts.Trailer = ReadTrailer(*c.trailer);
        EXPECT_EQ(TrailerProvesData(facts), c.proves)
            << c.trailer.value_or("no trailer") << (c.isPart ? " of a part" : "");
    }
}
