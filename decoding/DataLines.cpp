/*
 * Turns yEnc data lines into file bytes by two routes: whole buffered lines go to the kernel in
 * bulk, and a line left over goes through DecodeLine in pieces.
 */
#include "decoding/DataLines.h"

#include "decoding/kernels/Kernels.h"

#include <algorithm>

void DecodeDataLines(TLineReader& lines, TOutputFile& file) {
    for (;;) {
        const std::string_view pending = lines.Pending();
        const std::size_t room = file.Room();
        unsigned char* out = file.Reserve(room);
        const TLinesDecoded done =
            Kernels().YDecodeLines(pending.data(), pending.size(), out, room);
        file.Commit(done.Written);
        lines.Skip(done.Consumed, done.Lines);
        // Without a line taken, another round would meet the same pending text.
        if (done.Lines == 0)
            return;
    }
}

void DecodeLine(std::string_view line, TOutputFile& file) {
    // Decoded straight into the file's buffer; a very long line goes in pieces, in order.
    bool escape = false;
    const char* p = line.data();
    std::size_t left = line.size();
    do {
        const std::size_t take = std::min(left, DecodeLinePiece);
        unsigned char* out = file.Reserve(take + 1 + YDecodeOverrun);
        std::size_t count = Kernels().YDecode(p, take, out, escape);
        p += take;
        left -= take;
        // An "=" that ends one piece carries over to the next in escape; only at the line's end
        // does it take a byte, the 1 in the Reserve.
        if (left == 0 && escape)
            out[count++] = DanglingEscapeByte;
        file.Commit(count);
    } while (left > 0);
}
