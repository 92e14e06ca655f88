// The line splitter on arbitrary bytes, read in pieces of every size, against a slow reference.
#include "FuzzSupport.h"

#include "decoding/files/LineReader.h"

#include "TestSupport.h"

#include <string>
#include <vector>

namespace {

// The rules spelled out byte by byte: CR, LF or CR LF ends a line; the last line needs no break.
std::vector<std::string> ReferenceLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(line);
            line.clear();
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line += text[i];
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t chunk = 1 + data[0] % 64; // the first byte picks how much is read at a time
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    TTempDir dir;
    const std::string path = dir / "in.txt";
    WriteFile(path, text);
    TLineReader reader(path, chunk);
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.Next(line))
        lines.emplace_back(line);
    FUZZ_CHECK(lines == ReferenceLines(text));
    FUZZ_CHECK(reader.Count() == lines.size());
    return 0;
}
