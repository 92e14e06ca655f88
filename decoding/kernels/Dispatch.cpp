// The one place where the kernels are chosen.
#include "decoding/kernels/Kernels.h"

#include <array>
#include <cstdlib>
#include <cstring>

// The initialisers go by position, in the order of TKernelSet's fields. They are literals and
// function addresses, so the set is filled before any dynamic initialisation runs.
const TKernelSet ScalarKernels{
    "scalar", YDecodeScalar, YDecodeLinesScalar, FindLineBreakScalar, HasTrailerMarkScalar,
    Crc32IsaL};

#ifdef QUARLIN_X86_SIMD
const TKernelSet Sse2Kernels{
    "sse2", YDecodeSse2, YDecodeLinesSse2, FindLineBreakSse2, HasTrailerMarkSse2, Crc32IsaL};
const TKernelSet Ssse3Kernels{"ssse3",           YDecodeSsse3,       YDecodeLinesSsse3,
                              FindLineBreakSse2, HasTrailerMarkSse2, Crc32IsaL};
const TKernelSet Avx2Kernels{
    "avx2", YDecodeAvx2, YDecodeLinesAvx2, FindLineBreakAvx2, HasTrailerMarkAvx2, Crc32IsaL};
const TKernelSet Avx512Kernels{"avx512",          YDecodeAvx512,      YDecodeLinesAvx512,
                               FindLineBreakAvx2, HasTrailerMarkAvx2, Crc32IsaL};
#endif

namespace {

// Entries from Count on hold null pointers and must not be handed out. The array has room for
// scalar and four vector sets; a further set needs a larger one.
struct TKernelList {
    std::array<TKernelSet, 5> Sets{};
    std::size_t Count = 0;

    TKernelList() {
        Sets[Count++] = ScalarKernels;
#ifdef QUARLIN_X86_SIMD
        // SSE2 is part of every x86-64 CPU.
        Sets[Count++] = Sse2Kernels;
        if (__builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt"))
            Sets[Count++] = Ssse3Kernels;
        // Every CPU with AVX2 has these too, but a virtual machine may hide them.
        const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                          __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
        if (avx2) {
            // Only this copy gets the other CRC; Avx2Kernels itself keeps Crc32IsaL. Count moves
            // on afterwards, as Sets[Count] must still mean this entry.
            Sets[Count] = Avx2Kernels;
            if (__builtin_cpu_supports("vpclmulqdq") && __builtin_cpu_supports("pclmul"))
                Sets[Count].Crc32 = Crc32Clmul;
            ++Count;
        }
        // The compiler's check includes whether the system saves the 512-bit registers.
        if (avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
            __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi2") &&
            __builtin_cpu_supports("popcnt"))
            Sets[Count++] = Avx512Kernels;
#endif
    }
};

} // namespace

const TKernelSet& ChooseKernels(const char* name) {
    const std::span<const TKernelSet> sets = KernelSets();
    if (name)
        for (const TKernelSet& set : sets)
            if (std::strcmp(set.Name, name) == 0)
                return set;
    // On a CPU without AVX-512, "avx512" matches nothing in the list and ends here. The scalar set
    // is always listed, so back() has an element.
    return sets.back();
}

std::span<const TKernelSet> KernelSets() {
    // Built by the first call and not changed after, so references into the list stay good.
    static const TKernelList list;
    return {list.Sets.data(), list.Count};
}

const TKernelSet& Kernels() {
    // The environment is read on the first call only; a later change has no effect.
    static const TKernelSet& chosen = ChooseKernels(std::getenv("QUARLIN_KERNELS"));
    return chosen;
}
