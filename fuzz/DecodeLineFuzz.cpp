// Every decoding kernel on arbitrary bytes against a reference written here from the yEnc rules,
// whole and in pieces, and every many-lines kernel against the line-by-line one.
#include "FuzzSupport.h"

#include "decoding/kernels/Kernels.h"

#include <string>
#include <vector>

namespace {

std::vector<unsigned char> Reference(std::string_view line) {
    std::vector<unsigned char> out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c != '=')
            out.push_back(static_cast<unsigned char>(c - 42));
        else if (i + 1 < line.size())
            out.push_back(static_cast<unsigned char>(static_cast<unsigned char>(line[++i]) - 106));
        else
            out.push_back(0x96);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t piece = 1 + data[0];
    const std::string_view line(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::vector<unsigned char> expected = Reference(line);
    for (const TKernelSet& set : KernelSets()) {
        std::vector<unsigned char> out(line.size() + YDecodeOverrun + 1);
        std::size_t count = 0;
        bool escape = false;
        for (std::size_t at = 0; at < line.size(); at += piece)
            count += set.YDecode(line.data() + at, std::min(piece, line.size() - at),
                                 out.data() + count, escape);
        if (escape)
            out[count++] = DanglingEscapeByte;
        out.resize(count);
        FUZZ_CHECK(out == expected);
    }

    // The same bytes as a buffer of many lines, with a room that may cut it short, through every
    // many-lines kernel against the line-by-line one.
    const std::size_t room = data[0] % 2 ? line.size() + 64 : data[0] * 3u;
    std::vector<unsigned char> generic(room + 64);
    const TLinesDecoded want =
        ScalarKernels.YDecodeLines(line.data(), line.size(), generic.data(), room);
    for (const TKernelSet& set : KernelSets().subspan(1)) {
        std::vector<unsigned char> fast(room + 64);
        const TLinesDecoded have = set.YDecodeLines(line.data(), line.size(), fast.data(), room);
        FUZZ_CHECK(want.Consumed == have.Consumed && want.Lines == have.Lines &&
                   want.Written == have.Written);
        FUZZ_CHECK(std::equal(generic.begin(), generic.begin() + static_cast<long>(want.Written),
                              fast.begin()));
    }

    // The CRC-32 of the same bytes, carried on from the first byte's, through every set.
    const std::uint32_t before = ScalarKernels.Crc32(0, data, 1);
    const std::uint32_t crc = ScalarKernels.Crc32(before, line.data(), line.size());
    for (const TKernelSet& set : KernelSets().subspan(1))
        FUZZ_CHECK(set.Crc32(before, line.data(), line.size()) == crc);
    return 0;
}
