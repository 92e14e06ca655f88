// Arbitrary bytes, encoded by the tests' encoder in parts, shuffled over input files and decoded as
// one run, must come back as they were, with every trailer checking out. With some parts left out,
// the file must be what filling it first gives, and only its missing bytes reported.
#include "FuzzSupport.h"

#include "decoding/DecodeFile.h"

#include "TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <vector>

// The first byte sets the part size, 1 to 1786 bytes. The second sets the number of input files, 1
// to 3, and its top bit says whether parts are left out. The rest is the file to encode.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const std::size_t partSize = 1 + data[0] * 7u;
    const std::size_t files = 1 + data[1] % 3;
    const bool leaveSomeOut = data[1] & 0x80;
    const std::string original(reinterpret_cast<const char*>(data) + 2, size - 2);
    std::vector<std::string> sections;
    int part = 1;
    // Parts count from 1, and leaving some out drops 2, 5, 8 and so on, so part 1 is always kept.
    // After the loop, part is one more than the number of parts.
    for (std::size_t at = 0; at < original.size(); at += partSize, ++part)
        if (!leaveSomeOut || part % 3 != 2)
            sections.push_back(YEncodeSection("out.bin",
                                              std::string_view(original).substr(at, partSize),
                                              static_cast<std::int64_t>(original.size()), part,
                                              static_cast<std::int64_t>(at) + 1));
    // With part at 2 or less there was at most one part, and so none to leave out.
    const bool complete = part <= 2 || !leaveSomeOut;
    // Only empty data gets here: it makes no part, and there would be no section to create out.bin
    // from.
    if (sections.empty())
        sections.push_back(YEncodeSection("out.bin", "", 0));
    // Each input now holds its later parts before its earlier ones.
    std::reverse(sections.begin(), sections.end());

    TTempDir dir;
    // Each decoding writes beside its own inputs, so the same inputs go into two folders and the
    // outputs cannot mix.
    std::filesystem::create_directory(dir / "run");
    std::filesystem::create_directory(dir / "reference");
    std::vector<std::string> runPaths, referencePaths;
    std::vector<std::string> inputs(files);
    for (std::size_t i = 0; i < sections.size(); ++i)
        inputs[i % files] += "noise\r\n" + sections[i];
    for (std::size_t i = 0; i < files; ++i) {
        const std::string name = "/in" + std::to_string(i) + ".txt";
        runPaths.push_back(dir / "run" + name);
        referencePaths.push_back(dir / "reference" + name);
        WriteFile(runPaths.back(), inputs[i]);
        WriteFile(referencePaths.back(), inputs[i]);
    }
    std::vector<TCheck> problems;
    TDecodeReports reports;
    reports.Checked = [&problems](const TCheck& check) {
        if (!check.Problems.empty())
            problems.push_back(check);
    };
    FUZZ_CHECK(DecodeRunErrorOf(runPaths, reports) == "no error");
    FUZZ_CHECK(DecodePreFillFirst(referencePaths) == "no error");
    const std::string decoded = ReadFile(dir / "run/out.bin");
    FUZZ_CHECK(decoded == ReadFile(dir / "reference/out.bin"));
    if (complete) {
        FUZZ_CHECK(decoded == original);
        FUZZ_CHECK(problems.empty());
    } else {
        // However many parts are gone, they must make one problem in one check of the whole file.
        FUZZ_CHECK(problems.size() == 1 && problems[0].WholeFile);
        FUZZ_CHECK(problems[0].Problems.size() == 1 &&
                   problems[0].Problems[0].Kind == TFact::BytesMissing);
    }
    return 0;
}
