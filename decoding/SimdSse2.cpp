/*
 * Supplies the 16-byte SSE2 operations to the shared vector templates, which are included inside
 * the unnamed namespace so that this file's instantiations stay private to it.
 */
#include "decoding/Simd.h"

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
    // Bit i of the result stands for byte i, so "a=b=" at the start of v, with c '=', sets bits 1
    // and 3.
    static unsigned Mask(Type v, char c) {
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
    }
    static Type Minus42(Type v) { return _mm_sub_epi8(v, _mm_set1_epi8(42)); }
};

#include "decoding/SimdKernels.inc"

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
#endif
