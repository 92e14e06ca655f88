/*
 * Splits an archive entry's path at each "/" into names that can be made on disk, and judges a
 * symbolic link's target by its text alone. A path is either refused whole with a reason or
 * returned as its cleaned components; neither check looks at the disk.
 */
#include "decoding/unpack/EntryPaths.h"

#include "decoding/fields/Names.h"

#include <climits>

namespace {

std::string_view WithoutTrailingSpacesAndDots(std::string_view name) {
    while (!name.empty() && (name.back() == ' ' || name.back() == '.'))
        name.remove_suffix(1);
    return name;
}

// A component as a decoded file's name is put on disk. One left with nothing is "_", so that the
// entry keeps its place under its folder rather than being refused.
std::string DiskComponent(std::string_view part, std::vector<TFinding>* notes) {
    std::string name(WithoutTrailingSpacesAndDots(part));
    for (char& byte : name)
        if (byte == '\0')
            byte = '-';
    // Measured after trimming, so spaces and dots dropped from the end do not count towards the
    // limit.
    const bool tooLong = name.size() > NAME_MAX;
    if (tooLong)
        name = WithoutTrailingSpacesAndDots(FitFileName(name, "", NAME_MAX));
    if (name.empty())
        name = "_";
    if (notes && name != part)
        notes->push_back({.Kind = tooLong ? TFact::EntryNameTooLong : TFact::EntryNameCannotBeFile,
                          .Other = name,
                          .Text = std::string(part)});
    return name;
}

} // namespace

std::optional<std::vector<std::string>> EntryComponents(std::string_view path, TFact& reason,
                                                        std::vector<TFinding>* notes) {
    if (path.starts_with('/')) {
        reason = TFact::EntryAbsolute;
        return std::nullopt;
    }
    std::vector<std::string> parts;
    // Kept apart until the path is accepted, so a refused path adds nothing to notes.
    std::vector<TFinding> changed;
    // For "a/", start goes 0, 2, 3: the empty part at 2 is skipped and 3 ends the loop.
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        // Compared before trimming: ".. " is not refused here but becomes "_".
        if (part == "..") {
            reason = TFact::EntryLeavesFolder;
            return std::nullopt;
        }
        parts.push_back(DiskComponent(part, &changed));
    }
    if (parts.empty()) {
        reason = TFact::EntryNoName;
        return std::nullopt;
    }
    if (notes)
        notes->insert(notes->end(), changed.begin(), changed.end());
    return parts;
}

bool LinkStaysInside(std::string_view target) {
    if (target.empty() || target.starts_with('/') || target.find('\0') != std::string_view::npos)
        return false;
    for (std::size_t start = 0; start <= target.size();) {
        const std::size_t end = std::min(target.find('/', start), target.size());
        // Whole components are compared: "a/../b" is refused, "a/..b" is not.
        if (target.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}
