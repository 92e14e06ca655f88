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
std::string DiskComponent(std::string_view part, std::vector<std::string>* notes) {
    std::string name(WithoutTrailingSpacesAndDots(part));
    for (char& byte : name)
        if (byte == '\0')
            byte = '-';
    const bool tooLong = name.size() > NAME_MAX;
    if (tooLong)
        name = WithoutTrailingSpacesAndDots(FitFileName(name, "", NAME_MAX));
    if (name.empty())
        name = "_";
    if (notes && name != part)
        notes->push_back("the name " + QuoteInput(part) +
                         (tooLong ? " is too long for a file" : " cannot be a file's") +
                         "; extracted as " + DesktopName(name));
    return name;
}

} // namespace

std::optional<std::vector<std::string>> EntryComponents(std::string_view path, std::string& reason,
                                                        std::vector<std::string>* notes) {
    if (path.starts_with('/')) {
        reason = "is an absolute path";
        return std::nullopt;
    }
    std::vector<std::string> parts;
    std::vector<std::string> changed;
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            reason = "leaves the folder";
            return std::nullopt;
        }
        parts.push_back(DiskComponent(part, &changed));
    }
    if (parts.empty()) {
        reason = "has no name";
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
        if (target.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}
