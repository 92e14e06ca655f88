#pragma once

// Internal to the decoding library: the kernels behind YDecode, FindLineBreak and IsTrailer, one
// set for each instruction set. Each set is compiled on its own with its own flags, and the public
// functions choose the fastest one the CPU runs.

#include <cstddef>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUARLIN_X86_SIMD 1
#endif

std::size_t YDecodeScalar(const char* src, std::size_t len, unsigned char* dst, bool& escape);
const char* FindLineBreakScalar(const char* text, const char* end);
bool HasTrailerMarkScalar(const char* text, const char* end);

#ifdef QUARLIN_X86_SIMD
std::size_t YDecodeSse2(const char* src, std::size_t len, unsigned char* dst, bool& escape);
const char* FindLineBreakSse2(const char* text, const char* end);
bool HasTrailerMarkSse2(const char* text, const char* end);

std::size_t YDecodeAvx2(const char* src, std::size_t len, unsigned char* dst, bool& escape);
const char* FindLineBreakAvx2(const char* text, const char* end);
bool HasTrailerMarkAvx2(const char* text, const char* end);

// Whether this CPU runs the AVX2 kernels.
bool HasAvx2();
#endif
