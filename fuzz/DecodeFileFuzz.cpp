// DecodeFile on an arbitrary input in a private folder: it may refuse the input with one of its
// errors, but never crashes, and writes nothing outside the input's folder.
#include "FuzzSupport.h"
#include "TempFiles.h"

#include "decoding/DecodeFile.h"
#include "decoding/Errors.h"

#include <sys/resource.h>

#include <csignal>

namespace {

std::size_t EntriesIn(const std::filesystem::path& path) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(path))
        ++count;
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Declared sizes go up to 2 GiB: no file may grow past 16 MiB, and a write beyond fails.
    static const bool limited = [] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16 << 20, 16 << 20};
        return setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }();
    FUZZ_CHECK(limited);
    TFuzzDir outer;
    std::filesystem::create_directory(outer.Path / "in");
    const std::string path = (outer.Path / "in" / "article.txt").string();
    outer.Write("in/article.txt", std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        DecodeFile(path);
    } catch (const EDecodeError&) {
    }
    FUZZ_CHECK(EntriesIn(outer.Path) == 1); // only the input's folder
    return 0;
}
