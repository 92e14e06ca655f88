#include "decoding/repair/Repair.h"

#include "Par2Sets.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(Probe, Par2Set) {
    if (!HavePar2())
        GTEST_SKIP() << "par2 is not installed";
    TTempDir dir;
    WriteFile(dir / "a.bin", RandomBytes(100000, 1));
    WriteFile(dir / "b.bin", RandomBytes(5000, 2));
    WriteFile(dir / "empty.bin", "");
    ASSERT_EQ(RunPar2(dir.Path(), "create -s4096 -r20 -n3 set.par2 a.bin b.bin empty.bin"), 0);
    const TSetScan scan = ReadRecoverySets(dir.Path());
    for (const auto& p : scan.Problems)
        std::printf("problem: %s\n", p.c_str());
    for (const auto& p : scan.Par2Files)
        std::printf("par2: %s\n", p.c_str());
    for (const auto& set : scan.Sets) {
        std::printf("set %s slice %llu inputs %u\n", HexOf(set.Id).c_str(),
                    (unsigned long long)set.SliceSize, set.InputSlices);
        for (const auto& f : set.Files)
            std::printf(" file %s %llu first %u count %u sums %zu\n", f.Name.c_str(),
                        (unsigned long long)f.Length, f.FirstSlice, f.SliceCount, f.Slices.size());
        for (const auto& r : set.Recovery)
            std::printf(" recv %u %s %llu\n", r.Exponent, r.Path.c_str(),
                        (unsigned long long)r.Offset);
    }
    WriteFile(dir / "a.bin", std::string(5000, '\xff') + RandomBytes(100000, 1).substr(5000));
    for (const auto& line : RepairFolder(dir.Path()).Lines())
        std::printf("%s\n", line.c_str());
    EXPECT_EQ(RunPar2(dir.Path(), "v set.par2"), 0);
}
