#include "decoding/report/Wording.h"

std::string Par2Words(const TFinding&, const TWords&) {
    return {};
}
