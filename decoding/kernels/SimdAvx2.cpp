// Built with -mavx2; nothing here runs unless the CPU has AVX2 (see Dispatch.cpp).
#include "decoding/kernels/Kernels.h"

#ifdef QUARLIN_X86_SIMD
#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// For each set of "=" positions within 8 bytes, the positions of the other bytes, in order: the
// shuffle that packs a group's decoded bytes together.
struct TPackTable {
    alignas(64) std::uint64_t Shuffle[256];
    // The same for the upper 8 bytes of a 16-byte lane.
    alignas(64) std::uint64_t ShuffleHigh[256];
    unsigned char Kept[256];

    constexpr TPackTable() : Shuffle{}, ShuffleHigh{}, Kept{} {
        for (unsigned removed = 0; removed < 256; ++removed) {
            std::uint64_t shuffle = 0;
            unsigned kept = 0;
            for (unsigned i = 0; i < 8; ++i)
                if (!(removed & (1u << i)))
                    shuffle |= std::uint64_t{i} << (8 * kept++);
            for (unsigned i = kept; i < 8; ++i)
                shuffle |= std::uint64_t{0x80} << (8 * i);
            Shuffle[removed] = shuffle;
            ShuffleHigh[removed] = shuffle | 0x0808080808080808ull;
            Kept[removed] = static_cast<unsigned char>(kept);
        }
    }
};

constexpr TPackTable PackTable;

// One bit of mask to one byte of 0xFF, for all 32 bits.
__m256i ExpandBits(std::uint32_t mask) {
    const __m256i spread =
        _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(mask)),
                            _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2,
                                             2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3));
    const __m256i bits = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201ull));
    return _mm256_cmpeq_epi8(_mm256_and_si256(spread, bits), bits);
}

// Stores the bytes of decoded whose bits in removed are clear, packed together, at out; returns the
// end of what it stored. Writes up to 32 bytes at out whatever it keeps.
unsigned char* PackStore(__m256i decoded, std::uint32_t removed, unsigned char* out) {
    const unsigned g0 = removed & 0xFF, g1 = (removed >> 8) & 0xFF, g2 = (removed >> 16) & 0xFF,
                   g3 = removed >> 24;
    // Each lane's shuffle from two 8-byte table entries, loaded straight into its halves.
    auto laneShuffle = [](unsigned lowGroup, unsigned highGroup) {
        const __m128i low =
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&PackTable.Shuffle[lowGroup]));
        return _mm_castpd_si128(
            _mm_loadh_pd(_mm_castsi128_pd(low),
                         reinterpret_cast<const double*>(&PackTable.ShuffleHigh[highGroup])));
    };
    const __m256i packed =
        _mm256_shuffle_epi8(decoded, _mm256_setr_m128i(laneShuffle(g0, g1), laneShuffle(g2, g3)));
    const __m128i low = _mm256_castsi256_si128(packed);
    const __m128i high = _mm256_extracti128_si256(packed, 1);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), low);
    out += PackTable.Kept[g0];
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_unpackhi_epi64(low, low));
    out += PackTable.Kept[g1];
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), high);
    out += PackTable.Kept[g2];
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_unpackhi_epi64(high, high));
    return out + PackTable.Kept[g3];
}

// v less 42, and less 64 more where escaped has its bit.
__m256i DecodeBlock(__m256i v, std::uint32_t escaped) {
    return _mm256_sub_epi8(TAvx2::Minus42(v),
                           _mm256_and_si256(ExpandBits(escaped), _mm256_set1_epi8(64)));
}

} // namespace

// A block of 32 bytes at a time, without branching on the data: every byte gets 42 taken off, the
// bytes after an "=" 64 more, and the "=" themselves are packed out 8 bytes at a time. Only a block
// in which an "=" is itself escaped ("==", which no encoder writes) goes to the scalar loop.
std::size_t YDecodeAvx2(const char* src, std::size_t len, unsigned char* dst, bool& escape) {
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
        out = PackStore(DecodeBlock(v, escaped), equals, out);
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

// The shuffles that pack the kept bytes of a 16-byte lane together, from its removal mask, one
// byte of it (8 positions) at a time. Low[g] lists the kept positions of the low 8 bytes and is 0
// past them; a load of 16 bytes at High[g] + 8 - k, with k the low half's kept count, lists the
// kept positions of the high 8 bytes from position k on and is 0 before it, so that the two
// OR together into the lane's shuffle.
struct TLanePackTable {
    alignas(64) std::uint64_t Low[256];
    alignas(64) unsigned char High[257][16];

    constexpr TLanePackTable() : Low{}, High{} {
        for (unsigned removed = 0; removed < 256; ++removed) {
            unsigned kept = 0;
            for (unsigned i = 0; i < 8; ++i)
                if (!(removed & (1u << i))) {
                    Low[removed] |= std::uint64_t{i} << (8 * kept);
                    High[removed][8 + kept++] = static_cast<unsigned char>(8 + i);
                }
            for (unsigned i = 8 + kept; i < 16; ++i)
                High[removed][i] = 0x80;
        }
    }
};

constexpr TLanePackTable LanePackTable;

// The shuffle for one lane with removal mask bits lane (16 of them).
[[gnu::always_inline]] inline __m128i LaneShuffle(unsigned lane) {
    const unsigned low = lane & 0xFF, high = lane >> 8;
    const __m128i first =
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&LanePackTable.Low[low]));
    const __m128i second = _mm_loadu_si128(
        reinterpret_cast<const __m128i*>(&LanePackTable.High[high][__builtin_popcount(low)]));
    return _mm_or_si128(first, second);
}

// One 32-byte block of the line stream, read but not yet stored.
struct TLinesBlock {
    __m256i Decoded;
    __m256i Handoff;       // nonzero where a byte is "=", "y" or a break right after an "="
    std::uint32_t Removed; // "=" and line breaks
    std::uint32_t Ends;    // the breaks that end a line: all but the LF of a CR LF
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
    const __m256i ends = _mm256_andnot_si256(_mm256_and_si256(lf, is(before, '\r')), breaks);
    const __m256i decoded = _mm256_sub_epi8(
        v, _mm256_blendv_epi8(_mm256_set1_epi8(42), _mm256_set1_epi8(106), escaped));
    return {decoded, _mm256_and_si256(escaped, _mm256_or_si256(removed, is(v, 'y'))),
            static_cast<std::uint32_t>(_mm256_movemask_epi8(removed)),
            static_cast<std::uint32_t>(_mm256_movemask_epi8(ends))};
}

// Where a stream of whole data lines has got to, in the kernel's locals, clear of the stores
// through Out, which may alias anything in memory.
struct TAvx2Stream {
    std::ptrdiff_t At; // the next block, from the start of the text
    unsigned char* Out;
    std::size_t Lines;
    std::ptrdiff_t LastEnded; // the last block that ended a line
};

// Stores a block's kept bytes, each lane packed with one shuffle and stored whole, and counts
// its lines; no branch on the data.
[[gnu::always_inline]] inline void StoreLinesBlock(TAvx2Stream& stream, const TLinesBlock& block) {
    const std::uint32_t removed = block.Removed;
    const __m256i shuffle = _mm256_inserti128_si256(
        _mm256_castsi128_si256(LaneShuffle(removed & 0xFFFF)), LaneShuffle(removed >> 16), 1);
    const __m256i packed = _mm256_shuffle_epi8(block.Decoded, shuffle);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(stream.Out), _mm256_castsi256_si128(packed));
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(stream.Out + 16 - __builtin_popcount(removed & 0xFFFF)),
        _mm256_extracti128_si256(packed, 1));
    stream.Out += 32 - __builtin_popcount(removed);
    stream.Lines += static_cast<std::size_t>(__builtin_popcount(block.Ends));
    stream.LastEnded = block.Ends != 0 ? stream.At : stream.LastEnded;
    stream.At += 32;
}

// How many "=" the n bytes at p hold; the 32 bytes that end at p + n are in the text.
std::size_t CountEqualsAvx2(const char* p, std::size_t n) {
    std::size_t count = 0;
    for (; n >= 32; p += 32, n -= 32)
        count += static_cast<std::size_t>(__builtin_popcount(TAvx2::Mask(TAvx2::Load(p), '=')));
    if (n > 0)
        count += static_cast<std::size_t>(
            __builtin_popcount(TAvx2::Mask(TAvx2::Load(p + n - 32), '=') >> (32 - n)));
    return count;
}

} // namespace

// The text as one stream of 32-byte blocks, two a turn, as the AVX-512 kernel: the bytes after an
// "=" get 64 more taken off, "=" and line breaks are packed out by a table shuffle for each lane,
// and lines are counted by popcount; where the current line starts is worked out only when the
// stream stops, from the last block that ended a line. Every header and trailer line holds "=y",
// and nothing an encoder writes in data does, so a block with "=y" in it (or "==", or an "="
// right before a break) hands its line to YDecodeOneLine, which decides it as the line-by-line
// path would; so do the lines near the end of the text or of the room.
TLinesDecoded YDecodeLinesAvx2(const char* text, std::size_t len, unsigned char* out,
                               std::size_t room) {
    TLinesDecoded done;
    // Every block reads the byte before it: the first line of the text goes on its own.
    if (!YDecodeOneLine(Avx2Kernels, text, len, out, room, done))
        return done;
    // Each block reads 32 bytes and one more, which tells a CR LF that it splits.
    const std::ptrdiff_t lastRead = static_cast<std::ptrdiff_t>(len) - 33;
    // A line that a block ends started after the last block that ended one, and writes at most
    // one byte for each it has read. With (At - LastEnded) + written within this, every such line
    // and the block's 32-byte store stay within room less YDecodeOverrun, the bound that
    // YDecodeOneLine keeps for every line.
    const std::ptrdiff_t roomLeft =
        static_cast<std::ptrdiff_t>(room) - static_cast<std::ptrdiff_t>(YDecodeOverrun) - 32;
    for (;;) {
        const std::ptrdiff_t start = static_cast<std::ptrdiff_t>(done.Consumed);
        // At first, as if a block that ended a line stood right before start.
        TAvx2Stream stream{start, out + done.Written, done.Lines, start - 32};
        auto spent = [&] { return (stream.At - stream.LastEnded) + (stream.Out - out); };
        // The second block of a turn reads 32 bytes further, and may have 32 more to count.
        while (stream.At <= lastRead - 32 && spent() <= roomLeft - 32) {
            const TLinesBlock first = ReadLinesBlock(text + stream.At);
            const TLinesBlock second = ReadLinesBlock(text + stream.At + 32);
            const __m256i handoff = _mm256_or_si256(first.Handoff, second.Handoff);
            if (!_mm256_testz_si256(handoff, handoff))
                break;
            StoreLinesBlock(stream, first);
            StoreLinesBlock(stream, second);
        }
        while (stream.At <= lastRead && spent() <= roomLeft) {
            const TLinesBlock block = ReadLinesBlock(text + stream.At);
            if (!_mm256_testz_si256(block.Handoff, block.Handoff))
                break;
            StoreLinesBlock(stream, block);
        }

        std::ptrdiff_t lineStart = start;
        if (stream.LastEnded >= start) {
            const __m256i v = TAvx2::Load(text + stream.LastEnded);
            lineStart =
                stream.LastEnded + 32 - __builtin_clz(TAvx2::Mask(v, '\r') | TAvx2::Mask(v, '\n'));
            // A CR that ends the line and an LF in the next block are one break.
            if (text[lineStart - 1] == '\r' && text[lineStart] == '\n')
                ++lineStart;
        }
        // The line's bytes so far gave one byte each but for its escape characters.
        const std::ptrdiff_t pending = std::max<std::ptrdiff_t>(stream.At - lineStart, 0);
        const std::size_t lineOut =
            static_cast<std::size_t>(stream.Out - out - pending) +
            CountEqualsAvx2(text + lineStart, static_cast<std::size_t>(pending));
        done = {static_cast<std::size_t>(lineStart), stream.Lines, lineOut};
        if (!YDecodeOneLine(Avx2Kernels, text, len, out, room, done))
            return done;
    }
}
#endif
