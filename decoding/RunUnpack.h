#pragma once

// The archive sets of a run's files: found among the files it wrote and the files beside them,
// and extracted, each into a folder of its own, once every volume is sound.

#include "decoding/Report.h"
#include "decoding/RunRecovery.h"
#include "decoding/unpack/ArchiveSets.h"
#include "decoding/unpack/Extract.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The run's archive sets: those with a volume the run wrote (or that its recovery check renamed
// to its set's name), each with the other volumes beside it. A volume is sound unless its file's
// checks or its recovery set found it damaged or missing, and no repair mended it.
TUnpackReport FindRunArchives(const TRunOutputs& run, const TRecoveryReport* recovery);

// Extracts every Ready set of what FindRunArchives found, in order (see ExtractSet): the others
// keep their state and findings. A clean-up takes only the sets extracted with nothing refused.
TUnpackReport UnpackRunArchives(const TUnpackReport& found, const TUnpackOptions& options);
