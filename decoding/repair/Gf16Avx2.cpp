// The AVX2 multiply-accumulate: 32 words at a time, split into their low and high bytes, each
// byte into two nibbles, and each nibble's product bytes looked up 32 at a time with a shuffle.
#include "decoding/repair/Gf16.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

#include <immintrin.h>

void GfMulAddAvx2(const TGfMulTable& table, const std::uint8_t* src, std::uint8_t* dst,
                  std::size_t size) {
    __m256i low[4], high[4];
    for (int k = 0; k < 4; ++k) {
        low[k] = _mm256_broadcastsi128_si256(
            _mm_load_si128(reinterpret_cast<const __m128i*>(table.Low[k])));
        high[k] = _mm256_broadcastsi128_si256(
            _mm_load_si128(reinterpret_cast<const __m128i*>(table.High[k])));
    }
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i lowBytes = _mm256_set1_epi16(0x00FF);
    std::size_t i = 0;
    for (; i + 64 <= size; i += 64) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 32));
        // Per 128-bit lane: the low bytes of 8 words of a, then of 8 of b; the same for the high.
        const __m256i l =
            _mm256_packus_epi16(_mm256_and_si256(a, lowBytes), _mm256_and_si256(b, lowBytes));
        const __m256i h = _mm256_packus_epi16(_mm256_srli_epi16(a, 8), _mm256_srli_epi16(b, 8));
        const __m256i n0 = _mm256_and_si256(l, nibble);
        const __m256i n1 = _mm256_and_si256(_mm256_srli_epi16(l, 4), nibble);
        const __m256i n2 = _mm256_and_si256(h, nibble);
        const __m256i n3 = _mm256_and_si256(_mm256_srli_epi16(h, 4), nibble);
        const __m256i pl = _mm256_xor_si256(
            _mm256_xor_si256(_mm256_shuffle_epi8(low[0], n0), _mm256_shuffle_epi8(low[1], n1)),
            _mm256_xor_si256(_mm256_shuffle_epi8(low[2], n2), _mm256_shuffle_epi8(low[3], n3)));
        const __m256i ph = _mm256_xor_si256(
            _mm256_xor_si256(_mm256_shuffle_epi8(high[0], n0), _mm256_shuffle_epi8(high[1], n1)),
            _mm256_xor_si256(_mm256_shuffle_epi8(high[2], n2), _mm256_shuffle_epi8(high[3], n3)));
        // Interleaving back per lane gives a's words, then b's, in their order.
        __m256i* out = reinterpret_cast<__m256i*>(dst + i);
        _mm256_storeu_si256(
            out, _mm256_xor_si256(_mm256_loadu_si256(out), _mm256_unpacklo_epi8(pl, ph)));
        _mm256_storeu_si256(
            out + 1, _mm256_xor_si256(_mm256_loadu_si256(out + 1), _mm256_unpackhi_epi8(pl, ph)));
    }
    GfMulAddScalar(table, src + i, dst + i, size - i);
}

#endif
