#include "decoding/unpack/Extract.h"

#include <gtest/gtest.h>
