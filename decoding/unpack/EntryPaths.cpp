#include "decoding/unpack/EntryPaths.h"

std::optional<std::vector<std::string>> EntryComponents(std::string_view, std::string& reason,
                                                        std::vector<std::string>*) {
    reason = "has no name";
    return std::nullopt;
}

bool LinkStaysInside(std::string_view) {
    return false;
}
