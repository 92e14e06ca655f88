#pragma once

#include <cstddef>
#include <span>

// The byte an "=" gives when it is the last character of its line.
inline constexpr unsigned char DanglingEscapeByte = 0x96;

// How many bytes past its result YDecode may write: dst needs room for len + YDecodeOverrun bytes.
inline constexpr std::size_t YDecodeOverrun = 32;

// Decodes len bytes of yEnc data from src into dst and returns how many bytes it wrote, at most
// len. Any byte value is accepted: "=" escapes the byte after it (c - 106), every other byte gives
// c - 42. escape carries an "=" that ended the previous piece of the same line in, and the same for
// this piece out, so a line may be decoded in pieces of any size. dst must not overlap src; the
// bytes past the result up to len + YDecodeOverrun are scratch. Uses the fastest kernel this CPU
// runs.
std::size_t YDecode(const char* src, std::size_t len, unsigned char* dst, bool& escape);

// One implementation of YDecode; all give the same bytes for every input.
struct TYDecodeKernel {
    const char* Name;
    std::size_t (*Decode)(const char* src, std::size_t len, unsigned char* dst, bool& escape);
};

// The plain scalar kernel first, the reference for the others, then every other kernel this CPU
// runs.
std::span<const TYDecodeKernel> YDecodeKernels();
