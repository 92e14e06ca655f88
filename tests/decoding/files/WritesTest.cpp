#include "decoding/files/Writes.h"
#include "decoding/kernels/Crc32.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

// A section's CRC-32 comes out the same whichever thread checks each of its pieces, and whenever
// the writer's are set.
TEST(TDataCrc, JoinsItsPiecesInOrderWhoeverChecksThem) {
    const std::string data = RandomBytes(10000, 31);
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    const std::size_t cuts[] = {0, 0, 1, 4000, 4001, 9999, 10000};
    constexpr unsigned Pieces = std::size(cuts) - 1;
    for (unsigned writers = 0; writers < (1u << Pieces); ++writers) {
        SCOPED_TRACE(writers);
        TDataCrc sum;
        // The writer's pieces, set only once all are added; piece k is the writer's write k + 1.
        std::vector<std::pair<std::uint32_t*, unsigned>> later;
        for (unsigned k = 0; k < Pieces; ++k) {
            const std::size_t size = cuts[k + 1] - cuts[k];
            if (writers & (1u << k))
                later.emplace_back(sum.AddLater(size, k + 1), k);
            else
                sum.Add(bytes + cuts[k], size);
        }
        for (const auto& [crc, k] : later)
            *crc = Crc32(0, bytes + cuts[k], cuts[k + 1] - cuts[k]);
        EXPECT_EQ(sum.Value(), Crc32(0, bytes, data.size()));
        // Joined up to any write, it keeps apart only the pieces from the first one after it.
        for (unsigned done = 0; done <= Pieces; ++done) {
            TDataCrc joined = sum;
            joined.Join(done);
            EXPECT_EQ(joined.Value(), Crc32(0, bytes, data.size())) << done;
            unsigned first = done;
            while (first < Pieces && !(writers & (1u << first)))
                ++first;
            EXPECT_EQ(joined.Apart(), Pieces - first) << done;
        }
    }
    EXPECT_EQ(TDataCrc().Value(), 0u);
}
