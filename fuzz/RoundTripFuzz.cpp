// Arbitrary bytes, encoded by the tests' encoder in parts, shuffled over input files and decoded,
// must come back as they were.
#include "FuzzSupport.h"
#include "TempFiles.h"

#include "decoding/DecodeFile.h"

#include "TestSupport.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const std::size_t partSize = 1 + data[0] * 7u;
    const std::size_t files = 1 + data[1] % 3;
    const std::string original(reinterpret_cast<const char*>(data) + 2, size - 2);
    std::vector<std::string> sections;
    int part = 1;
    for (std::size_t at = 0; at < original.size(); at += partSize, ++part)
        sections.push_back(YEncodeSection(
            "out.bin", std::string_view(original).substr(at, partSize),
            static_cast<std::int64_t>(original.size()), part, static_cast<std::int64_t>(at) + 1));
    if (sections.empty())
        sections.push_back(YEncodeSection("out.bin", "", 0));
    std::reverse(sections.begin(), sections.end());
    TFuzzDir dir;
    std::vector<std::string> inputs(files);
    for (std::size_t i = 0; i < sections.size(); ++i)
        inputs[i % files] += "noise\r\n" + sections[i];
    for (std::size_t i = 0; i < files; ++i)
        DecodeFile(dir.Write("in" + std::to_string(i) + ".txt", inputs[i]));
    std::ifstream in(dir.Path / "out.bin", std::ios::binary);
    std::ostringstream decoded;
    decoded << in.rdbuf();
    FUZZ_CHECK(decoded.str() == original);
    return 0;
}
