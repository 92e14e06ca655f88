#include "decoding/DataLines.h"

#include "decoding/kernels/Kernels.h"

void DecodeDataLines(TLineReader& lines, TOutputFile& file) {
    for (;;) {
        const std::string_view pending = lines.Pending();
        unsigned char* out = file.Reserve(TOutputFile::MaxReserve);
        const TLinesDecoded done = Kernels().YDecodeLines(pending.data(), pending.size(), out,
                                                          TOutputFile::MaxReserve + YDecodeOverrun);
        file.Commit(done.Written);
        lines.Skip(done.Consumed, done.Lines);
        if (done.Lines == 0)
            return;
    }
}
