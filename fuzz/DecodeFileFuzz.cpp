// Arbitrary text split over one to three input files and decoded as one run in a private folder:
// it may end in one of its errors, but never crashes, writes nothing outside the inputs' folder,
// and leaves every file as decoding the same inputs in the order that fills new files first does,
// but where the run says it wrote a section otherwise.
#include "FuzzSupport.h"

#include "decoding/DecodeFile.h"

#include "TestSupport.h"

#include <filesystem>
#include <map>

namespace {

std::size_t EntriesIn(const std::filesystem::path& path) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(path))
        ++count;
    return count;
}

std::map<std::string, std::string> Contents(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const std::string& name : FilesIn(folder.string()))
        files[name] = ReadFile((folder / name).string());
    return files;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Declared sizes go up to 2^63: no file may grow past 16 MiB, and a write beyond fails. The
    // helper throws, and so stops the fuzzer, where the limit cannot be set.
    [[maybe_unused]] static const bool limited = (LimitFileSize(16 << 20), true);
    if (size < 2)
        return 0;
    // The first two bytes say where the text is cut into input files.
    const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::size_t cuts[] = {std::min<std::size_t>(data[0] * 4u, text.size()),
                                std::min<std::size_t>(data[0] * 4u + data[1] * 4u, text.size())};
    const std::string_view inputs[] = {
        text.substr(0, cuts[0]), text.substr(cuts[0], cuts[1] - cuts[0]), text.substr(cuts[1])};
    TTempDir outer;
    std::vector<std::string> runPaths, referencePaths;
    for (const char* folder : {"run", "reference"}) {
        std::filesystem::create_directory(outer / folder);
        for (std::size_t i = 0; i < std::size(inputs); ++i) {
            if (i > 0 && inputs[i].empty())
                continue;
            const std::string path = outer / folder + "/in" + std::to_string(i) + ".txt";
            WriteFile(path, inputs[i]);
            (folder[0] == 'r' && folder[1] == 'u' ? runPaths : referencePaths).push_back(path);
        }
    }
    // With its checks, which go over every file the run created as it ends.
    TDecodeReports reports;
    bool otherwise = false;
    reports.Checked = [&otherwise](const TCheck& check) {
        FUZZ_CHECK(!check.WholeFile || !check.Problems.empty());
        for (const TFinding& note : check.Notes)
            otherwise = otherwise || note.Kind == TFact::DotStuffingUndone ||
                        note.Kind == TFact::DotsUnproven || note.Kind == TFact::SoundCopyKept;
    };
    std::string runError = DecodeRunErrorOf(runPaths, reports);
    const std::string referenceError = DecodePreFillFirst(referencePaths);
    // Messages name the folder they are about.
    const std::string runFolder = outer / "run/";
    if (const auto at = runError.find(runFolder); at != std::string::npos)
        runError.replace(at, runFolder.size(), outer / "reference/");
    FUZZ_CHECK(EntriesIn(outer.Path()) == 2); // only the inputs' folders
    // Where the disk refused a write, the two orders meet it at different bytes.
    if (runError.starts_with("Cannot write file") ||
        referenceError.starts_with("Cannot write file"))
        return 0;
    FUZZ_CHECK(runError == referenceError);
    // The other order writes each line as it stands, and each copy of a section over the last: a
    // section written without NNTP's dot-stuffing, or a copy not written over a sound one, differs
    // there by design.
    if (otherwise)
        return 0;
    FUZZ_CHECK(Contents(outer / "run") == Contents(outer / "reference"));
    return 0;
}
