// Built with the AVX-512 flags of decoding/CMakeLists.txt; nothing here runs unless the CPU has
// them (see Dispatch.cpp).
#include "decoding/kernels/Kernels.h"

#ifdef QUARLIN_X86_SIMD
#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace {

std::uint64_t Mask(__m512i v, char c) {
    return _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(c));
}

// v less 42, and less 64 more where escaped has its bit.
__m512i DecodeBlock(__m512i v, std::uint64_t escaped) {
    const __m512i plain = _mm512_sub_epi8(v, _mm512_set1_epi8(42));
    return _mm512_mask_sub_epi8(plain, escaped, plain, _mm512_set1_epi8(64));
}

// The bytes of decoded whose bits in kept are set, packed together.
__m512i Pack(__m512i decoded, std::uint64_t kept) {
    return _mm512_maskz_compress_epi8(kept, decoded);
}

} // namespace

// 64 bytes at a time, without branching on the data: as the AVX2 kernel, but the packing is one
// instruction. The last piece of fewer than 64 bytes is read and written under a mask, so nothing
// past src + len is read and nothing past the result is written.
std::size_t YDecodeAvx512(const char* src, std::size_t len, unsigned char* dst, bool& escape) {
    unsigned char* out = dst;
    const char* p = src;
    const char* end = src + len;
    std::uint64_t carry = escape ? 1 : 0;
    for (; end - p >= 64; p += 64) {
        const __m512i v = _mm512_loadu_si512(p);
        const std::uint64_t equals = Mask(v, '=');
        const std::uint64_t escaped = (equals << 1) | carry;
        if (equals & escaped) {
            bool pending = carry != 0;
            out += YDecodeScalar(p, 64, out, pending);
            carry = pending ? 1 : 0;
            continue;
        }
        _mm512_storeu_si512(out, Pack(DecodeBlock(v, escaped), ~equals));
        out += std::popcount(~equals);
        carry = equals >> 63;
    }
    const auto rest = static_cast<std::size_t>(end - p);
    if (rest > 0) {
        const std::uint64_t valid = (std::uint64_t{1} << rest) - 1;
        const __m512i v = _mm512_maskz_loadu_epi8(valid, p);
        const std::uint64_t equals = Mask(v, '=') & valid;
        const std::uint64_t escaped = ((equals << 1) | carry) & valid;
        if (equals & escaped) {
            bool pending = carry != 0;
            out += YDecodeScalar(p, rest, out, pending);
            carry = pending ? 1 : 0;
        } else {
            const std::uint64_t kept = valid & ~equals;
            const int count = std::popcount(kept);
            _mm512_mask_storeu_epi8(out, (std::uint64_t{1} << count) - 1,
                                    Pack(DecodeBlock(v, escaped), kept));
            out += count;
            carry = (equals >> (rest - 1)) & 1;
        }
    }
    escape = carry != 0;
    return static_cast<std::size_t>(out - dst);
}

namespace {

// How many "=" the n bytes at p hold.
std::size_t CountEquals(const char* p, std::size_t n) {
    std::size_t count = 0;
    for (; n >= 64; p += 64, n -= 64)
        count += static_cast<std::size_t>(std::popcount(Mask(_mm512_loadu_si512(p), '=')));
    const std::uint64_t valid = (std::uint64_t{1} << n) - 1;
    return count + static_cast<std::size_t>(
                       std::popcount(Mask(_mm512_maskz_loadu_epi8(valid, p), '=') & valid));
}

// Where a stream of whole data lines has got to. It lives in the kernel's locals, clear of the
// stores through Out, which may alias anything in memory.
struct TLineStream {
    std::ptrdiff_t At; // the next block, from the start of the text
    unsigned char* Out;
    std::size_t Lines;
    std::uint64_t Carry;      // an "=" ended the last block and escapes this one's first byte
    std::uint64_t AfterCr;    // the last block ended in a CR, so an LF first is half a CR LF
    std::uint64_t OpensLine;  // the block's first byte starts a line
    std::ptrdiff_t LastEnded; // the last block that ended a line
};

// Decodes the 64 bytes at stream.At, which may end lines, and returns true; or, for a block that
// YDecodeOneLine must decide, returns false and leaves stream as it was. Nothing in it branches
// on whether the block ends a line, which with 130-byte lines about every other block does.
[[gnu::always_inline]] inline bool DecodeLinesBlock(TLineStream& stream, const char* text) {
    const __m512i v = _mm512_loadu_si512(text + stream.At);
    const std::uint64_t equals = Mask(v, '=');
    const std::uint64_t crs = Mask(v, '\r');
    const std::uint64_t lfs = Mask(v, '\n');
    const std::uint64_t breaks = crs | lfs;
    // The bytes that an "=" escapes. "==", "=y" and an "=" right before a break are for
    // YDecodeOneLine.
    const std::uint64_t escaped = (equals << 1) | stream.Carry;
    // So is a line that begins with ".", which YDecodeOneLine takes unless it is "..".
    const std::uint64_t dotFirst = Mask(v, '.') & ((breaks << 1) | stream.OpensLine);
    if ((escaped & (breaks | equals | Mask(v, 'y'))) | dotFirst)
        return false;
    const std::uint64_t kept = ~(equals | breaks);
    _mm512_storeu_si512(stream.Out, Pack(DecodeBlock(v, escaped), kept));
    // A CR LF is one break, also when the LF opens this block.
    stream.Lines +=
        static_cast<std::size_t>(std::popcount(breaks & ~(lfs & ((crs << 1) | stream.AfterCr))));
    stream.LastEnded = breaks != 0 ? stream.At : stream.LastEnded;
    stream.AfterCr = crs >> 63;
    stream.OpensLine = breaks >> 63;
    stream.Carry = equals >> 63;
    stream.Out += std::popcount(kept);
    stream.At += 64;
    return true;
}

} // namespace

// The stream kernel of SimdAvx2.cpp, 64 bytes a block, and two blocks a turn, with less work for
// each: where the current line starts, and where its output starts, are worked out only when the
// stream stops, from the last block that ended a line. A pair that straddles two blocks ("=" last,
// then "y", "=" or a break) is found by the next block through Carry; the line it is in has not
// ended, so the stop still falls at that line's start.
TLinesDecoded YDecodeLinesAvx512(const char* text, std::size_t len, unsigned char* out,
                                 std::size_t room) {
    TLinesDecoded done;
    // Each block reads 64 bytes and one more, which tells a CR LF that it splits.
    const std::ptrdiff_t lastRead = static_cast<std::ptrdiff_t>(len) - 65;
    // A line that a block ends started after the last block that ended one, and writes at most
    // one byte for each it has read. With (At - LastEnded) + written within this, every such line
    // and the block's 64-byte store stay within room less YDecodeOverrun, the bound that
    // YDecodeOneLine keeps for every line.
    const std::ptrdiff_t roomLeft =
        static_cast<std::ptrdiff_t>(room) - static_cast<std::ptrdiff_t>(YDecodeOverrun) - 64;
    for (;;) {
        const std::ptrdiff_t start = static_cast<std::ptrdiff_t>(done.Consumed);
        // At first, as if a block that ended a line stood right before start.
        TLineStream stream{start, out + done.Written, done.Lines, 0, 0, 1, start - 64};
        auto spent = [&] { return (stream.At - stream.LastEnded) + (stream.Out - out); };
        // The second block of a turn reads 64 bytes further, and may have 128 more to count.
        while (stream.At <= lastRead - 64 && spent() <= roomLeft - 128)
            if (!DecodeLinesBlock(stream, text) || !DecodeLinesBlock(stream, text))
                break;
        while (stream.At <= lastRead && spent() <= roomLeft && DecodeLinesBlock(stream, text)) {
        }

        std::ptrdiff_t lineStart = start;
        if (stream.LastEnded >= start) {
            const __m512i v = _mm512_loadu_si512(text + stream.LastEnded);
            lineStart = stream.LastEnded + 64 - std::countl_zero(Mask(v, '\r') | Mask(v, '\n'));
        }
        // The stream stopped right after a CR that ended a block: its LF, if any, is this line's.
        if (stream.AfterCr && lineStart == stream.At && text[lineStart] == '\n')
            ++lineStart;
        // The line's bytes so far gave one byte each but for its escape characters.
        const std::ptrdiff_t pending = std::max<std::ptrdiff_t>(stream.At - lineStart, 0);
        const std::size_t lineOut =
            static_cast<std::size_t>(stream.Out - out - pending) +
            CountEquals(text + lineStart, static_cast<std::size_t>(pending));
        done = {static_cast<std::size_t>(lineStart), stream.Lines, lineOut};
        if (!YDecodeOneLine(Avx512Kernels, text, len, out, room, done))
            return done;
    }
}
#endif
