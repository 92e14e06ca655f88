// Extracts one archive set into a new folder in PARENT and prints, on one line, how long it took,
// what it wrote and the peak resident memory: the side of bench/unpack_bench.sh that is ours.
// The volumes must share one folder; the set's folder is named after the first one's name up to
// its first dot (set.tar.xz extracts into PARENT/set/).
//   unpack_bench PARENT VOLUME...
#include "decoding/report/Words.h"
#include "decoding/unpack/Extract.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <utility>

namespace {

// The folder part ("" for the current one) and the name part of a path.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {"", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

const char* OutcomeName(TExtractOutcome outcome) {
    switch (outcome) {
    case TExtractOutcome::Extracted:
        return "extracted";
    case TExtractOutcome::Encrypted:
        return "encrypted";
    case TExtractOutcome::Stopped:
        return "stopped";
    case TExtractOutcome::Failed:
        break;
    }
    return "failed";
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: unpack_bench PARENT VOLUME...\n");
        return 2;
    }
    TExtractRequest request;
    request.Parent = argv[1];
    for (int i = 2; i < argc; ++i) {
        auto [folder, name] = SplitPath(argv[i]);
        if (i == 2)
            request.Folder = folder;
        else if (folder != request.Folder) {
            std::fprintf(stderr, "unpack_bench: the volumes must be in one folder\n");
            return 2;
        }
        request.Volumes.push_back(std::move(name));
    }
    request.Name = request.Volumes.front().substr(0, request.Volumes.front().find('.'));
    // As the program asks them, so that they cost what they cost there.
    request.Password = [](bool) { return std::optional<std::string>(); };
    request.Progress = [](std::uint64_t, std::uint64_t) {};
    request.Stopped = [] { return false; };
    try {
        const auto start = std::chrono::steady_clock::now();
        const TExtractResult result = ExtractSet(request);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        for (const TFinding& finding : result.Findings)
            std::fprintf(stderr, "%s\n", Words(finding).c_str());
        // The target last, as it may hold spaces ("set (2)").
        std::printf("seconds %.3f bytes %llu files %llu peak_kib %ld outcome %s target %s\n",
                    took.count(), static_cast<unsigned long long>(result.Bytes),
                    static_cast<unsigned long long>(result.Files), usage.ru_maxrss,
                    OutcomeName(result.Outcome), result.Target.c_str());
        return result.Outcome == TExtractOutcome::Extracted ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
