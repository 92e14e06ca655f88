#pragma once

#include "decoding/report/Words.h"

#include <exception>
#include <string>

// The window's words for what a run found: in the language its translator gives, with the
// locale's digit grouping.
const TFace& WindowFace();

// An error's words as the window says them: a run's in the window's language, any other as it
// stands.
std::string WindowWords(const std::exception& error);
