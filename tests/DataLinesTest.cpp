/*
 * Tests the decoding of a run of whole yEnc lines held in one buffer. The first test feeds seeded
 * random text from MixedText to YDecodeLinesGeneric and YDecodeLinesAvx2 and takes the generic
 * result as the expected one. The second gives the generic path fixed texts with known counts and
 * bytes, so that the reference is itself pinned down.
 */
#include "decoding/DataLines.h"
#include "decoding/Simd.h"
#include "decoding/YDecode.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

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
            // The new length runs from 0 to the whole line, so the cut may part a "=" from the
            // byte it escapes.
            line.resize(random() % (line.size() + 1));
            text += line;
            break;
        }
        default:
            text += YEncodeOneLine(RandomBytes(80 + random() % 60, random()));
        }
        // The mark lands up to 39 bytes before the end of the text, so it may also fall into an
        // earlier line or split a CR LF. The min keeps the position from wrapping below zero while
        // the text is short.
        if (random() % 7 == 0) // a mark inside an ordinary line
            text.insert(text.size() - std::min<std::size_t>(text.size(), random() % 40),
                        random() % 2 ? "=yend" : "=y");
        text += breaks[random() % std::size(breaks)];
    }
    return text;
}

} // namespace

TEST(DataLines, TheFusedKernelStopsAndDecodesAsTheLineByLinePath) {
#ifdef QUARLIN_X86_SIMD
    if (!HasAvx2())
        GTEST_SKIP() << "this CPU has no AVX2";
    std::mt19937 random(5);
    for (int round = 0; round < 3000; ++round) {
        std::string text = MixedText(random, 1 + random() % 12);
        text.resize(random() % (text.size() + 1)); // the reader's buffer may end anywhere
        // Half the rounds give 65536 bytes of room, the others 0 to 399, so that the room can run
        // out before the text does.
        const std::size_t room = random() % 2 ? 1 << 16 : random() % 400;
        std::vector<unsigned char> expected(room + 64), got(room + 64);
        const TLinesDecoded want =
            YDecodeLinesGeneric(text.data(), text.size(), expected.data(), room);
        const TLinesDecoded have = YDecodeLinesAvx2(text.data(), text.size(), got.data(), room);
        ASSERT_EQ(have.Consumed, want.Consumed) << testing::PrintToString(text) << " room " << room;
        ASSERT_EQ(have.Lines, want.Lines);
        ASSERT_EQ(have.Written, want.Written);
        // Only the bytes reported as written are compared; the rest of each buffer is no part of
        // the result.
        expected.resize(want.Written);
        got.resize(have.Written);
        ASSERT_EQ(got, expected) << testing::PrintToString(text);
    }
#else
    GTEST_SKIP() << "no vector kernels on this architecture";
#endif
}

TEST(DataLines, StopsBeforeHeadersTrailersAndLinesNotWhollyRead) {
    // In the first case "rr" CR LF and "r" LF take 4 + 2 = 6 bytes and make 2 lines; "r" is 114,
    // and 114 - 42 = 72 is "H". In the sixth, the LF and the CR after it are two breaks with an
    // empty line between them, which makes 3 lines.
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
        {"r=\n\r==\r\n", 8, 3, "H\x96\xD3"s},
        {"", 0, 0, ""},
    };
    for (const auto& c : cases) {
        std::vector<unsigned char> out(1024);
        const TLinesDecoded done =
            YDecodeLinesGeneric(c.text.data(), c.text.size(), out.data(), 1024);
        EXPECT_EQ(done.Consumed, c.consumed) << testing::PrintToString(c.text);
        EXPECT_EQ(done.Lines, c.lines) << testing::PrintToString(c.text);
        EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<long>(done.Written)), c.bytes)
            << testing::PrintToString(c.text);
    }
}
