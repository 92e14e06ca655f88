// Built with -mssse3 -mpopcnt; nothing here runs unless the CPU has both (see Dispatch.cpp). These
// are the AVX2 set's kernels a 16-byte lane at a time, for the CPUs with a byte shuffle but no
// AVX2: Atom, Celeron and Pentium chips, and desktops from before 2013.
#include "decoding/kernels/Kernels.h"
#include "decoding/kernels/LaneShuffles.h"

#ifdef QUARLIN_X86_SIMD
#include <tmmintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

__m128i Load(const char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

__m128i Is(__m128i v, char c) {
    return _mm_cmpeq_epi8(v, _mm_set1_epi8(c));
}

std::uint32_t MaskOf(__m128i v) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(v));
}

bool AllZero(__m128i v) {
    return MaskOf(_mm_cmpeq_epi8(v, _mm_setzero_si128())) == 0xFFFF;
}

struct TSsse3 {
    using Type = __m128i;
    static constexpr int Width = 16;
    static Type Load(const char* p) { return ::Load(p); }
    static unsigned Mask(Type v, char c) { return MaskOf(Is(v, c)); }
};

#include "decoding/kernels/SimdKernels.inc"

// Stores the bytes of a lane whose bits in kept are set at out, and returns their end.
[[gnu::always_inline]] inline unsigned char*
PackLane(const TLaneShuffles& table, unsigned char* out, __m128i decoded, std::uint32_t kept) {
    const __m128i shuffle =
        _mm_load_si128(reinterpret_cast<const __m128i*>(table.Shuffle[kept & 0x7FFF]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(decoded, shuffle));
    return out + __builtin_popcount(kept);
}

// v less 42, and less 64 more where escaped is 0xFF.
__m128i DecodeLane(__m128i v, __m128i escaped) {
    return _mm_sub_epi8(_mm_sub_epi8(v, _mm_set1_epi8(42)),
                        _mm_and_si128(escaped, _mm_set1_epi8(64)));
}

// One bit of mask to one byte of 0xFF, for the low 16 bits.
__m128i ExpandBits(std::uint32_t mask) {
    const __m128i spread =
        _mm_shuffle_epi8(_mm_cvtsi32_si128(static_cast<int>(mask)),
                         _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1));
    const __m128i bits = _mm_set1_epi64x(static_cast<long long>(0x8040201008040201ull));
    return _mm_cmpeq_epi8(_mm_and_si128(spread, bits), bits);
}

} // namespace

// A lane of 16 bytes at a time, without branching on the data, as the AVX2 set's YDecodeAvx2.
std::size_t YDecodeSsse3(const char* src, std::size_t len, unsigned char* dst, bool& escape) {
    const TLaneShuffles& table = LaneShuffles();
    unsigned char* out = dst;
    const char* p = src;
    const char* end = src + len;
    std::uint32_t carry = escape ? 1 : 0;
    while (end - p >= 16) {
        const __m128i v = Load(p);
        const std::uint32_t equals = MaskOf(Is(v, '='));
        const std::uint32_t escaped = (equals << 1 | carry) & 0xFFFF;
        if (equals & escaped) {
            bool pending = carry != 0;
            out += YDecodeScalar(p, 16, out, pending);
            carry = pending ? 1 : 0;
            p += 16;
            continue;
        }
        carry = equals >> 15;
        out = PackLane(table, out, DecodeLane(v, ExpandBits(escaped)), ~equals & 0xFFFF);
        p += 16;
    }
    escape = carry != 0;
    return static_cast<std::size_t>(out - dst) +
           YDecodeScalar(p, static_cast<std::size_t>(end - p), out, escape);
}

namespace {

// One 16-byte block of the line stream, read but not yet stored, as the AVX2 set's.
struct TLinesBlock {
    __m128i Decoded;
    __m128i Handoff;    // nonzero where a byte is "=", "y" or a break right after an "=", or
                        // a "." right after a break
    __m128i Ends;       // 0xFF at each LF and right after each CR that no LF follows
    std::uint32_t Kept; // all but "=" and line breaks
};

[[gnu::always_inline]] inline TLinesBlock ReadLinesBlock(const char* p) {
    const __m128i v = Load(p);
    const __m128i before = Load(p - 1);
    const __m128i lf = Is(v, '\n');
    const __m128i breaks = _mm_or_si128(Is(v, '\r'), lf);
    const __m128i removed = _mm_or_si128(breaks, Is(v, '='));
    const __m128i escaped = Is(before, '=');
    const __m128i dotFirst =
        _mm_and_si128(Is(v, '.'), _mm_or_si128(Is(before, '\r'), Is(before, '\n')));
    return {DecodeLane(v, escaped),
            _mm_or_si128(_mm_and_si128(escaped, _mm_or_si128(removed, Is(v, 'y'))), dotFirst),
            _mm_or_si128(lf, Is(before, '\r')), ~MaskOf(removed) & 0xFFFF};
}

// The line count of a block, as two 64-bit sums, from the sum of one or more blocks' Ends.
__m128i CountEnds(__m128i ends) {
    return _mm_sad_epu8(_mm_sub_epi8(_mm_setzero_si128(), ends), _mm_setzero_si128());
}

} // namespace

// The text as one stream of 16-byte blocks, as the AVX2 set's YDecodeLinesAvx2 with half its
// width.
TLinesDecoded YDecodeLinesSsse3(const char* text, std::size_t len, unsigned char* out,
                                std::size_t room) {
    const TLaneShuffles& table = LaneShuffles();
    TLinesDecoded done;
    // Every block reads the byte before it: the first line of the text goes on its own.
    if (!YDecodeOneLine(Ssse3Kernels, text, len, out, room, done))
        return done;
    for (;;) {
        const std::ptrdiff_t start = static_cast<std::ptrdiff_t>(done.Consumed);
        const std::ptrdiff_t lastBlock = LastStreamVector<TSsse3>(len, room, done);
        std::ptrdiff_t at = start;
        unsigned char* o = out + done.Written;
        __m128i lines = _mm_setzero_si128();
        bool handoff = false;
        const auto clean = [](const TLinesBlock& first, const TLinesBlock& second) {
            return AllZero(_mm_or_si128(first.Handoff, second.Handoff));
        };
        while (!handoff && at <= lastBlock - 48) {
            // Runs of up to 63 turns, whose line ends a byte for each position counts.
            const std::ptrdiff_t runLast = std::min(lastBlock - 48, at + 62 * 64);
            __m128i ends = _mm_setzero_si128();
            // Four blocks a turn, tested a pair at a time: with only 16 registers, reading the
            // second pair before storing the first holds fewer of them than one test for all four,
            // and is faster than pairs alone (5.9 against 5.4 and 5.7 GB/s here).
            for (; at <= runLast; at += 64) {
                const TLinesBlock b0 = ReadLinesBlock(text + at);
                const TLinesBlock b1 = ReadLinesBlock(text + at + 16);
                if (!clean(b0, b1)) {
                    handoff = true;
                    break;
                }
                const TLinesBlock b2 = ReadLinesBlock(text + at + 32);
                const TLinesBlock b3 = ReadLinesBlock(text + at + 48);
                const bool rest = clean(b2, b3);
                o = PackLane(table, PackLane(table, o, b0.Decoded, b0.Kept), b1.Decoded, b1.Kept);
                ends = _mm_add_epi8(_mm_add_epi8(ends, b0.Ends), b1.Ends);
                if (!rest) {
                    at += 32;
                    handoff = true;
                    break;
                }
                o = PackLane(table, PackLane(table, o, b2.Decoded, b2.Kept), b3.Decoded, b3.Kept);
                ends = _mm_add_epi8(_mm_add_epi8(ends, b2.Ends), b3.Ends);
            }
            lines = _mm_add_epi64(lines, CountEnds(ends));
        }
        // The blocks left, and those before the one that stopped the turns.
        for (; at <= lastBlock; at += 16) {
            const TLinesBlock block = ReadLinesBlock(text + at);
            if (!AllZero(block.Handoff))
                break;
            o = PackLane(table, o, block.Decoded, block.Kept);
            lines = _mm_add_epi64(lines, CountEnds(block.Ends));
        }

        EndLineStream<TSsse3>(
            text, start, at, out, o,
            static_cast<std::size_t>(_mm_cvtsi128_si64(lines)) +
                static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(lines, lines))),
            done);
        if (!YDecodeOneLine(Ssse3Kernels, text, len, out, room, done))
            return done;
    }
}
#endif
