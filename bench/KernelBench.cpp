// The decoding kernel in memory: line breaks, the trailer test and the line decoder, no I/O.
#include "decoding/fields/Fields.h"
#include "decoding/files/LineReader.h"
#include "decoding/files/OutputFile.h"
#include "decoding/kernels/Kernels.h"

#include "TestSupport.h"

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The bytes of a section, and its data lines as a poster sends them, 128 characters and CR LF.
const std::string& SectionData() {
    static const std::string data = RandomBytes(4 << 20, 11);
    return data;
}
const std::string& SectionText() {
    static const std::string text = YEncodeLines(SectionData());
    return text;
}

// What the scan does with a section's data lines, into a reused buffer the size of an output
// file's: a fused kernel, many lines a call.
void ScanSectionLines(benchmark::State& state, const TKernelSet& set) {
    const std::string& text = SectionText();
    std::vector<unsigned char> out(TOutputFile::BufferSize);
    const std::size_t room = TOutputFile::MaxReserve + YDecodeOverrun;
    for (auto _ : state) {
        std::size_t at = 0;
        for (;;) {
            const TLinesDecoded done =
                set.YDecodeLines(text.data() + at, text.size() - at, out.data(), room);
            if (done.Lines == 0)
                break;
            at += done.Consumed;
        }
        benchmark::DoNotOptimize(at);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The same, one line at a time through the separate line break, trailer and decoding kernels.
void ScanLineByLine(benchmark::State& state, const TKernelSet& set) {
    const std::string& text = SectionText();
    std::vector<unsigned char> out(TOutputFile::BufferSize);
    for (auto _ : state) {
        const char* p = text.data();
        const char* end = p + text.size();
        unsigned char* dst = out.data();
        while (p < end) {
            const char* lineEnd = set.FindLineBreak(p, end);
            const std::string_view line(p, static_cast<std::size_t>(lineEnd - p));
            if (IsHeader(line) || set.HasTrailerMark(p, lineEnd))
                break;
            if (dst + line.size() + YDecodeOverrun > out.data() + out.size())
                dst = out.data();
            bool escape = false;
            dst += set.YDecode(line.data(), line.size(), dst, escape);
            if (escape)
                *dst++ = DanglingEscapeByte;
            p = lineEnd + (lineEnd + 1 < end && lineEnd[0] == '\r' && lineEnd[1] == '\n' ? 2 : 1);
        }
        benchmark::DoNotOptimize(dst);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// One long line through one kernel, for comparing the kernels with each other.
void DecodeOnly(benchmark::State& state, const TKernelSet& set) {
    const std::string text = YEncodeOneLine(RandomBytes(1 << 20, 12));
    std::vector<unsigned char> out(text.size() + YDecodeOverrun);
    for (auto _ : state) {
        bool escape = false;
        benchmark::DoNotOptimize(set.YDecode(text.data(), text.size(), out.data(), escape));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void FindBreaksOnly(benchmark::State& state, const TKernelSet& set) {
    const std::string& text = SectionText();
    for (auto _ : state) {
        const char* p = text.data();
        const char* end = p + text.size();
        std::size_t lines = 0;
        while (p < end) {
            p = set.FindLineBreak(p, end) + 1;
            ++lines;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// Every benchmark once for each kernel set this CPU runs, named benchmark/set.
const bool KernelsRegistered = [] {
    using TBench = void (*)(benchmark::State&, const TKernelSet&);
    const std::pair<const char*, TBench> benches[] = {{"ScanSectionLines", ScanSectionLines},
                                                      {"ScanLineByLine", ScanLineByLine},
                                                      {"DecodeOnly", DecodeOnly},
                                                      {"FindBreaksOnly", FindBreaksOnly}};
    for (const auto& [name, run] : benches)
        for (const TKernelSet& set : KernelSets())
            benchmark::RegisterBenchmark((std::string(name) + "/" + set.Name).c_str(), run, set)
                ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace

// With --write-section=PATH, writes those data lines as one whole section, for a peer decoder to
// be timed on the same bytes, and runs nothing.
int main(int argc, char** argv) {
    const std::string_view flag = "--write-section=";
    if (argc == 2 && std::string_view(argv[1]).starts_with(flag)) {
        WriteFile(argv[1] + flag.size(),
                  YEncodeSection("kernel.bin", SectionData(),
                                 static_cast<std::int64_t>(SectionData().size())));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
