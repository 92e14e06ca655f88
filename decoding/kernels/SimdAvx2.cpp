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

// The text as one stream of 32-byte blocks: line breaks and escape characters are packed out
// together, and lines are counted on the way. Every block takes the same path, as a branch on the
// data (is there an "=" in it?) would be mispredicted too often to pay. Every header and trailer
// line holds "=y", and nothing an encoder writes in data does, so a block with "=y" in it (or "==",
// or an "=" right before a break) hands its line to YDecodeOneLine, which decides it as the
// line-by-line path would; so do the lines near the end of the text or of the room.
TLinesDecoded YDecodeLinesAvx2(const char* text, std::size_t len, unsigned char* out,
                               std::size_t room) {
    TLinesDecoded done;
    for (;;) {
        // The stream starts and stops at a line's start. Its state is kept in locals: the stores
        // through o may alias anything in memory, done included.
        const char* lineStart = text + done.Consumed;
        unsigned char* lineOut = out + done.Written;
        std::size_t lines = done.Lines;
        const char* p = lineStart;
        unsigned char* o = lineOut;
        std::uint32_t carry = 0; // an "=" ended the last block and escapes this one's first byte
        bool afterCr = false;    // the last block ended in a CR, so an LF first is half a CR LF
        // The last block start that leaves 64 bytes to read and keeps what the current line, and
        // every line the block ends, may write within room: a line writes at most its length.
        auto lastBlock = [&] {
            const std::ptrdiff_t roomLeft = static_cast<std::ptrdiff_t>(room) -
                                            static_cast<std::ptrdiff_t>(YDecodeOverrun) -
                                            (lineOut - out);
            return std::min(static_cast<std::ptrdiff_t>(len) - 64,
                            (lineStart - text) + roomLeft - 32);
        };
        // A line that begins with "." goes to YDecodeOneLine at once.
        const bool dotFirst = done.Consumed < len && text[done.Consumed] == '.';
        std::ptrdiff_t limit = dotFirst ? -1 : lastBlock();
        while (p - text <= limit) {
            const __m256i v = TAvx2::Load(p);
            const __m256i after = TAvx2::Load(p + 1);
            const auto is = [](__m256i bytes, char c) {
                return _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(c));
            };
            const __m256i isEquals = is(v, '='), isCr = is(v, '\r'), isLf = is(v, '\n');
            const std::uint32_t equals = static_cast<std::uint32_t>(_mm256_movemask_epi8(isEquals));
            const std::uint32_t crs = static_cast<std::uint32_t>(_mm256_movemask_epi8(isCr));
            const std::uint32_t lfs = static_cast<std::uint32_t>(_mm256_movemask_epi8(isLf));
            const std::uint32_t breaks = crs | lfs;
            // "==", "=y", an "=" right before a break, and a break right before a "." (a line that
            // begins with one, which YDecodeOneLine takes unless it is "..") are for
            // YDecodeOneLine. The pairs are found in one mask.
            const __m256i beforeMark =
                _mm256_or_si256(is(after, 'y'), _mm256_or_si256(is(after, '\r'), is(after, '\n')));
            const std::uint32_t pairs = static_cast<std::uint32_t>(_mm256_movemask_epi8(
                _mm256_or_si256(_mm256_and_si256(isEquals, beforeMark),
                                _mm256_and_si256(_mm256_or_si256(isCr, isLf), is(after, '.')))));
            if ((equals & ((equals << 1) | carry)) | pairs)
                break;
            const std::uint32_t removed = equals | breaks;
            unsigned char* next = PackStore(DecodeBlock(v, (equals << 1) | carry), removed, o);
            if (breaks != 0) {
                const int last = 31 - __builtin_clz(breaks);
                const std::uint32_t upToLast = (2u << last) - 1; // all 32 bits for the last one
                // A CR LF is one break, also when the LF opens this block.
                lines += static_cast<std::size_t>(__builtin_popcount(breaks) -
                                                  __builtin_popcount(crs & (lfs >> 1)) -
                                                  (afterCr && (lfs & 1)));
                const bool pairOpen = last == 31 && (crs >> 31) && p[32] == '\n';
                lineStart = p + last + 1 + (pairOpen ? 1 : 0);
                lineOut = o + __builtin_popcount(~removed & upToLast);
                limit = lastBlock();
            }
            afterCr = (crs >> 31) != 0;
            carry = equals >> 31;
            o = next;
            p += 32;
        }
        done = {static_cast<std::size_t>(lineStart - text), lines,
                static_cast<std::size_t>(lineOut - out)};
        if (!YDecodeOneLine(Avx2Kernels, text, len, out, room, done))
            return done;
    }
}
#endif
