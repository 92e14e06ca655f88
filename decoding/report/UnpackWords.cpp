#include "decoding/report/Wording.h"

std::string UnpackWords(const TFinding&, const TWords&) {
    return {};
}
