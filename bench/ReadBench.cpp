// The read side: an input already in the page cache, read into a reused buffer of each size, or
// mapped a window of each size at a time (MAP_POPULATE, MADV_SEQUENTIAL), and in each case decoded
// by the fused kernel as the scan does. Bytes are those of the input file.
#include "decoding/files/OutputFile.h"
#include "decoding/kernels/Kernels.h"

#include "TestSupport.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::size_t InputSize = 256 << 20;

const std::string& InputPath() {
    static const TTempDir dir;
    static const std::string path = [] {
        const std::string file = dir / "in.txt";
        WriteFile(file, YEncodeLines(RandomBytes(InputSize, 13)));
        return file;
    }();
    return path;
}

// What the scan does with the bytes it has: the fused kernel over the whole lines in them. The
// line cut by the end of a piece is left out; it changes no figure.
void DecodePiece(const char* text, std::size_t len, unsigned char* out) {
    const std::size_t room = TOutputFile::MaxReserve + YDecodeOverrun;
    for (std::size_t at = 0;;) {
        const TLinesDecoded done = Kernels().YDecodeLines(text + at, len - at, out, room);
        if (done.Lines == 0)
            return;
        at += done.Consumed;
    }
}

struct TInput {
    int Handle;
    std::size_t Size;

    TInput() : Handle(open(InputPath().c_str(), O_RDONLY | O_CLOEXEC)) {
        Size = static_cast<std::size_t>(lseek(Handle, 0, SEEK_END));
    }
    ~TInput() { close(Handle); }
};

void ReadInto(benchmark::State& state) {
    const TInput input;
    const auto size = static_cast<std::size_t>(state.range(0));
    const auto buffer = std::make_unique_for_overwrite<char[]>(size);
    std::vector<unsigned char> out(TOutputFile::BufferSize);
    for (auto _ : state) {
        lseek(input.Handle, 0, SEEK_SET);
        for (;;) {
            const ssize_t got = read(input.Handle, buffer.get(), size);
            if (got <= 0)
                break;
            DecodePiece(buffer.get(), static_cast<std::size_t>(got), out.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.Size));
}
BENCHMARK(ReadInto)->RangeMultiplier(2)->Range(64 << 10, 16 << 20)->Unit(benchmark::kMillisecond);

void MapWindows(benchmark::State& state) {
    const TInput input;
    const auto size = static_cast<std::size_t>(state.range(0));
    std::vector<unsigned char> out(TOutputFile::BufferSize);
    for (auto _ : state) {
        for (std::size_t at = 0; at < input.Size; at += size) {
            const std::size_t length = std::min(size, input.Size - at);
            void* window = mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE,
                                input.Handle, static_cast<off_t>(at));
            if (window == MAP_FAILED) {
                state.SkipWithError("mmap failed");
                return;
            }
            madvise(window, length, MADV_SEQUENTIAL);
            DecodePiece(static_cast<const char*>(window), length, out.data());
            munmap(window, length);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.Size));
}
BENCHMARK(MapWindows)
    ->RangeMultiplier(4)
    ->Range(256 << 10, 16 << 20)
    ->Unit(benchmark::kMillisecond);

// The whole input mapped at once: its pages count in the resident memory, so it is here only as
// the bound that windows approach.
void MapWhole(benchmark::State& state) {
    const TInput input;
    std::vector<unsigned char> out(TOutputFile::BufferSize);
    for (auto _ : state) {
        void* whole =
            mmap(nullptr, input.Size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, input.Handle, 0);
        if (whole == MAP_FAILED) {
            state.SkipWithError("mmap failed");
            return;
        }
        madvise(whole, input.Size, MADV_SEQUENTIAL);
        DecodePiece(static_cast<const char*>(whole), input.Size, out.data());
        munmap(whole, input.Size);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.Size));
}
BENCHMARK(MapWhole)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
