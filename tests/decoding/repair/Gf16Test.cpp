// The field, and the kernels against their scalar twin.
#include "decoding/repair/Gf16.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Multiplication by shifts and the polynomial, apart from the library's tables.
std::uint16_t SlowMultiply(std::uint16_t a, std::uint16_t b) {
    // Held in 32 bits so that doubling x can carry into bit 16 before it is reduced.
    std::uint32_t product = 0, x = a;
    // Adds up x times 2^bit for the set bits of b, addition in this field being XOR. With a =
    // 0x8000 and b = 2, x doubles to 0x10000, is reduced to 0x100B, and that is the product.
    for (int bit = 0; bit < 16; ++bit) {
        if (b >> bit & 1)
            product ^= x;
        x <<= 1;
        // Bit 16 means x has left the field; the XOR clears it and folds the rest back, so x is
        // below 0x10000 again when the next round starts.
        if (x & 0x10000)
            x ^= 0x1100B;
    }
    return static_cast<std::uint16_t>(product);
}

} // namespace

TEST(Gf16, MultipliesAsThePolynomialSays) {
    std::mt19937 random(5);
    for (int i = 0; i < 200000; ++i) {
        const auto a = static_cast<std::uint16_t>(random()),
                   b = static_cast<std::uint16_t>(random());
        ASSERT_EQ(GfMultiply(a, b), SlowMultiply(a, b)) << a << " " << b;
    }
    // Zero, one and two are tried against the whole field, since random pairs would seldom draw
    // them. The counter has 32 bits because a 16-bit one would wrap to 0 and the loop would not
    // end.
    for (std::uint32_t a = 0; a < 65536; ++a) {
        ASSERT_EQ(GfMultiply(static_cast<std::uint16_t>(a), 0), 0);
        ASSERT_EQ(GfMultiply(static_cast<std::uint16_t>(a), 1), a);
        ASSERT_EQ(GfMultiply(static_cast<std::uint16_t>(a), 2),
                  SlowMultiply(static_cast<std::uint16_t>(a), 2));
    }
}

TEST(Gf16, EveryElementTimesItsInverseIsOne) {
    // Starts at 1, as zero has no inverse.
    for (std::uint32_t a = 1; a < 65536; ++a)
        ASSERT_EQ(
            GfMultiply(static_cast<std::uint16_t>(a), GfInverse(static_cast<std::uint16_t>(a))), 1)
            << a;
}

TEST(Gf16, IsDistributiveAndAssociative) {
    std::mt19937 random(6);
    for (int i = 0; i < 100000; ++i) {
        const auto a = static_cast<std::uint16_t>(random()),
                   b = static_cast<std::uint16_t>(random()),
                   c = static_cast<std::uint16_t>(random());
        // Addition is XOR, so this is a(b + c) = ab + ac.
        ASSERT_EQ(GfMultiply(a, b ^ c), GfMultiply(a, b) ^ GfMultiply(a, c));
        ASSERT_EQ(GfMultiply(a, GfMultiply(b, c)), GfMultiply(GfMultiply(a, b), c));
    }
}

TEST(Gf16, TwoGeneratesTheGroupAndPowersFollowLogarithms) {
    // One flag per 16-bit value. A power that came up twice would mean a smaller group, and would
    // leave GfLog two answers for one element.
    std::vector<char> seen(65536, 0);
    for (std::uint32_t n = 0; n < GfOrder; ++n) {
        const std::uint16_t x = GfExp(n);
        ASSERT_FALSE(seen[x]) << n;
        seen[x] = 1;
        ASSERT_EQ(GfLog(x), n);
    }
    EXPECT_EQ(GfExp(GfOrder), 1);
    EXPECT_EQ(GfPower(3, 0), 1);
    // An exponent of 0 gives 1 even for base 0, while a higher power of 0 is 0.
    EXPECT_EQ(GfPower(0, 0), 1);
    EXPECT_EQ(GfPower(0, 5), 0);
    EXPECT_EQ(GfPower(3, 3), SlowMultiply(3, SlowMultiply(3, 3)));
}

TEST(Gf16, InputSliceConstantsArePowersPrimeToTheOrder) {
    const std::uint16_t first[] = {1, 2, 4, 7, 8, 11, 13, 14, 16, 19};
    for (std::uint32_t i = 0; i < 10; ++i)
        EXPECT_EQ(InputSliceLog(i), first[i]);
    // 65535 is 3 * 5 * 17 * 257, and 32768 numbers below it share none of these factors. Rising
    // values that pass both checks and end at 65534 must be exactly those numbers, with none left
    // out.
    for (std::uint32_t i = 1; i < 32768; ++i) {
        const std::uint16_t n = InputSliceLog(i);
        ASSERT_GT(n, InputSliceLog(i - 1));
        ASSERT_TRUE(n % 3 && n % 5 && n % 17 && n % 257) << n;
    }
    EXPECT_EQ(InputSliceLog(32767), 65534);
}

TEST(GfKernels, EveryKernelMatchesTheFieldOnEveryLengthAndAlignment) {
    std::mt19937 random(7);
    const std::string src = RandomBytes(4096 + 64, 8), dst = RandomBytes(4096 + 64, 9);
    const auto kernels = GfKernels();
    EXPECT_STREQ(kernels[0].Name, "scalar");
    for (const std::uint16_t c :
         {std::uint16_t{0}, std::uint16_t{1}, std::uint16_t{2}, std::uint16_t{0x8000},
          std::uint16_t{0xFFFF}, static_cast<std::uint16_t>(random())}) {
        const TGfMulTable table = GfMulTableOf(c);
        // Sizes are even because the kernels work on 16-bit words. Above 100 bytes the source
        // offset moves by 7 instead of 1.
        for (std::size_t size = 0; size <= 300; size += 2)
            for (std::size_t srcAt = 0; srcAt<32; srcAt += size> 100 ? 7 : 1)
                for (std::size_t dstAt = 0; dstAt < 32; dstAt += 5) {
                    // A copy of the whole of dst, compared whole, so a kernel that writes before
                    // or past its range fails too.
                    std::string want = dst;
                    for (std::size_t i = 0; i < size; i += 2) {
                        // Words are little-endian: bytes 34 12 make 0x1234. The casts keep a byte
                        // of 0x80 or more from being sign-extended over the other half.
                        const std::uint16_t word = static_cast<std::uint16_t>(
                            static_cast<unsigned char>(src[srcAt + i]) |
                            static_cast<unsigned char>(src[srcAt + i + 1]) << 8);
                        const std::uint16_t product = SlowMultiply(c, word);
                        want[dstAt + i] ^= static_cast<char>(product);
                        want[dstAt + i + 1] ^= static_cast<char>(product >> 8);
                    }
                    for (const TGfKernel& kernel : kernels) {
                        // MulAdd XORs into its target, so each kernel needs a fresh copy.
                        std::string got = dst;
                        kernel.MulAdd(table,
                                      reinterpret_cast<const std::uint8_t*>(src.data()) + srcAt,
                                      reinterpret_cast<std::uint8_t*>(got.data()) + dstAt, size);
                        ASSERT_EQ(got, want) << kernel.Name << " c " << c << " size " << size
                                             << " at " << srcAt << "/" << dstAt;
                    }
                }
        // A long run, past every unrolled step.
        for (const TGfKernel& kernel : kernels) {
            std::string got = dst, twin = dst;
            kernel.MulAdd(table, reinterpret_cast<const std::uint8_t*>(src.data()) + 3,
                          reinterpret_cast<std::uint8_t*>(got.data()) + 1, 4096);
            GfMulAddScalar(table, reinterpret_cast<const std::uint8_t*>(src.data()) + 3,
                           reinterpret_cast<std::uint8_t*>(twin.data()) + 1, 4096);
            ASSERT_EQ(got, twin) << kernel.Name;
        }
    }
}

TEST(GfKernels, TheAvx2KernelRunsWhereTheCpuHasIt) {
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "no AVX2";
    // The size is asserted first, as the next line indexes the second kernel.
    ASSERT_EQ(GfKernels().size(), 2u);
    EXPECT_STREQ(GfKernels()[1].Name, "avx2");
    EXPECT_STREQ(GfKernel().Name, "avx2");
#else
    GTEST_SKIP() << "not x86-64";
#endif
}
