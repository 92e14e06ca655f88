#include "decoding/DataLines.h"

#include "decoding/Fields.h"
#include "decoding/Simd.h"
#include "decoding/YDecode.h"

#include <array>

bool YDecodeOneLine(const char* text, std::size_t len, unsigned char* out, std::size_t room,
                    TLinesDecoded& done) {
    const char* start = text + done.Consumed;
    const char* end = text + len;
    const char* lineBreak = FindLineBreak(start, end);
    if (lineBreak == end || (*lineBreak == '\r' && lineBreak + 1 == end))
        return false;
    const std::string_view line(start, static_cast<std::size_t>(lineBreak - start));
    if (IsHeader(line) || IsTrailer(line) || done.Written + line.size() + YDecodeOverrun > room)
        return false;
    bool escape = false;
    unsigned char* lineOut = out + done.Written;
    std::size_t count = YDecode(line.data(), line.size(), lineOut, escape);
    if (escape)
        lineOut[count++] = DanglingEscapeByte;
    const char* next = lineBreak + 1;
    if (*lineBreak == '\r' && *next == '\n')
        ++next;
    done.Consumed = static_cast<std::size_t>(next - text);
    done.Written += count;
    ++done.Lines;
    return true;
}

TLinesDecoded YDecodeLinesGeneric(const char* text, std::size_t len, unsigned char* out,
                                  std::size_t room) {
    TLinesDecoded done;
    while (YDecodeOneLine(text, len, out, room, done)) {
    }
    return done;
}

namespace {

struct TLinesKernelList {
    std::array<TYDecodeLinesKernel, 3> Kernels{};
    std::size_t Count = 0;

    TLinesKernelList() {
        Kernels[Count++] = {"generic", YDecodeLinesGeneric};
#ifdef QUARLIN_X86_SIMD
        if (HasAvx2())
            Kernels[Count++] = {"avx2", YDecodeLinesAvx2};
        if (HasAvx512())
            Kernels[Count++] = {"avx512", YDecodeLinesAvx512};
#endif
    }
};

} // namespace

std::span<const TYDecodeLinesKernel> YDecodeLinesKernels() {
    static const TLinesKernelList list;
    return {list.Kernels.data(), list.Count};
}

TLinesDecoded YDecodeLines(const char* text, std::size_t len, unsigned char* out,
                           std::size_t room) {
    static const auto fastest = YDecodeLinesKernels().back().Decode;
    return fastest(text, len, out, room);
}

void DecodeDataLines(TLineReader& lines, TOutputFile& file) {
    for (;;) {
        const std::string_view pending = lines.Pending();
        unsigned char* out = file.Reserve(TOutputFile::MaxReserve);
        const TLinesDecoded done = YDecodeLines(pending.data(), pending.size(), out,
                                                TOutputFile::MaxReserve + YDecodeOverrun);
        file.Commit(done.Written);
        lines.Skip(done.Consumed, done.Lines);
        if (done.Lines == 0)
            return;
    }
}
