/*
 * Does arithmetic in GF(2^16) through logarithm tables built on first use, and picks the routine
 * that multiplies a whole buffer by a constant. A single product adds two logarithms and looks up
 * the power. For bulk work, GfMulTableOf turns the constant into nibble tables, which the kernel
 * from GfKernel then applies.
 */
#include "decoding/repair/Gf16.h"
#include "decoding/kernels/Kernels.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct TTables {
    std::uint16_t Exp[2 * GfOrder];
    std::uint16_t Log[65536];
    std::uint16_t SliceLogs[32768];

    TTables() {
        std::uint32_t x = 1;
        for (std::uint32_t n = 0; n < GfOrder; ++n) {
            // The second copy lets a sum of two logarithms, at most 131068, index Exp without a
            // modulo.
            Exp[n] = Exp[n + GfOrder] = static_cast<std::uint16_t>(x);
            Log[x] = static_cast<std::uint16_t>(n);
            x <<= 1;
            // The polynomial's own bit 16 clears the overflowed one, so x stays a valid index into
            // Log.
            if (x & 0x10000)
                x ^= GfPolynomial;
        }
        // Zero has no logarithm, so this is a filler; GfMultiply and GfPower test for zero before
        // looking.
        Log[0] = 0;
        std::uint32_t i = 0;
        // 65535 is 3 * 5 * 17 * 257, so the tests keep the numbers prime to it: 1, 2, 4, 7, 8 and
        // so on, 2 * 4 * 16 * 256 = 32768 in all, which just fills the array.
        for (std::uint32_t n = 0; n < GfOrder && i < 32768; ++n)
            if (n % 3 != 0 && n % 5 != 0 && n % 17 != 0 && n % 257 != 0)
                SliceLogs[i++] = static_cast<std::uint16_t>(n);
    }
};

const TTables& Tables() {
    static const TTables tables;
    return tables;
}

} // namespace

std::uint16_t GfMultiply(std::uint16_t a, std::uint16_t b) {
    if (a == 0 || b == 0)
        return 0;
    const TTables& t = Tables();
    return t.Exp[t.Log[a] + t.Log[b]];
}

std::uint16_t GfInverse(std::uint16_t a) {
    const TTables& t = Tables();
    // For a = 1 the index is 65535, where the second copy of the powers starts, giving 1.
    return t.Exp[GfOrder - t.Log[a]];
}

std::uint16_t GfExp(std::uint32_t n) {
    return Tables().Exp[n % GfOrder];
}

const std::uint16_t* GfExpTable() {
    return Tables().Exp;
}

std::uint16_t GfLog(std::uint16_t a) {
    return Tables().Log[a];
}

std::uint16_t GfPower(std::uint16_t a, std::uint32_t e) {
    if (a == 0)
        return e == 0 ? 1 : 0;
    // The product needs 64 bits, as a logarithm times e can pass 32.
    return GfExp(static_cast<std::uint32_t>(std::uint64_t{GfLog(a)} * e % GfOrder));
}

std::uint16_t InputSliceLog(std::uint32_t i) {
    return Tables().SliceLogs[i];
}

TGfMulTable GfMulTableOf(std::uint16_t c) {
    // c times each power of x by shifts, then every nibble's products as sums of four of them.
    std::uint16_t powers[16];
    std::uint32_t x = c;
    for (int bit = 0; bit < 16; ++bit) {
        powers[bit] = static_cast<std::uint16_t>(x);
        x <<= 1;
        if (x & 0x10000)
            x ^= GfPolynomial;
    }
    TGfMulTable table{};
    for (int k = 0; k < 4; ++k)
        for (unsigned v = 0; v < 16; ++v) {
            // For k = 1 and v = 5 this XORs powers[4] and powers[6], which is c * 0x50.
            std::uint16_t product = 0;
            for (int bit = 0; bit < 4; ++bit)
                if (v >> bit & 1)
                    product ^= powers[4 * k + bit];
            table.Low[k][v] = static_cast<std::uint8_t>(product);
            table.High[k][v] = static_cast<std::uint8_t>(product >> 8);
        }
    return table;
}

void GfMulAddScalar(const TGfMulTable& table, const std::uint8_t* src, std::uint8_t* dst,
                    std::size_t size) {
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const unsigned low = src[i], high = src[i + 1];
        const unsigned n[4] = {low & 15, low >> 4, high & 15, high >> 4};
        std::uint8_t productLow = 0, productHigh = 0;
        for (int k = 0; k < 4; ++k) {
            productLow ^= table.Low[k][n[k]];
            productHigh ^= table.High[k][n[k]];
        }
        dst[i] ^= productLow;
        dst[i + 1] ^= productHigh;
    }
}

namespace {

constexpr TGfKernel ScalarKernel{"scalar", GfMulAddScalar};

std::vector<TGfKernel> FindKernels() {
    std::vector<TGfKernel> kernels{ScalarKernel};
#ifdef QUARLIN_X86_SIMD
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        kernels.push_back({"avx2", GfMulAddAvx2});
#endif
    return kernels;
}

} // namespace

std::span<const TGfKernel> GfKernels() {
    static const std::vector<TGfKernel> kernels = FindKernels();
    return kernels;
}

const TGfKernel& GfKernel() {
    // The environment is read on the first call only; an unknown name falls through to the last
    // kernel.
    static const TGfKernel& chosen = [&]() -> const TGfKernel& {
        const auto kernels = GfKernels();
        if (const char* name = std::getenv("QUARLIN_GF_KERNEL"))
            for (const TGfKernel& kernel : kernels)
                if (std::strcmp(kernel.Name, name) == 0)
                    return kernel;
        return kernels.back();
    }();
    return chosen;
}
