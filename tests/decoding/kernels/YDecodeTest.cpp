#include "decoding/kernels/Kernels.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// Decodes a whole line, finishing a dangling "=" as a line end does.
std::string DecodeWhole(const std::string& line) {
    std::string out(line.size(), '\0');
    bool escape = false;
    std::size_t n = Kernels().YDecode(line.data(), line.size(),
                                      reinterpret_cast<unsigned char*>(out.data()), escape);
    if (escape)
        out[n++] = static_cast<char>(DanglingEscapeByte);
    out.resize(n);
    return out;
}

} // namespace

TEST(YDecode, DecodesPlainBytesAndEveryEscape) {
    const struct {
        std::string line;
        std::string bytes;
    } cases[] = {
        {"", ""},
        {"r\x8f\x96\x96\x99", "Hello"},
        {"*", std::string(1, '\0')},
        {")", "\xFF"},
        {"=@", "\xD6"},                           // escaped NUL: byte 0xD6
        {"=J", "\xE0"},                           // escaped LF: byte 0xE0
        {"=M", "\xE3"},                           // escaped CR: byte 0xE3
        {"=}", "\x13"},                           // escaped "=": byte 0x13
        {"==", "\xD3"},                           // "=" escapes even another "="
        {"=", "\x96"},                            // a dangling "=" at the line's end
        {"a=", "\x37\x96"},                       // ... after data
        {"===", "\xD3\x96"},                      // a pair, then a dangling one
        {"\t .", std::string("\xDF\xF6\x04", 3)}, // tab, space and dot are data
        {std::string("\x01\xFF", 2), std::string("\xD7\xD5", 2)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeWhole(c.line), c.bytes) << c.line;
}

TEST(YDecode, PiecesOfAnySizeGiveTheWholeLine) {
    // Escapes at every offset, so some piece boundary falls between "=" and its byte.
    std::string line;
    for (int i = 0; i < 40; ++i)
        line += std::string(static_cast<std::size_t>(i % 5), 'k') + "=J";
    line += "=";
    const std::string whole = DecodeWhole(line);
    for (std::size_t piece = 1; piece <= line.size(); ++piece) {
        std::string out(line.size(), '\0');
        auto* dst = reinterpret_cast<unsigned char*>(out.data());
        std::size_t n = 0;
        bool escape = false;
        for (std::size_t at = 0; at < line.size(); at += piece)
            n += Kernels().YDecode(line.data() + at, std::min(piece, line.size() - at), dst + n,
                                   escape);
        if (escape)
            dst[n++] = DanglingEscapeByte;
        out.resize(n);
        EXPECT_EQ(out, whole) << "pieces of " << piece;
    }
}

TEST(YDecode, InvertsTheEncoder) {
    const std::string data = RandomBytes(5000, 7);
    EXPECT_EQ(DecodeWhole(YEncodeOneLine(data)), data);
}

namespace {

// Lines that stress every kernel: random bytes, runs of "=", escapes at every offset, and every
// byte value after an "=".
std::vector<std::string> AdversarialLines() {
    std::vector<std::string> lines;
    std::mt19937 random(99);
    const std::string alphabet = "=y\r\n\0\x01*)=@JM}a"s;
    for (std::size_t length = 0; length <= 600; ++length) {
        lines.push_back(RandomBytes(length, static_cast<std::uint32_t>(length)));
        std::string dense(length, '\0');
        for (char& c : dense)
            c = alphabet[random() % alphabet.size()];
        lines.push_back(dense);
        std::string equals(length, 'k');
        if (length > 0)
            equals[random() % length] = '=';
        if (length > 0)
            equals.back() = '=';
        lines.push_back(equals);
    }
    for (std::size_t at = 0; at < 100; ++at) {
        std::string line(100, 'q');
        line[at] = '=';
        lines.push_back(line);
        lines.push_back(std::string(at, '='));
    }
    std::string everyByte;
    for (int c = 0; c < 256; ++c)
        everyByte += "="s + static_cast<char>(c) + static_cast<char>(c);
    lines.push_back(everyByte);
    // Built, not drawn: every short run of the bytes that matter, at every offset across two block
    // edges, both ending the line and with a block's worth after it.
    for (const std::string& run : ShortRuns())
        for (std::size_t at = 0; at <= 66; ++at) {
            lines.push_back(std::string(at, 'k') + run);
            lines.push_back(std::string(at, 'k') + run + std::string(66, 'k'));
        }
    return lines;
}

} // namespace

TEST(YDecode, EveryKernelGivesTheScalarBytes) {
    const auto sets = KernelSets();
    ASSERT_STREQ(sets.front().Name, "scalar");
    const auto reference = sets.front().YDecode;
    // The line and the room it may write both end at a guard page: a read or write past them
    // faults.
    TGuardedBytes source(1 << 16), target(1 << 16);
    for (const std::string& line : AdversarialLines()) {
        const char* src = source.Place(line);
        unsigned char* dst = target.Last(line.size() + YDecodeOverrun);
        for (const bool escapeIn : {false, true}) {
            std::vector<unsigned char> expected(line.size() + YDecodeOverrun);
            bool expectedEscape = escapeIn;
            expected.resize(reference(line.data(), line.size(), expected.data(), expectedEscape));
            for (const TKernelSet& set : sets.subspan(1)) {
                bool gotEscape = escapeIn;
                const std::size_t n = set.YDecode(src, line.size(), dst, gotEscape);
                ASSERT_EQ(std::vector<unsigned char>(dst, dst + n), expected)
                    << set.Name << " on " << testing::PrintToString(line) << " escape in "
                    << escapeIn;
                ASSERT_EQ(gotEscape, expectedEscape) << set.Name;
            }
        }
    }
}

#ifdef QUARLIN_X86_SIMD
// Each vector set is listed exactly where the CPU has what it needs, slowest first, so that the
// fastest one it runs is the program's and none that would fault is ever chosen.
TEST(Kernels, ListsEverySetThisCpuRunsFromTheSlowest) {
    const auto has = [](std::initializer_list<bool> features) {
        return std::all_of(features.begin(), features.end(), [](bool f) { return f; });
    };
    const bool popcnt = __builtin_cpu_supports("popcnt");
    const bool avx2 = has({__builtin_cpu_supports("avx2") != 0, __builtin_cpu_supports("bmi") != 0,
                           __builtin_cpu_supports("bmi2") != 0, popcnt});
    std::vector<std::string> expected{"scalar", "sse2"};
    if (has({__builtin_cpu_supports("ssse3") != 0, popcnt}))
        expected.push_back("ssse3");
    if (avx2)
        expected.push_back("avx2");
    if (avx2 &&
        has({__builtin_cpu_supports("avx512f") != 0, __builtin_cpu_supports("avx512bw") != 0,
             __builtin_cpu_supports("avx512vl") != 0, __builtin_cpu_supports("avx512vbmi2") != 0}))
        expected.push_back("avx512");
    std::vector<std::string> listed;
    for (const TKernelSet& set : KernelSets())
        listed.push_back(set.Name);
    EXPECT_EQ(listed, expected);
}
#endif

TEST(Kernels, TheOverrideNamesASetThisCpuRunsOrLeavesTheFastest) {
    const auto sets = KernelSets();
    for (const TKernelSet& set : sets)
        EXPECT_STREQ(ChooseKernels(set.Name).Name, set.Name);
    for (const char* other : {static_cast<const char*>(nullptr), "", "bogus", "AVX2", "neon"})
        EXPECT_STREQ(ChooseKernels(other).Name, sets.back().Name) << (other ? other : "none");
    // The program's own choice is one of them.
    EXPECT_STREQ(Kernels().Name, ChooseKernels(std::getenv("QUARLIN_KERNELS")).Name);
}
