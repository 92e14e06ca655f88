// Arbitrary bytes as an archive entry's path and a symbolic link's target (the first byte gives
// the path's length): a path accepted is made of names that each stand on disk as one component
// inside the folder, and a link accepted never leads above the folder it is in, whatever the links
// it passes through point to, as those obey the same rule.
#include "FuzzSupport.h"

#include "decoding/unpack/EntryPaths.h"

#include <climits>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string path = bytes.substr(0, data[0]);
    const std::string target = bytes.substr(path.size());

    TFact reason{};
    std::vector<TFinding> notes;
    const auto parts = EntryComponents(path, reason, &notes);
    if (parts) {
        FUZZ_CHECK(!parts->empty());
        for (const std::string& part : *parts) {
            FUZZ_CHECK(!part.empty() && part != "." && part != "..");
            FUZZ_CHECK(part.find('/') == std::string::npos);
            FUZZ_CHECK(part.find('\0') == std::string::npos);
            FUZZ_CHECK(part.size() <= NAME_MAX);
        }
    } else {
        FUZZ_CHECK(reason == TFact::EntryAbsolute || reason == TFact::EntryLeavesFolder ||
                   reason == TFact::EntryNoName);
        FUZZ_CHECK(notes.empty());
    }

    if (LinkStaysInside(target)) {
        FUZZ_CHECK(target.find('\0') == std::string::npos);
        // Depth below the link's own folder, component by component.
        long depth = 0;
        FUZZ_CHECK(!target.empty() && target.front() != '/');
        for (std::size_t start = 0; start <= target.size();) {
            const std::size_t end = std::min(target.find('/', start), target.size());
            const std::string part = target.substr(start, end - start);
            start = end + 1;
            if (part == "..")
                --depth;
            else if (!part.empty() && part != ".")
                ++depth;
            FUZZ_CHECK(depth >= 0);
        }
    }
    return 0;
}
