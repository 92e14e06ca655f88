#pragma once

// Internal to the decoding library: the kernels behind YDecode, FindLineBreak and IsTrailer, one
// set for each instruction set. Each set is compiled on its own with its own flags, and the public
// functions choose the fastest one the CPU runs.

#include <cstddef>
#include <span>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUARLIN_X86_SIMD 1
#endif

// What a run of whole data lines at the start of a text gave.
struct TLinesDecoded {
    std::size_t Consumed = 0; // bytes of text, line breaks included
    std::size_t Lines = 0;
    std::size_t Written = 0; // bytes of output
};

// Decodes the whole data lines at the start of text into out, as the scan does one line at a time,
// and stops before the first line that is a header or a trailer, whose break is not in text (a CR
// as text's last byte counts as not known), or whose length and YDecodeOverrun would pass room.
TLinesDecoded YDecodeLinesGeneric(const char* text, std::size_t len, unsigned char* out,
                                  std::size_t room);
// The fastest of those this CPU runs.
TLinesDecoded YDecodeLines(const char* text, std::size_t len, unsigned char* out, std::size_t room);
// One line of that: decodes the line at text + done.Consumed to out + done.Written and adds it to
// done, or returns false where YDecodeLinesGeneric stops.
bool YDecodeOneLine(const char* text, std::size_t len, unsigned char* out, std::size_t room,
                    TLinesDecoded& done);

// One implementation of YDecodeLines; all give the same result and bytes for every input.
struct TYDecodeLinesKernel {
    const char* Name;
    TLinesDecoded (*Decode)(const char* text, std::size_t len, unsigned char* out,
                            std::size_t room);
};
// YDecodeLinesGeneric first, the reference for the others, then every other kernel this CPU runs,
// the fastest last.
std::span<const TYDecodeLinesKernel> YDecodeLinesKernels();

std::size_t YDecodeScalar(const char* src, std::size_t len, unsigned char* dst, bool& escape);
const char* FindLineBreakScalar(const char* text, const char* end);
bool HasTrailerMarkScalar(const char* text, const char* end);

#ifdef QUARLIN_X86_SIMD
std::size_t YDecodeSse2(const char* src, std::size_t len, unsigned char* dst, bool& escape);
const char* FindLineBreakSse2(const char* text, const char* end);
bool HasTrailerMarkSse2(const char* text, const char* end);

std::size_t YDecodeAvx2(const char* src, std::size_t len, unsigned char* dst, bool& escape);
TLinesDecoded YDecodeLinesAvx2(const char* text, std::size_t len, unsigned char* out,
                               std::size_t room);
const char* FindLineBreakAvx2(const char* text, const char* end);
bool HasTrailerMarkAvx2(const char* text, const char* end);

// Whether this CPU runs the AVX2 kernels.
bool HasAvx2();

std::size_t YDecodeAvx512(const char* src, std::size_t len, unsigned char* dst, bool& escape);
TLinesDecoded YDecodeLinesAvx512(const char* text, std::size_t len, unsigned char* out,
                                 std::size_t room);

// Whether this CPU and its system run the AVX-512 kernels (F, BW, VL and VBMI2).
bool HasAvx512();
#endif
