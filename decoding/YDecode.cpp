/*
 * Holds the scalar yEnc decoder, the CPU checks and the list of kernels this CPU runs. The list is
 * built once, on first use, and YDecode keeps its last entry for all later calls.
 */
#include "decoding/YDecode.h"

#include "decoding/Simd.h"

#include <array>

std::size_t YDecodeScalar(const char* src, std::size_t len, unsigned char* dst, bool& escape) {
    unsigned char* out = dst;
    const char* end = src + len;
    const char* p = src;
    // An empty piece leaves escape set, so the "=" still applies to the next piece that has a
    // byte.
    if (escape && p < end) {
        *out++ = static_cast<unsigned char>(*p++ - 106);
        escape = false;
    }
    while (p < end) {
        const unsigned char c = static_cast<unsigned char>(*p++);
        // The byte after "=" is taken without being tested, so "==" gives one byte, 61 - 106 = 211
        // modulo 256, and starts no new escape.
        if (c != '=') {
            *out++ = static_cast<unsigned char>(c - 42);
        } else if (p < end) {
            *out++ = static_cast<unsigned char>(*p++ - 106);
        } else {
            escape = true;
        }
    }
    return static_cast<std::size_t>(out - dst);
}

#ifdef QUARLIN_X86_SIMD
bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

bool HasAvx512() {
    // The compiler's check includes whether the system saves the 512-bit registers.
    static const bool has =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi2") &&
        __builtin_cpu_supports("popcnt");
    return has;
}
#endif

namespace {

struct TKernelList {
    // One slot for each kernel added below; Count is not checked against the size, so another
    // kernel needs a larger array.
    std::array<TYDecodeKernel, 4> Kernels{};
    std::size_t Count = 0;

    TKernelList() {
        Kernels[Count++] = {"scalar", YDecodeScalar};
#ifdef QUARLIN_X86_SIMD
        Kernels[Count++] = {"sse2", YDecodeSse2};
        // Kernels go in from slowest to fastest, because YDecode takes the last one.
        if (HasAvx2())
            Kernels[Count++] = {"avx2", YDecodeAvx2};
        if (HasAvx512())
            Kernels[Count++] = {"avx512", YDecodeAvx512};
#endif
    }
};

const TKernelList& Available() {
    static const TKernelList list;
    return list;
}

} // namespace

std::span<const TYDecodeKernel> YDecodeKernels() {
    return {Available().Kernels.data(), Available().Count};
}

std::size_t YDecode(const char* src, std::size_t len, unsigned char* dst, bool& escape) {
    // back() is valid because the scalar kernel is in the list on every CPU.
    static const auto fastest = YDecodeKernels().back().Decode;
    return fastest(src, len, dst, escape);
}
