#include "decoding/DecodeFile.h"

#include "decoding/DataLines.h"
#include "decoding/Errors.h"
#include "decoding/Fields.h"
#include "decoding/LineReader.h"
#include "decoding/OutputFile.h"
#include "decoding/StrToInt.h"

#include <string_view>

namespace {

std::string OutputDirectory(const std::string& path) {
    return path.substr(0, path.rfind('/') + 1);
}

} // namespace

std::string DescribeCheck(const TCheck& check) {
    std::string text = check.Name;
    if (check.Part != 0)
        text += ", part " + std::to_string(check.Part);
    text += ": ";
    if (check.Problems.empty())
        return text + "ok";
    for (std::size_t i = 0; i < check.Problems.size(); ++i)
        text += (i > 0 ? "; " : "") + check.Problems[i];
    return text;
}

struct TDecodeRun::TState {
    TDecodeReports Reports;
};

TDecodeRun::TDecodeRun(TDecodeReports reports) : F(std::make_unique<TState>()) {
    F->Reports = std::move(reports);
}

TDecodeRun::~TDecodeRun() = default;

void TDecodeRun::Finish() {}

void DecodeFile(const std::string& path, const TDecodeReports& reports) {
    TDecodeRun run(reports);
    run.Decode(path);
    run.Finish();
}

void TDecodeRun::Decode(const std::string& path) {
    const TDecodeReports& reports = F->Reports;
    TLineReader lines(path);
    const std::string directory = OutputDirectory(path);
    std::string_view line;
    bool more = lines.Next(line);
    while (more) {
        if (!IsHeader(line)) {
            more = lines.Next(line);
            continue;
        }
        const TSectionHeader header = ReadHeader(line);
        if (reports.ShowName)
            reports.ShowName(header.Name);
        const std::int64_t size = StrToInt(header.SizeText);
        std::int64_t begin = 1;
        if (header.IsPart) {
            if (!lines.Next(line))
                throw EListError("List index out of bounds (" + std::to_string(lines.Count()) +
                                 ")");
            begin = ReadBegin(line);
        }

        TOutputFile output = OpenOutputFile(directory + header.Name, size, lines.Identity());
        output.Seek(begin - 1);
        // A section ends at its trailer, or where the next header shows that its trailer was lost.
        for (;;) {
            DecodeDataLines(lines, output);
            more = lines.Next(line);
            if (!more || IsHeader(line) || IsTrailer(line))
                break;
            DecodeLine(line, output);
        }
        output.Close();
        if (reports.ClearName)
            reports.ClearName();
        if (more && !IsHeader(line))
            more = lines.Next(line);
    }
}
