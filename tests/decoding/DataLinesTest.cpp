#include "decoding/DataLines.h"
#include "decoding/files/OutputFile.h"
#include "decoding/kernels/Kernels.h"

#include "TestSupport.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// Text made of every kind of line the scan meets, with every kind of break between them.
std::string MixedText(std::mt19937& random, std::size_t lines) {
    const std::string kinds[] = {
        "",
        "=",
        "x=",
        "==",
        "a==b",
        "=y",
        "=yen",
        "ab=yend",
        "=yend size=5",
        "=ybegin size=1 name=a",
        " =ybegin",
        "=ybegi",
        "=ypart begin=1",
        "abc=\x00"s,
        "=\r"s,
        "=}=J=M=@",
    };
    const std::string breaks[] = {"\r\n", "\n", "\r", "\n\r"};
    std::string text;
    for (std::size_t i = 0; i < lines; ++i) {
        switch (random() % 4) {
        case 0:
            text += kinds[random() % std::size(kinds)];
            break;
        case 1: { // an encoded line, cut anywhere
            std::string line = YEncodeOneLine(RandomBytes(random() % 300, random()));
            line.resize(random() % (line.size() + 1));
            text += line;
            break;
        }
        default:
            text += YEncodeOneLine(RandomBytes(80 + random() % 60, random()));
        }
        if (random() % 7 == 0) // a mark inside an ordinary line
            text.insert(text.size() - std::min<std::size_t>(text.size(), random() % 40),
                        random() % 2 ? "=yend" : "=y");
        text += breaks[random() % std::size(breaks)];
    }
    return text;
}

// Runs every kernel on a text and a room that both end at a guard page, so that reading past the
// text or writing past the room faults, and compares each with the line-by-line path.
class TLinesChecker {
  public:
    testing::AssertionResult Matches(const std::string& text, std::size_t room) {
        FExpected.resize(room);
        const TLinesDecoded want =
            ScalarKernels.YDecodeLines(text.data(), text.size(), FExpected.data(), room);
        const char* source = FText.Place(text);
        unsigned char* out = FOut.Last(room);
        for (const TKernelSet& set : KernelSets().subspan(1)) {
            const TLinesDecoded have = set.YDecodeLines(source, text.size(), out, room);
            if (have.Consumed != want.Consumed || have.Lines != want.Lines ||
                have.Written != want.Written ||
                !std::equal(out, out + want.Written, FExpected.begin()))
                return testing::AssertionFailure()
                       << set.Name << " took " << have.Lines << " lines, " << have.Consumed
                       << " bytes, wrote " << have.Written << "; line by line takes " << want.Lines
                       << ", " << want.Consumed << ", writes " << want.Written << "; on "
                       << testing::PrintToString(text) << " with room " << room;
        }
        return testing::AssertionSuccess();
    }

  private:
    TGuardedBytes FText{1 << 16}, FOut{1 << 16};
    std::vector<unsigned char> FExpected;
};

constexpr std::size_t AmpleRoom = 1 << 16;

// The marks of header and trailer lines, whole and cut short, next to other "=y" and escapes.
const std::string Marks[] = {"=ybegin ", "=ybegi",  "=yend", "=yen",   "=ypart ",
                             "=y=yend",  "=yend=y", "==y",   "=y\r\n", "\r\n\r\n"};

} // namespace

TEST(DataLines, EveryKernelStopsAndDecodesAsTheLineByLinePathOnRandomText) {
    TLinesChecker checker;
    std::mt19937 random(5);
    for (int round = 0; round < 3000; ++round) {
        std::string text = MixedText(random, 1 + random() % 12);
        text.resize(random() % (text.size() + 1)); // the reader's buffer may end anywhere
        const std::size_t room = random() % 2 ? AmpleRoom : random() % 400;
        ASSERT_TRUE(checker.Matches(text, room));
    }
}

TEST(DataLines, EveryKernelMatchesTheLineByLinePathAtEveryBlockEdge) {
    TLinesChecker checker;
    std::vector<std::string> inserts(std::begin(Marks), std::end(Marks));
    for (const std::string& run : ShortRuns())
        inserts.push_back(run);
    // The bytes sit at every offset across two block edges, with enough text after them for the
    // vector path: every run at the text's start, and the shorter ones also in a line that starts
    // mid-block, after a CR LF or a lone LF.
    const struct {
        std::string lead;
        std::size_t longestRun;
    } starts[] = {{"", 3}, {std::string(40, 'k') + "\r\n", 2}, {std::string(12, 'k') + "\n", 2}};
    const std::string after = std::string(20, 'k') + "\r\n" + std::string(70, 'm') + "\r\n" +
                              std::string(70, 'n') + "\r\n";
    for (const auto& start : starts)
        for (std::size_t at = 0; at <= 66; ++at)
            for (std::size_t i = 0; i < inserts.size(); ++i) {
                if (i >= std::size(Marks) && inserts[i].size() > start.longestRun)
                    continue;
                ASSERT_TRUE(checker.Matches(start.lead + std::string(at, 'k') + inserts[i] + after,
                                            AmpleRoom));
            }
}

TEST(DataLines, EveryKernelMatchesTheLineByLinePathAtTheEndOfTheTextAndOfTheRoom) {
    TLinesChecker checker;
    const std::string inserts[] = {"=", "\r", "\n", "\r\n", "\n\r", "==", "=\r", "=y", "=yend"};
    std::string lines;
    for (int i = 0; i < 4; ++i)
        lines += std::string(20, 'k') + "\r\n";
    // The text as the reader's buffer may end: at every byte up to 66 past the insert.
    for (const std::string& insert : inserts)
        for (std::size_t at = 0; at <= 66; ++at) {
            const std::string text = std::string(at, 'k') + insert + lines;
            for (std::size_t cut = at; cut <= at + insert.size() + 66; ++cut)
                ASSERT_TRUE(checker.Matches(text.substr(0, cut), AmpleRoom));
        }
    // Lines around the block size, with escapes and a dangling "=", given every room up to more
    // than they need.
    std::string text;
    for (const std::size_t length : {0, 1, 31, 32, 33, 63, 64, 65, 97})
        text += std::string(length, 'k') + "=}" + std::string(length % 7, 'k') + "=\r\n";
    for (std::size_t room = 0; room <= text.size() + YDecodeOverrun + 64; ++room)
        ASSERT_TRUE(checker.Matches(text, room));
}

// Lines of lengths that put their breaks, CR LF pairs split across blocks included, at every place
// in a block, given every room up to more than they need and cut at every byte.
TEST(DataLines, EveryKernelMatchesTheLineByLinePathAtEveryRoomAndEndOfLinesOfEachLength) {
    TLinesChecker checker;
    for (const std::size_t lineLength : {128, 127, 61, 64, 200}) {
        const std::string text = YEncodeLines(RandomBytes(1500, 3), lineLength) + "=yend\r\n";
        for (std::size_t room = 0; room <= text.size() + 100; ++room)
            ASSERT_TRUE(checker.Matches(text, room)) << "lines of " << lineLength;
        for (std::size_t end = 0; end <= text.size(); ++end)
            ASSERT_TRUE(checker.Matches(text.substr(0, end), AmpleRoom))
                << "lines of " << lineLength;
    }
}

// Lines of 16 or 32 bytes end at the same place in every block of that width, for more blocks than
// a byte can count lines at one place: a vector form that sums them so must count them before it
// overflows.
TEST(DataLines, EveryKernelCountsTheLinesOfLongRunsOfShortLines) {
    TLinesChecker checker;
    for (const std::size_t lineLength : {16, 32}) {
        std::string text;
        for (int i = 0; i < 1200; ++i)
            text += std::string(lineLength - 2, 'k') + "\r\n";
        ASSERT_TRUE(checker.Matches(text, AmpleRoom)) << "lines of " << lineLength;
    }
}

TEST(DataLines, StopsBeforeHeadersTrailersAndLinesNotWhollyRead) {
    const std::string hundred(100, 'r');
    const struct {
        std::string text;
        std::size_t consumed, lines;
        std::string bytes;
    } cases[] = {
        {"rr\r\nr\n=yend\r\nr\r\n", 6, 2, "HHH"},
        {"r\r\n=ybegin x\r\n", 3, 1, "H"},
        {"r\rx=yendx\r", 2, 1, "H"},
        {"r\n\nr", 3, 2, "H"}, // the last line has no break yet
        {"r\nr\r", 2, 1, "H"}, // a CR at the end may be half of a CR LF
        {std::string(31, 'r') + "\r", 0, 0, ""},
        {hundred + "\r\n" + std::string(31, 'r') + "\r", 102, 1, std::string(100, 'H')},
        {"r=\n\r==\r\n", 8, 3, "H\x96\xD3"s},
        // "==" across a block edge
        {std::string(31, 'r') + "==" + std::string(31, 'r') + "\r\n" + hundred + "\r\n", 168, 2,
         std::string(31, 'H') + "\xD3" + std::string(131, 'H')},
        // "=yen" without its "d" is data, even in a line that fills a block
        {std::string(40, 'r') + "=yenr\r\n" + hundred + "\r\n", 149, 2,
         std::string(40, 'H') + "\x0F;DH" + std::string(100, 'H')},
        // "=yend" after another "=y" of its block still makes a trailer
        {"rr\r\n" + std::string(8, 'r') + "=yr=yend" + hundred + "\r\n" + hundred + "\r\n", 4, 1,
         "HH"},
        {"", 0, 0, ""},
        // A line that begins with "..", which a raw capture's NNTP may have stuffed, is the
        // line-by-line path's; one that begins with a single "." is data.
        {"rr\r\n..r\r\nr\r\n", 4, 1, "HH"},
        {"..r\r\n" + hundred + "\r\n", 0, 0, ""},
        {".r\n..\r\n", 3, 1, "\x04H"},
        {hundred + "\r\n" + hundred + "\n..r\r\n", 203, 2, std::string(200, 'H')},
        // Well inside a long run of lines, where the vector forms stream.
        {hundred + "\r\n" + hundred + "\r\n..r\r\n" + hundred + "\r\n" + hundred + "\r\n" +
             hundred + "\r\n" + hundred + "\r\n",
         204, 2, std::string(200, 'H')},
    };
    for (const TKernelSet& set : KernelSets())
        for (const auto& c : cases) {
            std::vector<unsigned char> out(1024);
            const TLinesDecoded done =
                set.YDecodeLines(c.text.data(), c.text.size(), out.data(), 1024);
            EXPECT_EQ(done.Consumed, c.consumed)
                << set.Name << " on " << testing::PrintToString(c.text);
            EXPECT_EQ(done.Lines, c.lines) << set.Name << " on " << testing::PrintToString(c.text);
            EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<long>(done.Written)),
                      c.bytes)
                << set.Name << " on " << testing::PrintToString(c.text);
        }
}

TEST(DecodeLine, WritesLinesLongerThanTheBufferWholeAndInOrder) {
    TTempDir dir;
    const std::string data = RandomBytes(3 * TOutputFile::BufferSize, 3);
    const std::string line = YEncodeOneLine(data) + "="; // and a dangling escape at the very end
    TOutputFile file = OpenOutputFile(dir / "out.bin", 0, {});
    DecodeLine(line, file);
    DecodeLine("", file);
    DecodeLine("r", file);
    file.Close();
    EXPECT_TRUE(ReadFile(dir / "out.bin") == data + "\x96" + "H"); // too long to print
}

TEST(DecodeLine, CarriesAnEscapeAcrossThePiecesOfALineLongerThanAReserve) {
    TTempDir dir;
    // The "=" at every offset around where one Reserve ends and the next begins, escaping a byte
    // or dangling at the line's end.
    for (std::size_t at = DecodeLinePiece - 3; at <= DecodeLinePiece + 3; ++at)
        for (const bool dangling : {false, true}) {
            const std::string line = std::string(at, 'r') + (dangling ? "=" : "=}rr");
            const std::string bytes = std::string(at, 'H') + (dangling ? "\x96" : "\x13HH");
            TOutputFile file = OpenOutputFile(dir / "out.bin", 0, {});
            DecodeLine(line, file);
            file.Close();
            const std::string written = ReadFile(dir / "out.bin");
            EXPECT_EQ(written.size(), bytes.size()) << "= at " << at;
            EXPECT_TRUE(written == bytes) << "= at " << at; // too long to print
            unlink((dir / "out.bin").c_str());
        }
}
