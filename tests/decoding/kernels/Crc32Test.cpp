#include "decoding/kernels/Crc32.h"
#include "decoding/kernels/Kernels.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace {

// The CRC-32 a bit at a time, as the form defines it.
std::uint32_t BitwiseCrc32(std::uint32_t crc, const std::string& bytes) {
    crc = ~crc;
    for (const char byte : bytes) {
        crc ^= static_cast<unsigned char>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

} // namespace

// Every length around the rounds of the folding kernels, every start against the cache line, and
// CRCs carried in; the bytes end at a guard page, so a read past them faults.
TEST(Crc32, EveryKernelGivesTheCrcOfTheForm) {
    const std::string data = RandomBytes(3000, 22);
    TGuardedBytes guarded(1 << 16);
    for (const TKernelSet& set : KernelSets()) {
        EXPECT_EQ(set.Crc32(0, "123456789", 9), 0xCBF43926u) << set.Name;
        for (std::size_t size = 0; size <= 1100; ++size)
            for (const std::uint32_t before : {0u, 0xFFFFFFFFu, 0x9A3C5E71u}) {
                const std::string bytes = data.substr(size % 61, size);
                const char* placed = guarded.Place(bytes);
                ASSERT_EQ(set.Crc32(before, placed, size), BitwiseCrc32(before, bytes))
                    << set.Name << " size " << size << " after " << before;
            }
        const std::string large = RandomBytes(1 << 20, 23);
        EXPECT_EQ(set.Crc32(7, large.data(), large.size()), BitwiseCrc32(7, large)) << set.Name;
    }
}

TEST(Crc32, GoesOnFromTheCrcOfWhatCameBefore) {
    const std::string data = RandomBytes(100000, 24);
    for (const std::size_t cut : {0, 1, 255, 256, 4097, 99999}) {
        const std::uint32_t first = Crc32(0, data.data(), cut);
        EXPECT_EQ(Crc32(first, data.data() + cut, data.size() - cut), BitwiseCrc32(0, data)) << cut;
    }
}

#ifdef QUARLIN_X86_SIMD
// A CPU that has the instructions gets the faster CRC in its AVX2 set, and one without them does
// not, so that no kernel runs where it would fault.
TEST(Crc32, TheAvx2SetFoldsWith256BitsWhereTheCpuHasThem) {
    bool listed = false;
    for (const TKernelSet& set : KernelSets())
        if (std::string(set.Name) == "avx2") {
            listed = true;
            EXPECT_EQ(set.Crc32 == Crc32Clmul, __builtin_cpu_supports("vpclmulqdq") != 0);
        }
    EXPECT_EQ(listed, __builtin_cpu_supports("avx2") != 0);
}
#endif

TEST(Crc32, CombinesThePiecesOfAFileAsTheWholeWouldGive) {
    const std::string data = RandomBytes(5000, 8);
    EXPECT_EQ(Crc32(0, data.data(), data.size()), std::stoul(Crc32Hex(data), nullptr, 16));
    for (const std::size_t cut :
         {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{4096}, data.size()}) {
        const std::string_view a = std::string_view(data).substr(0, cut);
        const std::string_view b = std::string_view(data).substr(cut);
        EXPECT_EQ(
            Crc32Combine(Crc32(0, a.data(), a.size()), Crc32(0, b.data(), b.size()), b.size()),
            Crc32(0, data.data(), data.size()))
            << "cut at " << cut;
    }
    // A piece far longer than any test can hold: zeros after A, against the CRC of zeros.
    const std::string zeros(1 << 20, '\0');
    std::uint32_t crc = Crc32(0, data.data(), data.size());
    for (int i = 0; i < 4; ++i)
        crc = Crc32(crc, zeros.data(), zeros.size());
    std::uint32_t zerosCrc = 0;
    for (int i = 0; i < 4; ++i)
        zerosCrc = Crc32(zerosCrc, zeros.data(), zeros.size());
    EXPECT_EQ(Crc32Combine(Crc32(0, data.data(), data.size()), zerosCrc, 4u << 20), crc);
}
