// Arbitrary bytes as the PAR2 files of a folder: reading the sets and checking their files must
// never crash nor take memory the bytes do not justify, and every set read must keep its files in
// the folder, number at most 32768 slices and use each recovery exponent once.
#include "FuzzSupport.h"

#include "TestSupport.h"

#include "decoding/repair/Packets.h"
#include "decoding/repair/Repair.h"
#include "decoding/report/Words.h"

#include <set>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TTempDir dir;
    // The bytes whole, and split in two at a place they choose, as a set spread over volumes.
    WriteFile(dir / "whole.par2", bytes);
    const std::size_t cut = size > 0 ? data[0] * size / 256 : 0;
    WriteFile(dir / "first", std::string(Par2Magic) + std::string(bytes.substr(0, cut)));
    WriteFile(dir / "second", bytes.substr(cut));
    WriteFile(dir / "plain.bin", "not a PAR2 file, maybe a file of a set");

    const TSetScan scan = ReadRecoverySets(dir.Path());
    FUZZ_CHECK(scan.Problems.size() <= 3 * (MaxScanProblems + 1) + 4 * (size / 64 + 1) + 1);
    for (const TFinding& problem : scan.Problems)
        FUZZ_CHECK(Words(problem).size() <= 300);
    for (const TRecoverySet& set : scan.Sets) {
        FUZZ_CHECK(set.SliceSize >= 4 && set.SliceSize % 4 == 0 && set.SliceSize <= MaxSliceSize);
        FUZZ_CHECK(set.InputSlices <= MaxInputSlices);
        std::set<std::string> names;
        std::uint32_t slices = 0;
        for (const TSetFile& file : set.Files) {
            FUZZ_CHECK(!file.Name.empty() && file.Name != "." && file.Name != "..");
            FUZZ_CHECK(file.Name.find_first_of(std::string("/\\\0", 3)) == std::string::npos);
            FUZZ_CHECK(names.insert(file.Name).second);
            FUZZ_CHECK(file.Slices.empty() || file.Slices.size() == file.SliceCount);
            if (file.Protected) {
                FUZZ_CHECK(file.FirstSlice == slices);
                slices += file.SliceCount;
            }
        }
        FUZZ_CHECK(slices == set.InputSlices);
        std::set<std::uint32_t> exponents;
        for (const TRecoverySlice& slice : set.Recovery) {
            FUZZ_CHECK(slice.Exponent < ExponentLimit);
            FUZZ_CHECK(exponents.insert(slice.Exponent).second);
        }
        // Checking reads what is there and writes nothing.
        const TSetReport report =
            RepairSet(set, RegularFilesIn(dir.Path()), scan.Par2Files, {.Repair = false});
        FUZZ_CHECK(report.Files.size() == set.Files.size());
        FUZZ_CHECK(report.DamagedSlices <= set.InputSlices);
    }
    return 0;
}
