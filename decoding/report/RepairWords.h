#pragma once

// The words for the repair wing's own reports of a folder's sets, as RepairFolder gives them.

#include "decoding/Report.h"
#include "decoding/report/Words.h"

#include <string>
#include <vector>

// "'movie.mkv': 3 of 40 slices damaged: repaired", "'movie.mkv': missing", ...
std::string FileLine(const TFileReport& file, const TFace& face = {});
// "recovery set 1a2b3c4d: 3 of 40 slices damaged, 5 recovery slices found: can be repaired", ...
std::string SetLine(const TSetReport& set, const TFace& face = {});
// The problems, then for each set its files and itself.
std::vector<std::string> FolderLines(const TFolderReport& report, const TFace& face = {});
