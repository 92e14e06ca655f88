// The CRC-32 by 256-bit carry-less multiplication (VPCLMULQDQ), built with its flags alone and run
// only where the CPU has them.
#include "decoding/kernels/Kernels.h"

#ifdef QUARLIN_X86_SIMD
#include <immintrin.h>

namespace {

// Folding a 128-bit lane forward by D bits multiplies its low half by x^(D+32) and its high half
// by x^(D-32), modulo the polynomial, in the CRC's reflected form shifted left by one.
constexpr long long Fold1024Low = 0x1e88ef372, Fold1024High = 0x14a7fe880;
constexpr long long Fold128Low = 0x1751997d0, Fold128High = 0xccaa009e;

// Four registers of two lanes each take 128 bytes a round, so that the multiplications of one
// round overlap.
constexpr std::size_t Round = 128;

__m256i Fold(__m256i lanes, __m256i by, __m256i next) {
    const __m256i low = _mm256_clmulepi64_epi128(lanes, by, 0x00);
    const __m256i high = _mm256_clmulepi64_epi128(lanes, by, 0x11);
    return _mm256_xor_si256(_mm256_xor_si256(low, high), next);
}

__m128i Fold(__m128i lane, __m128i next) {
    const __m128i by = _mm_set_epi64x(Fold128High, Fold128Low);
    const __m128i low = _mm_clmulepi64_si128(lane, by, 0x00);
    const __m128i high = _mm_clmulepi64_si128(lane, by, 0x11);
    return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

__m256i Load(const unsigned char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

} // namespace

std::uint32_t Crc32Clmul(std::uint32_t crc, const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    if (size < 2 * Round)
        return Crc32IsaL(crc, p, size);
    // The CRC so far, inverted as the form asks, goes into the first four bytes; what is folded
    // then has the remainder of all the bytes so far with none before them.
    __m256i a =
        _mm256_xor_si256(Load(p), _mm256_set_epi32(0, 0, 0, 0, 0, 0, 0, static_cast<int>(~crc)));
    __m256i b = Load(p + 32), c = Load(p + 64), d = Load(p + 96);
    p += Round;
    size -= Round;
    const __m256i by = _mm256_set_epi64x(Fold1024High, Fold1024Low, Fold1024High, Fold1024Low);
    for (; size >= Round; p += Round, size -= Round) {
        a = Fold(a, by, Load(p));
        b = Fold(b, by, Load(p + 32));
        c = Fold(c, by, Load(p + 64));
        d = Fold(d, by, Load(p + 96));
    }
    // The eight lanes, in the order of their bytes, into one.
    __m128i lane = _mm256_castsi256_si128(a);
    lane = Fold(lane, _mm256_extracti128_si256(a, 1));
    lane = Fold(lane, _mm256_castsi256_si128(b));
    lane = Fold(lane, _mm256_extracti128_si256(b, 1));
    lane = Fold(lane, _mm256_castsi256_si128(c));
    lane = Fold(lane, _mm256_extracti128_si256(c, 1));
    lane = Fold(lane, _mm256_castsi256_si128(d));
    lane = Fold(lane, _mm256_extracti128_si256(d, 1));
    alignas(16) unsigned char folded[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(folded), lane);
    // Those 16 bytes have the same remainder as all before them: from a CRC of nothing on.
    return Crc32IsaL(Crc32IsaL(~0u, folded, sizeof folded), p, size);
}
#endif
