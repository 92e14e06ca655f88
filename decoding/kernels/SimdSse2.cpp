#include "decoding/kernels/Kernels.h"

#ifdef QUARLIN_X86_SIMD
#include <emmintrin.h>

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
TLinesDecoded YDecodeLinesSse2(const char* text, std::size_t len, unsigned char* out,
                               std::size_t room) {
    TLinesDecoded done;
    while (YDecodeOneLine(Sse2Kernels, text, len, out, room, done)) {
    }
    return done;
}
#endif
