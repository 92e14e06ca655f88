/*
 * Fills the shuffle table by walking the set bits of each mask.
 */
#include "decoding/kernels/LaneShuffles.h"

TLaneShuffles::TLaneShuffles() {
    for (unsigned first = 0; first < (1u << 15); ++first) {
        const unsigned kept = first | 0x8000;
        unsigned count = 0;
        for (unsigned i = 0; i < 16; ++i)
            if (kept & (1u << i))
                Shuffle[first][count++] = static_cast<unsigned char>(i);
        // For first = 5 the entry is 0, 2, 15, then 0x80, which gives zero bytes.
        for (; count < 16; ++count)
            Shuffle[first][count] = 0x80;
    }
}

const TLaneShuffles& LaneShuffles() {
    static const TLaneShuffles table;
    return table;
}
