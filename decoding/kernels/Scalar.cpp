// The plain forms of the kernels, the reference that every vector form is tested against, and the
// one-line step that all of them share.
#include "decoding/kernels/Kernels.h"

#include <string_view>

// Results wrap modulo 256: "=J" gives 74 - 106 = -32, stored as 224. The byte after an "=" is
// taken whatever it is, so in "==" the second one is data. An empty piece leaves escape as it came
// in.
std::size_t YDecodeScalar(const char* src, std::size_t len, unsigned char* dst, bool& escape) {
    unsigned char* out = dst;
    const char* end = src + len;
    const char* p = src;
    if (escape && p < end) {
        *out++ = static_cast<unsigned char>(*p++ - 106);
        escape = false;
    }
    while (p < end) {
        const unsigned char c = static_cast<unsigned char>(*p++);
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

const char* FindLineBreakScalar(const char* text, const char* end) {
    while (text < end && *text != '\r' && *text != '\n')
        ++text;
    return text;
}

bool HasTrailerMarkScalar(const char* text, const char* end) {
    return std::string_view(text, static_cast<std::size_t>(end - text)).find(TrailerMark) !=
           std::string_view::npos;
}

// On false, done is untouched and nothing has been written, so a caller can return done as it
// stands.
bool YDecodeOneLine(const TKernelSet& set, const char* text, std::size_t len, unsigned char* out,
                    std::size_t room, TLinesDecoded& done) {
    const char* start = text + done.Consumed;
    const char* end = text + len;
    const char* lineBreak = set.FindLineBreak(start, end);
    // A CR at the very end may be half of a CR LF; taking it now would make the LF count as an
    // empty line later. This also keeps the read of *next below inside text.
    if (lineBreak == end || (*lineBreak == '\r' && lineBreak + 1 == end))
        return false;
    const std::string_view line(start, static_cast<std::size_t>(lineBreak - start));
    if (line.starts_with(HeaderMark) || line.starts_with(StuffedMark) ||
        set.HasTrailerMark(line.data(), line.data() + line.size()) ||
        done.Written + line.size() + YDecodeOverrun > room)
        return false;
    bool escape = false;
    unsigned char* lineOut = out + done.Written;
    // An "=" that ends the line yields no byte here, so the one added for it still keeps count
    // within line.size(), which the room check allowed for.
    std::size_t count = set.YDecode(line.data(), line.size(), lineOut, escape);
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

TLinesDecoded YDecodeLinesScalar(const char* text, std::size_t len, unsigned char* out,
                                 std::size_t room) {
    // Each successful step consumes at least a break byte, so the loop ends.
    TLinesDecoded done;
    while (YDecodeOneLine(ScalarKernels, text, len, out, room, done)) {
    }
    return done;
}
