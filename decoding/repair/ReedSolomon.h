#pragma once

// The Reed-Solomon code of PAR2 over GF(2^16): recovery slice e is the sum over input slices i of
// (2^(n_i))^e times slice i. Missing input slices are solved from as many recovery slices, read
// and written a chunk of every slice at a time on every core, in bounded memory.

#include "decoding/repair/RepairFiles.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The chosen recovery slices cannot solve for the missing ones; another choice may.
class ESingularError : public ERepairError {
  public:
    using ERepairError::ERepairError;
};

// Size bytes of an open file at offset, zero-padded to the slice size when shorter.
struct TSliceData {
    int Fd = -1;
    const std::string* Path = nullptr;
    std::uint64_t Offset = 0;
    std::uint64_t Size = 0;
};

struct TKnownSlice {
    std::uint32_t Index = 0; // among the set's input slices
    TSliceData Data;
};

struct TRecoveryData {
    std::uint32_t Exponent = 0;
    TSliceData Data; // Size is the slice size
};

// A slice to rebuild, and where its first Size bytes go.
struct TMissingSlice {
    std::uint32_t Index = 0;
    TSliceData Target;
};

struct TRebuildOptions {
    // 0: one per core.
    unsigned Threads = 0;
    // What the rebuilt slices may hold in memory at once; the chunk of each slice handled at a
    // time follows from it.
    std::size_t MemoryBudget = 128u << 20;
    // Called on the calling thread after each read of a source's chunk, with the bytes of the
    // sources read so far and all there are to read, so that a window can follow and stay alive.
    std::function<void(std::uint64_t done, std::uint64_t total)> Progress = {};
};

// The inverse of the matrix whose entry (j, l) is (2^(n_{missing[l]}))^(exponents[j]), row by
// row, or nothing when it is singular; on up to threads cores (0: all).
std::optional<std::vector<std::uint16_t>>
InvertRecoveryMatrix(std::span<const std::uint32_t> exponents,
                     std::span<const std::uint32_t> missing, unsigned threads = 0);

// Rebuilds every missing slice from the known ones and recovery.size() == missing.size() recovery
// slices, writing each to its target. Throws ESingularError when these recovery slices cannot
// solve it, ERepairError when a file cannot be read or written.
void RebuildSlices(std::uint64_t sliceSize, std::span<const TKnownSlice> known,
                   std::span<const TRecoveryData> recovery, std::span<const TMissingSlice> missing,
                   const TRebuildOptions& options = {});

// The recovery slices of the given exponents from all input slices, written to the targets as
// whole slices: the encoder of tests and benchmarks.
void EncodeRecoverySlices(std::uint64_t sliceSize, std::span<const TKnownSlice> inputs,
                          std::span<const std::uint32_t> exponents,
                          std::span<const TSliceData> targets, const TRebuildOptions& options = {});
