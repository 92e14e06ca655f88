#include "decoding/kernels/Kernels.h"

#ifdef QUARLIN_X86_SIMD
#include <emmintrin.h>

#include <algorithm>
#include <cstddef>

namespace {

struct TSse2 {
    using Type = __m128i;
    static constexpr int Width = 16;
    static Type Load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void Store(unsigned char* p, Type v) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    }
    static unsigned Mask(Type v, char c) {
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
    }
    static Type Minus42(Type v) { return _mm_sub_epi8(v, _mm_set1_epi8(42)); }
};

#include "decoding/kernels/SimdKernels.inc"

// Each step subtracts 42 from a whole vector and stores it. Without an "=" in it, all of it counts;
// otherwise only the bytes before the first "=" do, that escape is decoded on its own, and the next
// step starts right after it. The store may run up to one vector past the result.
template <class V>
std::size_t DecodeVectors(const char* src, std::size_t len, unsigned char* dst, bool& escape) {
    unsigned char* out = dst;
    const char* p = src;
    const char* end = src + len;
    if (escape && p < end) {
        *out++ = static_cast<unsigned char>(*p++ - 106);
        escape = false;
    }
    while (end - p >= V::Width) {
        const typename V::Type v = V::Load(p);
        V::Store(out, V::Minus42(v));
        const unsigned mask = V::Mask(v, '=');
        if (mask == 0) {
            p += V::Width;
            out += V::Width;
            continue;
        }
        const int first = __builtin_ctz(mask);
        p += first;
        out += first;
        if (end - p >= 2) {
            *out++ = static_cast<unsigned char>(p[1] - 106);
            p += 2;
        } else {
            escape = true;
            ++p;
        }
    }
    return static_cast<std::size_t>(out - dst) +
           YDecodeScalar(p, static_cast<std::size_t>(end - p), out, escape);
}

} // namespace

std::size_t YDecodeSse2(const char* src, std::size_t len, unsigned char* dst, bool& escape) {
    return DecodeVectors<TSse2>(src, len, dst, escape);
}
const char* FindLineBreakSse2(const char* text, const char* end) {
    return FindBreakVectors<TSse2>(text, end);
}
bool HasTrailerMarkSse2(const char* text, const char* end) {
    return HasTrailerVectors<TSse2>(text, end);
}

// The text as one stream of 16-byte steps, as DecodeVectors does one line, with line breaks taken
// on the way: a step without an "=" or a break stores all it decodes; otherwise the first of them
// is taken on its own. A line with "=" before "=", "y" or a break goes to YDecodeOneLine, which
// decides it as the line-by-line path would (every header and trailer holds "=y"); so do a line
// that begins with "." and the lines near the end of the text or of the room.
TLinesDecoded YDecodeLinesSse2(const char* text, std::size_t len, unsigned char* out,
                               std::size_t room) {
    TLinesDecoded done;
    for (;;) {
        const std::ptrdiff_t start = static_cast<std::ptrdiff_t>(done.Consumed);
        // A line that begins with "." goes to YDecodeOneLine, which takes it unless it is "..".
        const auto dotFirst = [&](const char* at) { return at < text + len && *at == '.'; };
        // Each step reads 16 bytes, and the one after an "=" or a CR may be the 17th.
        const std::ptrdiff_t last =
            dotFirst(text + start) ? -1 : LastStreamVector<TSse2>(len, room, done);
        const char* p = text + start;
        unsigned char* o = out + done.Written;
        const char* lineStart = p;
        unsigned char* lineOut = o;
        std::size_t lines = done.Lines;
        while (p - text <= last) {
            const __m128i v = TSse2::Load(p);
            TSse2::Store(o, TSse2::Minus42(v));
            auto is = [&](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
            const auto mask = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(is('='), is('\r')), is('\n'))));
            if (mask == 0) {
                p += 16;
                o += 16;
                continue;
            }
            const int first = __builtin_ctz(mask);
            p += first;
            o += first;
            if (*p == '=') {
                const char escaped = p[1];
                if (escaped == '=' || escaped == 'y' || escaped == '\r' || escaped == '\n')
                    break;
                *o++ = static_cast<unsigned char>(escaped - 106);
                p += 2;
                continue;
            }
            p += *p == '\r' && p[1] == '\n' ? 2 : 1;
            ++lines;
            lineStart = p;
            lineOut = o;
            if (dotFirst(p))
                break;
        }
        done = {static_cast<std::size_t>(lineStart - text), lines,
                static_cast<std::size_t>(lineOut - out)};
        if (!YDecodeOneLine(Sse2Kernels, text, len, out, room, done))
            return done;
    }
}
#endif
