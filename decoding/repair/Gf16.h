#pragma once

// GF(2^16) with the polynomial x^16 + x^12 + x^3 + x + 1, the field of PAR2's Reed-Solomon code:
// a slice is a string of 16-bit little-endian words, each an element; adding is XOR.

#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr std::uint32_t GfPolynomial = 0x1100B;
// The order of the field's multiplicative group: the logarithms' modulus.
inline constexpr std::uint32_t GfOrder = 65535;

std::uint16_t GfMultiply(std::uint16_t a, std::uint16_t b);
// a's inverse; a must not be 0.
std::uint16_t GfInverse(std::uint16_t a);
// 2 to the power n, 2 being a generator of the group.
std::uint16_t GfExp(std::uint32_t n);
// 2^n for n from 0 to 2 * 65535 - 1: a sum of two logarithms needs no reduction.
const std::uint16_t* GfExpTable();
// The logarithm to base 2 of a, which must not be 0.
std::uint16_t GfLog(std::uint16_t a);
// a to the power e.
std::uint16_t GfPower(std::uint16_t a, std::uint32_t e);

// The logarithm n_i of the constant 2^(n_i) of input slice i: the i-th number n >= 0 prime to
// 65535. Defined for i < 32768.
std::uint16_t InputSliceLog(std::uint32_t i);

// The products of a constant c with every value of each nibble of a word, as the kernels look
// them up: Low[k][v] and High[k][v] are the low and high bytes of c * (v << 4k).
struct alignas(32) TGfMulTable {
    std::uint8_t Low[4][16];
    std::uint8_t High[4][16];
};

TGfMulTable GfMulTableOf(std::uint16_t c);

// One instruction set's multiply-accumulate: dst ^= c * src, word by word, over size bytes (a
// multiple of 2), with c given by its table. dst and src need no alignment and must not overlap.
struct TGfKernel {
    // "scalar" or "avx2".
    const char* Name;
    void (*MulAdd)(const TGfMulTable& table, const std::uint8_t* src, std::uint8_t* dst,
                   std::size_t size);
};

// Every kernel this CPU runs, scalar first, the fastest last.
std::span<const TGfKernel> GfKernels();
// The fastest, or the one QUARLIN_GF_KERNEL names.
const TGfKernel& GfKernel();

void GfMulAddScalar(const TGfMulTable& table, const std::uint8_t* src, std::uint8_t* dst,
                    std::size_t size);
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
void GfMulAddAvx2(const TGfMulTable& table, const std::uint8_t* src, std::uint8_t* dst,
                  std::size_t size);
#endif
