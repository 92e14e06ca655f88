// A small set of files with recovery slices from our own encoder, damaged as the bytes say, must
// be repaired to exactly the files it was made of whenever the damaged slices are no more than
// the recovery slices, and left exactly as damaged otherwise, with the damage counted right.
#include "FuzzSupport.h"

#include "TestSupport.h"

#include "decoding/repair/Repair.h"

#include "Par2Sets.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>

namespace {

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The slices of a file that differ from the original, a missing byte counting as differing.
std::uint32_t DamagedSlices(const std::string& original, const std::string& now, bool exists,
                            std::uint64_t sliceSize) {
    std::uint32_t damaged = 0;
    for (std::size_t at = 0; at < original.size(); at += sliceSize) {
        const std::size_t end = std::min<std::size_t>(original.size(), at + sliceSize);
        if (!exists || now.size() < end || now.compare(at, end - at, original, at, end - at) != 0)
            ++damaged;
    }
    return damaged;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4)
        return 0;
    std::mt19937 random(data[0] | data[1] << 8);
    const std::uint64_t sliceSize = 4 * (1 + data[2] % 32);
    const std::size_t fileCount = 1 + data[3] % 3;
    std::vector<TPar2File> files;
    for (std::size_t i = 0; i < fileCount; ++i) {
        std::string content(random() % 600, '\0');
        for (char& c : content)
            c = static_cast<char>(random());
        files.push_back({"file" + std::to_string(i), content});
    }
    std::set<std::uint32_t> chosen;
    const std::size_t recoveryCount = random() % 9;
    while (chosen.size() < recoveryCount)
        chosen.insert(random() % 2 ? static_cast<std::uint32_t>(chosen.size())
                                   : static_cast<std::uint32_t>(random() % 65535));
    const std::vector<std::uint32_t> exponents(chosen.begin(), chosen.end());
    const TPar2Set set = MakePar2Set(files, sliceSize, exponents);

    TTempDir dir;
    std::string index = set.Main;
    for (const std::string& packet : set.Descs)
        index += packet;
    WriteFile(dir / "set.par2", index);
    std::string volume;
    for (const std::string& packet : set.Recovery)
        volume += packet;
    WriteFile(dir / "set.vol.par2", volume);
    for (const TPar2File& file : files)
        WriteFile(dir / file.Name, file.Data);

    // The rest of the bytes damage the files, four at a time: which file, how, where, how much.
    for (std::size_t at = 4; at + 4 <= size; at += 4) {
        const TPar2File& file = files[data[at] % fileCount];
        const std::filesystem::path path = std::filesystem::path(dir.Path()) / file.Name;
        if (!std::filesystem::exists(path))
            continue;
        std::string now = ReadAll(path);
        const std::size_t where = now.empty() ? 0 : data[at + 2] * 7u % now.size();
        switch (data[at + 1] % 5) {
        case 0: // a flipped byte
            if (!now.empty())
                now[where] = static_cast<char>(now[where] ^ (1 | data[at + 3]));
            break;
        case 1: // a part never received
            now.replace(where, std::min<std::size_t>(now.size() - where, data[at + 3]),
                        std::min<std::size_t>(now.size() - where, data[at + 3]), '\xff');
            break;
        case 2: // cut short
            now.resize(where);
            break;
        case 3: // bytes after the end
            now += std::string(data[at + 3] % 5, 'x');
            break;
        case 4: // gone
            std::filesystem::remove(path);
            continue;
        }
        WriteFile(dir / file.Name, now);
    }
    std::vector<std::string> damaged(fileCount);
    std::vector<bool> exists(fileCount);
    std::uint32_t damagedSlices = 0;
    for (std::size_t i = 0; i < fileCount; ++i) {
        exists[i] = std::filesystem::exists(std::filesystem::path(dir.Path()) / files[i].Name);
        damaged[i] = exists[i] ? ReadAll(std::filesystem::path(dir.Path()) / files[i].Name) : "";
        damagedSlices += DamagedSlices(files[i].Data, damaged[i], exists[i], sliceSize);
    }

    const TFolderReport report = RepairFolder(dir.Path());
    FUZZ_CHECK(report.Problems.empty());
    FUZZ_CHECK(report.Sets.size() == 1);
    const TSetReport& result = report.Sets[0];
    FUZZ_CHECK(result.DamagedSlices == damagedSlices);
    FUZZ_CHECK(result.RecoverySlices == exponents.size());
    if (damagedSlices > exponents.size())
        FUZZ_CHECK(result.NeedMore == damagedSlices - exponents.size());
    for (std::size_t i = 0; i < fileCount; ++i) {
        const std::filesystem::path path = std::filesystem::path(dir.Path()) / files[i].Name;
        if (result.Complete) {
            FUZZ_CHECK(ReadAll(path) == files[i].Data);
        } else {
            FUZZ_CHECK(std::filesystem::exists(path) == exists[i]);
            if (exists[i])
                FUZZ_CHECK(ReadAll(path) == damaged[i]);
        }
    }
    // Enough recovery slices repair, unless the choice was singular every time, which a set with
    // exponents 0, 1, 2, ... never is.
    bool consecutive = true;
    for (std::size_t e = 0; e < exponents.size(); ++e)
        consecutive = consecutive && exponents[e] == e;
    if (damagedSlices <= exponents.size() && consecutive)
        FUZZ_CHECK(result.Complete);
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        FUZZ_CHECK(!entry.path().filename().string().starts_with(".quarlin-repair"));
    return 0;
}
