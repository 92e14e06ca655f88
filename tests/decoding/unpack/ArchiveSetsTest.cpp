#include "decoding/unpack/ArchiveSets.h"

#include <gtest/gtest.h>
