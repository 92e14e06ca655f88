/*
 * Solves for missing slices over GF(2^16) and streams the resulting sums from file to file.
 * RebuildSlices inverts the matrix of the missing slices' constants, folds the recovery equations
 * into one coefficient per source and output, and passes them to Combine; EncodeRecoverySlices
 * gives Combine plain powers instead. The table is laid out output by output, so its columns must
 * follow the order in which the sources are listed. In Combine the calling thread does the reading
 * and writing while the workers multiply, which is why the buffers come in pairs.
 */
#include "decoding/repair/ReedSolomon.h"
#include "decoding/repair/Gf16.h"
#include "decoding/repair/Workers.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Sources read at a time, and the bytes of a slice each thread works on at a time: small enough
// that a tile of every source and of one output stay in the core's caches.
constexpr std::size_t Batch = 32;
constexpr std::size_t Tile = 4096;

// The constant's logarithm times the exponent, modulo the order of the group, is the logarithm of
// the power. The product is taken in 64 bits so that no 32-bit exponent overflows it. Exponent 0
// gives 1 for every index.
std::uint16_t Power(std::uint32_t index, std::uint32_t exponent) {
    return GfExp(
        static_cast<std::uint32_t>(std::uint64_t{InputSliceLog(index)} * exponent % GfOrder));
}

// Memory from aligned_alloc must go back through free, not the delete that unique_ptr would use by
// itself.
struct TAlignedFree {
    void operator()(std::uint8_t* p) const { std::free(p); }
};
using TBuffer = std::unique_ptr<std::uint8_t, TAlignedFree>;

// The size is rounded up to a multiple of the alignment: 100 bytes become 128, and 0 becomes 64.
// The contents are left unset, so callers clear what they accumulate into.
TBuffer Allocate(std::size_t size) {
    void* p = std::aligned_alloc(64, std::max<std::size_t>(64, (size + 63) / 64 * 64));
    if (p == nullptr)
        throw ERepairError(TFinding{.Kind = TFact::RepairNoMemory});
    return TBuffer(static_cast<std::uint8_t*>(p));
}

// Every output is a sum of products of the sources with coeffs[output * sources + source];
// computes them a chunk of each slice at a time and writes them to their targets.
void Combine(std::uint64_t sliceSize, std::span<const TSliceData> sources,
             std::span<const std::uint16_t> coeffs, std::span<const TSliceData> targets,
             const TRebuildOptions& options) {
    const std::size_t outputs = targets.size();
    // Also keeps the division of the budget by outputs from dividing by zero.
    if (outputs == 0)
        return;
    // A whole number of tiles for each output: 128 MiB over 1000 outputs is 134217 bytes each, cut
    // to 32 tiles or 131072 bytes. The next line raises a smaller share to one tile and caps it at
    // the slice size.
    const std::size_t budgetChunk = options.MemoryBudget / outputs / Tile * Tile;
    const std::size_t chunk = static_cast<std::size_t>(
        std::min<std::uint64_t>(sliceSize, std::max<std::size_t>(budgetChunk, Tile)));
    TBuffer out = Allocate(outputs * chunk);
    // Two sides, so that one batch can be read while the workers still multiply the other.
    TBuffer in[2] = {Allocate(Batch * chunk), Allocate(Batch * chunk)};
    std::vector<TGfMulTable> tables[2];
    tables[0].resize(Batch * outputs);
    tables[1].resize(Batch * outputs);
    std::size_t valid[2][Batch];
    TWorkers workers(ThreadsFor(options.Threads));
    const TGfKernel& kernel = GfKernel();
    std::uint64_t total = 0, done = 0;
    for (const TSliceData& source : sources)
        total += source.Size;

    // Each pass takes the same byte range of every slice, so its outputs are finished when the
    // pass ends. With slices of 10000 bytes and a chunk of 4096, the passes start at 0, 4096 and
    // 8192, the last 1808 bytes long.
    for (std::uint64_t at = 0; at < sliceSize; at += chunk) {
        const std::size_t length =
            static_cast<std::size_t>(std::min<std::uint64_t>(chunk, sliceSize - at));
        // The kernel adds into the outputs batch after batch, so they must start each pass at
        // zero.
        std::memset(out.get(), 0, outputs * chunk);
        // Reads a batch of sources and makes its tables; the bytes past a source's end count
        // as zero and are not worked on.
        const auto load = [&](std::size_t first, int side) {
            const std::size_t count = std::min(Batch, sources.size() - first);
            for (std::size_t s = 0; s < count; ++s) {
                const TSliceData& source = sources[first + s];
                std::uint8_t* data = in[side].get() + s * chunk;
                // The comparison keeps the unsigned subtraction from wrapping for a source that
                // ended before this chunk.
                const std::uint64_t have = source.Size > at ? source.Size - at : 0;
                const std::size_t want =
                    static_cast<std::size_t>(std::min<std::uint64_t>(have, length));
                const std::size_t got =
                    want == 0 ? 0 : ReadAt(source.Fd, *source.Path, source.Offset + at, data, want);
                // Rounds up to 4 bytes, within the chunk: after 5 bytes read, three zeros follow
                // and 8 are worked on.
                const std::size_t rounded = std::min(length, (got + 3) / 4 * 4);
                std::memset(data + got, 0, rounded - got);
                valid[side][s] = rounded;
                // Counts the bytes asked for, not those got, so that progress still reaches the
                // total when a read comes up short.
                done += want;
                if (options.Progress)
                    options.Progress(done, total);
                for (std::size_t o = 0; o < outputs; ++o)
                    tables[side][s * outputs + o] =
                        GfMulTableOf(coeffs[o * sources.size() + first + s]);
            }
            return count;
        };
        const std::size_t tiles = (length + Tile - 1) / Tile;
        // With no sources this loads nothing, the loop below is skipped, and the targets are
        // written as zeros.
        std::size_t count = load(0, 0);
        for (std::size_t first = 0; first < sources.size(); first += Batch) {
            const int side = static_cast<int>(first / Batch % 2);
            // side and count are captured by value: the calling thread changes count when it loads
            // the next batch while these workers run.
            workers.Start([&, side, count](unsigned number) {
                // Workers take tiles in turn, so no two write the same output bytes and no lock is
                // needed. With 4 workers and 10 tiles, number 1 takes tiles 1, 5 and 9.
                for (std::size_t t = number; t < tiles; t += workers.Count()) {
                    const std::size_t begin = t * Tile;
                    for (std::size_t o = 0; o < outputs; ++o)
                        for (std::size_t s = 0; s < count; ++s) {
                            // A source that ends before this tile gives an end at or below begin
                            // and is skipped.
                            const std::size_t end = std::min(begin + Tile, valid[side][s]);
                            if (end > begin)
                                kernel.MulAdd(tables[side][s * outputs + o],
                                              in[side].get() + s * chunk + begin,
                                              out.get() + o * chunk + begin, end - begin);
                        }
                }
            });
            try {
                if (first + Batch < sources.size())
                    count = load(first + Batch, 1 - side);
            } catch (...) {
                // The workers still use this frame's buffers and tables, so they must finish
                // before the error unwinds it.
                workers.Wait();
                throw;
            }
            // The next round loads into the side just used, so the workers have to be done with
            // it.
            workers.Wait();
        }
        for (std::size_t o = 0; o < outputs; ++o) {
            const TSliceData& target = targets[o];
            // Only the target's own bytes are written; the zero padding of a file's last slice
            // stays out of the file.
            if (target.Size > at)
                WriteAt(
                    target.Fd, *target.Path, target.Offset + at, out.get() + o * chunk,
                    static_cast<std::size_t>(std::min<std::uint64_t>(length, target.Size - at)));
        }
    }
}

} // namespace

// Reads one exponent for each missing slice, so exponents must be at least as long as missing. Row
// l of the result belongs to missing[l], column j to exponents[j].
std::optional<std::vector<std::uint16_t>>
InvertRecoveryMatrix(std::span<const std::uint32_t> exponents,
                     std::span<const std::uint32_t> missing, unsigned threads) {
    // Gauss-Jordan on rows of the matrix and the identity side by side, each row operation one
    // multiply-accumulate of the kernel over a whole row, the rows shared among the threads.
    const std::size_t k = missing.size();
    const std::size_t width = 2 * k;
    std::vector<std::uint16_t> rows(k * width, 0);
    const auto row = [&](std::size_t r) { return rows.data() + r * width; };
    for (std::size_t j = 0; j < k; ++j) {
        for (std::size_t l = 0; l < k; ++l)
            row(j)[l] = Power(missing[l], exponents[j]);
        row(j)[k + j] = 1;
    }
    const TGfKernel& kernel = GfKernel();
    const auto bytes = [](std::uint16_t* p) { return reinterpret_cast<std::uint8_t*>(p); };
    std::vector<std::uint16_t> scaled(width);
    TWorkers workers(k >= 256 ? ThreadsFor(threads) : 1);
    for (std::size_t column = 0; column < k; ++column) {
        // Arithmetic in the field is exact, so the first non-zero entry serves as pivot and no
        // largest one is sought. A column without one means the matrix is singular.
        std::size_t pivot = column;
        while (pivot < k && row(pivot)[column] == 0)
            ++pivot;
        if (pivot == k)
            return std::nullopt;
        if (pivot != column)
            std::swap_ranges(row(pivot), row(pivot) + width, row(column));
        // The kernel adds to its destination, so scaling a row in place would leave the old row
        // mixed in. The product goes into a cleared row and is copied back.
        std::fill(scaled.begin(), scaled.end(), 0);
        kernel.MulAdd(GfMulTableOf(GfInverse(row(column)[column])), bytes(row(column)),
                      bytes(scaled.data()), 2 * width);
        std::copy(scaled.begin(), scaled.end(), row(column));
        workers.Start([&](unsigned number) {
            // Adding is also subtracting here, so the pivot row, now 1 in this column, times a
            // row's own entry clears that entry. Rows above and below are both cleared, which
            // leaves the identity on the left.
            for (std::size_t r = number; r < k; r += workers.Count())
                if (r != column && row(r)[column] != 0)
                    kernel.MulAdd(GfMulTableOf(row(r)[column]), bytes(row(column)), bytes(row(r)),
                                  2 * width);
        });
        workers.Wait();
    }
    std::vector<std::uint16_t> inverse(k * k);
    for (std::size_t r = 0; r < k; ++r)
        std::copy(row(r) + k, row(r) + width, inverse.begin() + static_cast<std::ptrdiff_t>(r * k));
    return inverse;
}

void RebuildSlices(std::uint64_t sliceSize, std::span<const TKnownSlice> known,
                   std::span<const TRecoveryData> recovery, std::span<const TMissingSlice> missing,
                   const TRebuildOptions& options) {
    const std::size_t k = missing.size();
    // The matrix has to be square: one equation for each unknown slice.
    if (recovery.size() != k)
        throw ERepairError("Rebuilding " + std::to_string(k) +
                           " slices takes as many recovery "
                           "slices, not " +
                           std::to_string(recovery.size()));
    if (k == 0)
        return;
    std::vector<std::uint32_t> exponents, indices;
    for (const TRecoveryData& r : recovery)
        exponents.push_back(r.Exponent);
    for (const TMissingSlice& m : missing)
        indices.push_back(m.Index);
    const auto inverse = InvertRecoveryMatrix(exponents, indices, options.Threads);
    if (!inverse)
        throw ESingularError(TFinding{.Kind = TFact::RepairCannotRebuild});

    // Missing slice l is the sum over j of inverse(l, j) times recovery slice j with every known
    // slice's part taken out: a sum over recovery and known slices alike.
    std::vector<TSliceData> sources, targets;
    for (const TKnownSlice& s : known)
        sources.push_back(s.Data);
    for (const TRecoveryData& r : recovery)
        sources.push_back(r.Data);
    for (const TMissingSlice& m : missing)
        targets.push_back(m.Target);
    const std::size_t n = sources.size();
    std::vector<std::uint16_t> coeffs(k * n);
    TWorkers workers(ThreadsFor(options.Threads));
    // In logarithms, each product is one addition and one look-up: k * k of them per known slice.
    constexpr std::uint32_t ZeroLog = 2 * GfOrder;
    std::vector<std::uint32_t> inverseLogs(k * k);
    for (std::size_t e = 0; e < k * k; ++e)
        inverseLogs[e] = (*inverse)[e] == 0 ? ZeroLog : GfLog((*inverse)[e]);
    const std::uint16_t* exp = GfExpTable();
    // Each worker fills the coefficient columns of its own known slices, so the shared table needs
    // no lock.
    workers.Start([&](unsigned number) {
        std::vector<std::uint32_t> powers(k);
        for (std::size_t i = number; i < known.size(); i += workers.Count()) {
            for (std::size_t j = 0; j < k; ++j)
                powers[j] = static_cast<std::uint32_t>(
                    std::uint64_t{InputSliceLog(known[i].Index)} * exponents[j] % GfOrder);
            for (std::size_t l = 0; l < k; ++l) {
                std::uint16_t sum = 0;
                const std::uint32_t* row = inverseLogs.data() + l * k;
                // Logarithms are below GfOrder, so ZeroLog cannot be one. Their sum is looked up
                // without reduction, which needs a table reaching 2 * GfOrder - 2.
                for (std::size_t j = 0; j < k; ++j)
                    if (row[j] != ZeroLog)
                        sum ^= exp[row[j] + powers[j]];
                coeffs[l * n + i] = sum;
            }
        }
    });
    workers.Wait();
    // Recovery slices were appended after the known ones, so their columns start at known.size(),
    // and their coefficients are the inverse itself.
    for (std::size_t l = 0; l < k; ++l)
        for (std::size_t j = 0; j < k; ++j)
            coeffs[l * n + known.size() + j] = (*inverse)[l * k + j];
    Combine(sliceSize, sources, coeffs, targets, options);
}

// Combine takes the number of outputs from targets, so there must be one target for each exponent,
// in the same order.
void EncodeRecoverySlices(std::uint64_t sliceSize, std::span<const TKnownSlice> inputs,
                          std::span<const std::uint32_t> exponents,
                          std::span<const TSliceData> targets, const TRebuildOptions& options) {
    std::vector<TSliceData> sources;
    for (const TKnownSlice& s : inputs)
        sources.push_back(s.Data);
    std::vector<std::uint16_t> coeffs(exponents.size() * inputs.size());
    for (std::size_t e = 0; e < exponents.size(); ++e)
        for (std::size_t i = 0; i < inputs.size(); ++i)
            coeffs[e * inputs.size() + i] = Power(inputs[i].Index, exponents[e]);
    Combine(sliceSize, sources, coeffs, targets, options);
}
