#pragma once

// What every decoding kernel keeps to, whichever instruction set it is built for.

#include <cstddef>
#include <string_view>

// The marks of a section's first and last lines, which the kernels stop at.
inline constexpr std::string_view HeaderMark = "=ybegin";
inline constexpr std::string_view TrailerMark = "=yend";
// How a data line begins that may have had a "." put before it on its way through NNTP: the kernels
// leave it to the line-by-line path, which notes it.
inline constexpr std::string_view StuffedMark = "..";

// The byte an "=" gives when it is the last character of its line.
inline constexpr unsigned char DanglingEscapeByte = 0x96;

// How many bytes past its result a decode may write: its output needs room for the input's length
// and YDecodeOverrun more.
inline constexpr std::size_t YDecodeOverrun = 32;

// What a run of whole data lines at the start of a text gave.
struct TLinesDecoded {
    std::size_t Consumed = 0; // bytes of text, line breaks included
    std::size_t Lines = 0;
    std::size_t Written = 0; // bytes of output
};
