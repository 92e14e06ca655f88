#pragma once

// The shuffle that packs the kept bytes of a 16-byte lane together, for each mask of which of its
// first 15 bytes are kept: the last byte is packed whether kept or not, as a removed one then goes
// just past the kept bytes, where the next store writes. 512 KiB, built on first use and shared by
// every set that packs with a byte shuffle; as few bytes are removed, the entries in use are few
// and stay in cache. Built with no instruction set's flags, so that any CPU may build it.
struct TLaneShuffles {
    alignas(64) unsigned char Shuffle[1 << 15][16];

    TLaneShuffles();
};

const TLaneShuffles& LaneShuffles();
