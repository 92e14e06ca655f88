#pragma once

// The byte loops of the decoder, in one set for each instruction set; every set gives the same
// results and bytes for every input. The ladder that decodes data, from the bottom:
// - YDecode decodes a piece of one data line: "=" escapes the byte after it (c - 106), every other
//   byte gives c - 42, and an "=" that ends the piece carries into the next piece of the line.
// - YDecodeOneLine takes the one whole line at the start of a text: finds its break, stops at a
//   header or trailer or a line that begins with "..", and decodes it with YDecode.
// - YDecodeLines decodes every whole data line at the start of a text that fits the room. The
//   vector forms stream across lines and hand each line they cannot decide to YDecodeOneLine.
// - DecodeLine (DataLines.h) decodes one line into an output file, in pieces when it is long.
// - DecodeDataLines (DataLines.h) decodes the data lines in a reader's buffer into an output file
//   through YDecodeLines, as many at a time as the file's buffer takes.

#include "decoding/kernels/YDecode.h"

#include <cstddef>
#include <cstdint>
#include <span>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUARLIN_X86_SIMD 1
#endif

// One instruction set's kernels.
struct TKernelSet {
    // "scalar", "sse2", "ssse3", "avx2" or "avx512".
    const char* Name;
    // Decodes len bytes from src into dst and returns how many it wrote, at most len. escape
    // carries an "=" that ended the previous piece of the same line in, and one that ends this
    // piece out. dst must not overlap src; the bytes past the result up to len + YDecodeOverrun
    // are scratch.
    std::size_t (*YDecode)(const char* src, std::size_t len, unsigned char* dst, bool& escape);
    // Decodes the whole data lines at the start of text into out, as YDecodeOneLine does one at a
    // time, and stops where it stops: before a header, a trailer, a line that begins with "..", a
    // line whose break is not in
    // text (a CR as text's last byte counts as not known), or one whose length and YDecodeOverrun
    // would pass room.
    TLinesDecoded (*YDecodeLines)(const char* text, std::size_t len, unsigned char* out,
                                  std::size_t room);
    // The first CR or LF in [text, end), or end when there is none.
    const char* (*FindLineBreak)(const char* text, const char* end);
    // Whether "=yend" stands anywhere in [text, end).
    bool (*HasTrailerMark)(const char* text, const char* end);
    // The CRC-32 of the decoded bytes (see Crc32.h).
    std::uint32_t (*Crc32)(std::uint32_t crc, const void* data, std::size_t size);
};

// Every set this CPU runs: scalar first, the reference for the others, the fastest last.
std::span<const TKernelSet> KernelSets();

// The set every caller uses, chosen once: the fastest this CPU runs, or the one the environment
// variable QUARLIN_KERNELS names, so that a slower set can be measured on a faster CPU. A name
// that is unknown or that this CPU cannot run leaves the fastest.
const TKernelSet& Kernels();
// The set of that name, or the fastest when name is null, unknown or one this CPU cannot run.
const TKernelSet& ChooseKernels(const char* name);

// Decodes the line at text + done.Consumed to out + done.Written with set's kernels and adds it to
// done, or returns false where YDecodeLines stops.
bool YDecodeOneLine(const TKernelSet& set, const char* text, std::size_t len, unsigned char* out,
                    std::size_t room, TLinesDecoded& done);

// The sets and their members. Each vector set is built on its own with its own flags, and runs
// only where the CPU has them.
extern const TKernelSet ScalarKernels;
std::size_t YDecodeScalar(const char* src, std::size_t len, unsigned char* dst, bool& escape);
TLinesDecoded YDecodeLinesScalar(const char* text, std::size_t len, unsigned char* out,
                                 std::size_t room);
const char* FindLineBreakScalar(const char* text, const char* end);
bool HasTrailerMarkScalar(const char* text, const char* end);
// ISA-L's, which folds with 128-bit carry-less multiplication where the CPU has it, or with
// 512-bit where it has AVX-512.
std::uint32_t Crc32IsaL(std::uint32_t crc, const void* data, std::size_t size);

#ifdef QUARLIN_X86_SIMD
extern const TKernelSet Sse2Kernels;
std::size_t YDecodeSse2(const char* src, std::size_t len, unsigned char* dst, bool& escape);
TLinesDecoded YDecodeLinesSse2(const char* text, std::size_t len, unsigned char* out,
                               std::size_t room);
const char* FindLineBreakSse2(const char* text, const char* end);
bool HasTrailerMarkSse2(const char* text, const char* end);

// The SSSE3 set finds breaks and marks with the SSE2 kernels, which need no shuffle for that.
extern const TKernelSet Ssse3Kernels;
std::size_t YDecodeSsse3(const char* src, std::size_t len, unsigned char* dst, bool& escape);
TLinesDecoded YDecodeLinesSsse3(const char* text, std::size_t len, unsigned char* out,
                                std::size_t room);

extern const TKernelSet Avx2Kernels;
std::size_t YDecodeAvx2(const char* src, std::size_t len, unsigned char* dst, bool& escape);
TLinesDecoded YDecodeLinesAvx2(const char* text, std::size_t len, unsigned char* out,
                               std::size_t room);
const char* FindLineBreakAvx2(const char* text, const char* end);
bool HasTrailerMarkAvx2(const char* text, const char* end);
// Folds with 256-bit carry-less multiplication, twice as many bytes a step as ISA-L without
// AVX-512; the AVX2 set uses it where the CPU has VPCLMULQDQ (Zen 3 and Ice Lake on), else
// ISA-L's.
std::uint32_t Crc32Clmul(std::uint32_t crc, const void* data, std::size_t size);

// The AVX-512 set finds breaks and marks with the AVX2 kernels, which are as fast at that.
extern const TKernelSet Avx512Kernels;
std::size_t YDecodeAvx512(const char* src, std::size_t len, unsigned char* dst, bool& escape);
TLinesDecoded YDecodeLinesAvx512(const char* text, std::size_t len, unsigned char* out,
                                 std::size_t room);
#endif
