#include "decoding/kernels/Crc32.h"

#include "decoding/kernels/Kernels.h"

#include <isa-l/crc.h>

#include <array>

std::uint32_t Crc32(std::uint32_t crc, const void* data, std::size_t size) {
    return Kernels().Crc32(crc, data, size);
}

std::uint32_t Crc32IsaL(std::uint32_t crc, const void* data, std::size_t size) {
    return crc32_gzip_refl(crc, static_cast<const unsigned char*>(data), size);
}

namespace {

// Polynomials modulo the CRC's, in its reflected form: bit 31 stands for x^0.
constexpr std::uint32_t Polynomial = 0xEDB88320u;
constexpr std::uint32_t One = 1u << 31;

constexpr std::uint32_t MultiplyModP(std::uint32_t a, std::uint32_t b) {
    std::uint32_t product = 0;
    for (std::uint32_t bit = One; bit != 0; bit >>= 1) {
        if (a & bit)
            product ^= b;
        b = (b & 1) ? (b >> 1) ^ Polynomial : b >> 1;
    }
    return product;
}

// x^(2^k) modulo the polynomial, for every k a 64-bit byte count can ask for.
constexpr std::array<std::uint32_t, 67> PowersOfX = [] {
    std::array<std::uint32_t, 67> powers{};
    powers[0] = One >> 1; // x^1
    for (std::size_t k = 1; k < powers.size(); ++k)
        powers[k] = MultiplyModP(powers[k - 1], powers[k - 1]);
    return powers;
}();

} // namespace

std::uint32_t Crc32Combine(std::uint32_t crcA, std::uint32_t crcB, std::uint64_t lengthB) {
    // Appending n bytes multiplies A's remainder by x^(8n); the pre- and post-conditioning of the
    // two CRCs cancel out in the sum.
    std::uint32_t shift = One;
    for (std::size_t k = 3; lengthB != 0; lengthB >>= 1, ++k)
        if (lengthB & 1)
            shift = MultiplyModP(PowersOfX[k], shift);
    return MultiplyModP(shift, crcA) ^ crcB;
}
