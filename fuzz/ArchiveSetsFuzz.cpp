// Arbitrary bytes as a folder's file names and their heads: finding the archive sets among them
// never throws, puts every file in one set at most, names only files of the folder as volumes,
// names every set after a prefix of its volumes' names, asks the head of a file once and only
// when its name does not decide, and finds the same sets in whatever order the names come.
//
// The bytes are records: a byte n and n bytes of a name, then a byte h and h bytes of its head.
#include "FuzzSupport.h"

#include "decoding/unpack/ArchiveSets.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

bool SameSets(const std::vector<TArchiveSet>& a, const std::vector<TArchiveSet>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const TArchiveSet& x, const TArchiveSet& y) {
                          return x.Kind == y.Kind && x.Name == y.Name && x.Volumes == y.Volumes &&
                                 x.Missing == y.Missing;
                      });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> names;
    std::map<std::string, std::string> heads;
    std::size_t at = 0;
    // The next field: a byte that gives its size, and as many bytes as there are of it.
    const auto field = [data, size, &at] {
        const std::size_t length = at < size ? std::min<std::size_t>(data[at], size - at - 1) : 0;
        const std::string bytes(reinterpret_cast<const char*>(data + std::min(at + 1, size)),
                                length);
        at = std::min(at + 1 + length, size);
        return bytes;
    };
    while (at < size) {
        std::string name = field();
        heads.emplace(name, field().substr(0, 64));
        names.push_back(std::move(name));
    }
    std::map<std::string, int> asked;
    const TFileHead head = [&heads, &asked](const std::string& name) {
        FUZZ_CHECK(heads.contains(name));
        ++asked[name];
        return heads.at(name);
    };
    const std::vector<TArchiveSet> sets = FindArchiveSets(names, head);

    const std::set<std::string> folder(names.begin(), names.end());
    std::set<std::string> inSets;
    for (std::size_t i = 0; i < sets.size(); ++i) {
        const TArchiveSet& set = sets[i];
        FUZZ_CHECK(!set.Volumes.empty());
        FUZZ_CHECK(i == 0 || sets[i - 1].Volumes.front() <= set.Volumes.front());
        FUZZ_CHECK(!set.Name.empty() && set.Name != "." && set.Name != "..");
        FUZZ_CHECK(set.Missing.size() <= MaxMissingVolumes);
        for (const std::string& volume : set.Volumes) {
            FUZZ_CHECK(folder.contains(volume));
            FUZZ_CHECK(inSets.insert(volume).second);
            FUZZ_CHECK(volume.starts_with(set.Name));
            // A file whose head was asked is a set of its own, by its signature.
            FUZZ_CHECK(!asked.contains(volume) ||
                       (set.Volumes.size() == 1 && set.Missing.empty() &&
                        (set.Kind == TArchiveKind::Rar || set.Kind == TArchiveKind::SevenZip)));
        }
        for (const std::string& missing : set.Missing) {
            FUZZ_CHECK(missing.starts_with(set.Name));
            FUZZ_CHECK(std::find(set.Volumes.begin(), set.Volumes.end(), missing) ==
                       set.Volumes.end());
        }
    }
    for (const auto& [name, times] : asked)
        FUZZ_CHECK(times == 1);

    std::vector<TArchiveSet> byName;
    std::copy_if(sets.begin(), sets.end(), std::back_inserter(byName),
                 [&asked](const TArchiveSet& set) { return !asked.contains(set.Volumes[0]); });
    FUZZ_CHECK(SameSets(FindArchiveSets(names, {}), byName));
    std::reverse(names.begin(), names.end());
    FUZZ_CHECK(SameSets(FindArchiveSets(names, head), sets));
    return 0;
}
