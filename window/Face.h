#pragma once

#include "decoding/report/Words.h"

#include <string>

// The window's words for what a run found: in the language its translator gives, with the
// locale's digit grouping.
const TFace& WindowFace();
