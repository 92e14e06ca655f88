#include "decoding/unpack/ArchiveSets.h"

std::vector<TArchiveSet> FindArchiveSets(const std::vector<std::string>&, const TFileHead&) {
    return {};
}
