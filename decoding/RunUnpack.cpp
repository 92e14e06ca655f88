#include "decoding/RunUnpack.h"

std::vector<std::string> TUnpackReport::Lines() const {
    std::vector<std::string> lines;
    for (const TUnpackSetReport& set : Sets)
        lines.insert(lines.end(), set.Lines.begin(), set.Lines.end());
    return lines;
}

TUnpackReport FindRunArchives(const TRunOutputs&, const TRecoveryReport*) {
    return {};
}

TUnpackReport UnpackRunArchives(const TUnpackReport& found, const TUnpackOptions&,
                                const TRecoveryReport*) {
    return found;
}
