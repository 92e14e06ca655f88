// The solver of the recovery matrix.
#include "decoding/repair/ReedSolomon.h"
#include "decoding/repair/Gf16.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST(InvertRecoveryMatrix, GivesTheInverse) {
    struct TChoice {
        const char* Name;
        std::vector<std::uint32_t> Exponents, Missing;
    };
    const TChoice choices[] = {
        {"no zero pivot", {0, 1, 5, 9, 200}, {0, 3, 4, 100, 32767}},
        // Exponents 0 and 21845 cannot tell slices 0 and 2 apart: the leading 2x2 minor is
        // singular, and the second pivot is found only in the third row.
        {"a singular leading minor", {0, 21845, 7}, {0, 2, 1}},
    };
    for (const TChoice& c : choices) {
        SCOPED_TRACE(c.Name);
        const auto inverse = InvertRecoveryMatrix(c.Exponents, c.Missing);
        ASSERT_TRUE(inverse);
        const std::size_t k = c.Missing.size();
        for (std::size_t l = 0; l < k; ++l)
            for (std::size_t m = 0; m < k; ++m) {
                std::uint16_t sum = 0;
                for (std::size_t j = 0; j < k; ++j)
                    sum ^= GfMultiply((*inverse)[l * k + j],
                                      GfPower(GfExp(InputSliceLog(c.Missing[m])), c.Exponents[j]));
                EXPECT_EQ(sum, l == m ? 1 : 0) << l << " " << m;
            }
    }
}

TEST(InvertRecoveryMatrix, SaysWhenItIsSingular) {
    // (n_0 - n_2)(e_1 - e_2) = 3 * 21845 = 65535: the two rows are equal up to a factor.
    EXPECT_FALSE(InvertRecoveryMatrix(std::vector<std::uint32_t>{0, 21845},
                                      std::vector<std::uint32_t>{0, 2}));
    EXPECT_TRUE(InvertRecoveryMatrix(std::vector<std::uint32_t>{0, 21845},
                                     std::vector<std::uint32_t>{0, 1}));
    EXPECT_FALSE(
        InvertRecoveryMatrix(std::vector<std::uint32_t>{4, 4}, std::vector<std::uint32_t>{0, 1}));
    EXPECT_TRUE(InvertRecoveryMatrix(std::vector<std::uint32_t>{}, std::vector<std::uint32_t>{}));
}
