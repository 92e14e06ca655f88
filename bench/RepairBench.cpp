// Checks and repairs the recovery set of a folder, prints the report and how long it took: the
// side of bench/repair_bench.sh that is ours.
//   repair_bench FOLDER [THREADS]
#include "decoding/repair/Repair.h"
#include "decoding/report/RepairWords.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: repair_bench FOLDER [THREADS]\n");
        return 2;
    }
    TRepairOptions options;
    if (argc > 2)
        options.Threads = static_cast<unsigned>(std::atoi(argv[2]));
    try {
        const auto start = std::chrono::steady_clock::now();
        const TFolderReport report = RepairFolder(argv[1], options);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        for (const std::string& line : FolderLines(report))
            std::printf("%s\n", line.c_str());
        std::printf("seconds %.3f\n", took.count());
        for (const TSetReport& set : report.Sets)
            if (!set.Complete)
                return 1;
        return report.Sets.empty() ? 1 : 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
