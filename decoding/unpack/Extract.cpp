#include "decoding/unpack/Extract.h"

TExtractResult ExtractSet(const TExtractRequest&) {
    return {};
}
