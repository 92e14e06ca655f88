// Built with -mavx2; nothing here runs unless the CPU has AVX2 (see Dispatch.cpp).
#include "decoding/kernels/Kernels.h"
#include "decoding/kernels/LaneShuffles.h"

#ifdef QUARLIN_X86_SIMD
#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace {

struct TAvx2 {
    using Type = __m256i;
    static constexpr int Width = 32;
    static Type Load(const char* p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    static void Store(unsigned char* p, Type v) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    }
    static unsigned Mask(Type v, char c) {
        return static_cast<unsigned>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(c))));
    }
    static Type Minus42(Type v) { return _mm256_sub_epi8(v, _mm256_set1_epi8(42)); }
};

#include "decoding/kernels/SimdKernels.inc"

} // namespace

namespace {

// The shuffle at offset bytes into the table, a multiple of 16.
[[gnu::always_inline]] inline __m128i LaneShuffleAt(const TLaneShuffles& table,
                                                    std::uint32_t offset) {
    return _mm_load_si128(
        reinterpret_cast<const __m128i*>(reinterpret_cast<const unsigned char*>(&table) + offset));
}

// One bit of mask to one byte of 0xFF, for all 32 bits.
__m256i ExpandBits(std::uint32_t mask) {
    const __m256i spread =
        _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(mask)),
                            _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2,
                                             2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3));
    const __m256i bits = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201ull));
    return _mm256_cmpeq_epi8(_mm256_and_si256(spread, bits), bits);
}

// Stores the bytes of a block whose bits in kept are set at out, and returns their end: each lane
// packed with a 128-bit shuffle straight from the table, which takes fewer steps than joining the
// two into one 256-bit shuffle, and stored whole, the second right after the first's kept bytes.
// The table offsets are each the mask rotated, which leaves it as it is for the other, and masked.
[[gnu::always_inline]] inline unsigned char*
PackBlock(const TLaneShuffles& table, unsigned char* out, __m256i decoded, std::uint32_t kept) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_shuffle_epi8(_mm256_castsi256_si128(decoded),
                                      LaneShuffleAt(table, std::rotl(kept, 4) & 0x7FFF0)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + __builtin_popcount(kept & 0xFFFF)),
                     _mm_shuffle_epi8(_mm256_extracti128_si256(decoded, 1),
                                      LaneShuffleAt(table, std::rotr(kept, 12) & 0x7FFF0)));
    return out + __builtin_popcount(kept);
}

// v less 42, and less 64 more where escaped has its bit.
__m256i DecodeBlock(__m256i v, std::uint32_t escaped) {
    return _mm256_sub_epi8(TAvx2::Minus42(v),
                           _mm256_and_si256(ExpandBits(escaped), _mm256_set1_epi8(64)));
}

} // namespace

// A block of 32 bytes at a time, without branching on the data: every byte gets 42 taken off, the
// bytes after an "=" 64 more, and the "=" themselves are packed out a 16-byte lane at a time, as
// the line stream below does. Only a block in which an "=" is itself escaped ("==", which no
// encoder writes) goes to the scalar loop.
std::size_t YDecodeAvx2(const char* src, std::size_t len, unsigned char* dst, bool& escape) {
    const TLaneShuffles& table = LaneShuffles();
    unsigned char* out = dst;
    const char* p = src;
    const char* end = src + len;
    std::uint32_t carry = escape ? 1 : 0;
    while (end - p >= 32) {
        const __m256i v = TAvx2::Load(p);
        const std::uint32_t equals = TAvx2::Mask(v, '=');
        const std::uint32_t escaped = (equals << 1) | carry;
        if (equals & escaped) {
            bool pending = carry != 0;
            out += YDecodeScalar(p, 32, out, pending);
            carry = pending ? 1 : 0;
            p += 32;
            continue;
        }
        carry = equals >> 31;
        out = PackBlock(table, out, DecodeBlock(v, escaped), ~equals);
        p += 32;
    }
    escape = carry != 0;
    return static_cast<std::size_t>(out - dst) +
           YDecodeSse2(p, static_cast<std::size_t>(end - p), out, escape);
}
const char* FindLineBreakAvx2(const char* text, const char* end) {
    return FindBreakVectors<TAvx2>(text, end);
}
bool HasTrailerMarkAvx2(const char* text, const char* end) {
    return HasTrailerVectors<TAvx2>(text, end);
}

namespace {

// One 32-byte block of the line stream, read but not yet stored.
struct TLinesBlock {
    __m256i Decoded;
    __m256i Handoff; // nonzero where a byte is "=", "y" or a break right after an "=", or
                     // a "." right after a break
    // 0xFF at each LF and right after each CR that no LF follows: one for each line that ends,
    // in one instruction, though a lone CR's is counted a byte late.
    __m256i Ends;
    std::uint32_t Kept; // all but "=" and line breaks
};

// Reads the block at p, and the byte before it, which tells whether the first byte is escaped
// or the second half of a CR LF.
[[gnu::always_inline]] inline TLinesBlock ReadLinesBlock(const char* p) {
    const __m256i v = TAvx2::Load(p);
    const __m256i before = TAvx2::Load(p - 1);
    auto is = [](__m256i x, char c) { return _mm256_cmpeq_epi8(x, _mm256_set1_epi8(c)); };
    const __m256i lf = is(v, '\n');
    const __m256i breaks = _mm256_or_si256(is(v, '\r'), lf);
    const __m256i removed = _mm256_or_si256(breaks, is(v, '='));
    const __m256i escaped = is(before, '=');
    const __m256i decoded = _mm256_sub_epi8(
        v, _mm256_blendv_epi8(_mm256_set1_epi8(42), _mm256_set1_epi8(106), escaped));
    // A line that begins with "." is for YDecodeOneLine too, which takes it unless it is "..".
    const __m256i dotFirst =
        _mm256_and_si256(is(v, '.'), _mm256_or_si256(is(before, '\r'), is(before, '\n')));
    return {
        decoded,
        _mm256_or_si256(_mm256_and_si256(escaped, _mm256_or_si256(removed, is(v, 'y'))), dotFirst),
        _mm256_or_si256(lf, is(before, '\r')),
        ~static_cast<std::uint32_t>(_mm256_movemask_epi8(removed))};
}

// The line count of a block, as four 64-bit sums, from the sum of one or more blocks' 0xFF at each
// line's end: minus the count at each position.
__m256i CountEnds(__m256i ends) {
    return _mm256_sad_epu8(_mm256_sub_epi8(_mm256_setzero_si256(), ends), _mm256_setzero_si256());
}

} // namespace

// The text as one stream of 32-byte blocks, four a turn, as the AVX-512 kernel: the bytes after an
// "=" get 64 more taken off, "=" and line breaks are packed out by a table shuffle for each lane,
// and lines are counted in a vector; where the current line starts is worked out only when the
// stream stops. Every header and trailer line holds "=y", and nothing an encoder writes in data
// does, so a block with "=y" in it (or "==", or an "=" right before a break) hands its line to
// YDecodeOneLine, which decides it as the line-by-line path would; so do the lines near the end of
// the text or of the room.
TLinesDecoded YDecodeLinesAvx2(const char* text, std::size_t len, unsigned char* out,
                               std::size_t room) {
    const TLaneShuffles& table = LaneShuffles();
    TLinesDecoded done;
    // Every block reads the byte before it: the first line of the text goes on its own.
    if (!YDecodeOneLine(Avx2Kernels, text, len, out, room, done))
        return done;
    for (;;) {
        const std::ptrdiff_t start = static_cast<std::ptrdiff_t>(done.Consumed);
        const std::ptrdiff_t lastBlock = LastStreamVector<TAvx2>(len, room, done);
        std::ptrdiff_t at = start;
        unsigned char* o = out + done.Written;
        __m256i lines = _mm256_setzero_si256();
        bool handoff = false;
        while (!handoff && at <= lastBlock - 32) {
            // Runs of up to 127 pairs, whose line ends a byte for each position counts.
            const std::ptrdiff_t runLast = std::min(lastBlock - 32, at + 126 * 64);
            __m256i ends = _mm256_setzero_si256();
            // Four blocks a turn while they last, with one test for all: then pairs.
            for (; at <= runLast - 64; at += 128) {
                const TLinesBlock b0 = ReadLinesBlock(text + at);
                const TLinesBlock b1 = ReadLinesBlock(text + at + 32);
                const TLinesBlock b2 = ReadLinesBlock(text + at + 64);
                const TLinesBlock b3 = ReadLinesBlock(text + at + 96);
                const __m256i all = _mm256_or_si256(_mm256_or_si256(b0.Handoff, b1.Handoff),
                                                    _mm256_or_si256(b2.Handoff, b3.Handoff));
                if (!_mm256_testz_si256(all, all))
                    break;
                o = PackBlock(table, PackBlock(table, o, b0.Decoded, b0.Kept), b1.Decoded, b1.Kept);
                o = PackBlock(table, PackBlock(table, o, b2.Decoded, b2.Kept), b3.Decoded, b3.Kept);
                ends = _mm256_add_epi8(_mm256_add_epi8(ends, b0.Ends), b1.Ends);
                ends = _mm256_add_epi8(_mm256_add_epi8(ends, b2.Ends), b3.Ends);
            }
            for (; at <= runLast; at += 64) {
                const TLinesBlock first = ReadLinesBlock(text + at);
                const TLinesBlock second = ReadLinesBlock(text + at + 32);
                const __m256i both = _mm256_or_si256(first.Handoff, second.Handoff);
                if (!_mm256_testz_si256(both, both)) {
                    handoff = true;
                    break;
                }
                o = PackBlock(table, PackBlock(table, o, first.Decoded, first.Kept), second.Decoded,
                              second.Kept);
                ends = _mm256_add_epi8(_mm256_add_epi8(ends, first.Ends), second.Ends);
            }
            lines = _mm256_add_epi64(lines, CountEnds(ends));
        }
        for (; !handoff && at <= lastBlock; at += 32) {
            const TLinesBlock block = ReadLinesBlock(text + at);
            if (!_mm256_testz_si256(block.Handoff, block.Handoff))
                break;
            o = PackBlock(table, o, block.Decoded, block.Kept);
            lines = _mm256_add_epi64(lines, CountEnds(block.Ends));
        }

        const __m128i sums =
            _mm_add_epi64(_mm256_castsi256_si128(lines), _mm256_extracti128_si256(lines, 1));
        EndLineStream<TAvx2>(text, start, at, out, o,
                             static_cast<std::size_t>(_mm_cvtsi128_si64(sums)) +
                                 static_cast<std::size_t>(_mm_extract_epi64(sums, 1)),
                             done);
        if (!YDecodeOneLine(Avx2Kernels, text, len, out, room, done))
            return done;
    }
}
#endif
