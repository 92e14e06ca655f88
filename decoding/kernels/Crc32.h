#pragma once

#include <cstddef>
#include <cstdint>

// The CRC-32 that yEnc trailers carry (IEEE, reflected, as zlib's crc32): crc is the CRC of what
// came before, 0 at the start.
std::uint32_t Crc32(std::uint32_t crc, const void* data, std::size_t size);

// The CRC of A followed by B, from the CRC of each and B's length, without their bytes.
std::uint32_t Crc32Combine(std::uint32_t crcA, std::uint32_t crcB, std::uint64_t lengthB);
