#pragma once

// The words for what a run found (decoding/Report.h): English, as the program has always said it,
// or the face's language through its Translate.

#include "decoding/Report.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// How a face shows what the words cannot know.
struct TFace {
    // A count of bytes as the face writes numbers, such as with the locale's grouping; plain
    // digits when empty.
    std::function<std::string(std::int64_t number)> Number = {};
    // The face's words for an English text marked for translation, in the scope "Report"; the
    // English text when empty or when it has none.
    std::function<std::string(const char* text)> Translate = {};
};

// pattern with %1 to %9 replaced by args, in one pass, so that an argument holding "%2" stays as
// it is.
std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> args);

// The finding as a clause of a line: "CRC-32 is 1a2b3c4d, the trailer says aca76043".
std::string Words(const TFinding& finding, const TFace& face = {});

// The recovery report's lines: the problems met reading the sets' files, then for each file of
// each set its rename, where it had one, and its own line.
std::vector<std::string> RecoveryLines(const TRecoveryReport& report, const TFace& face = {});
// "<name>: verified by its recovery set", "<name>: repaired", "<name>: 3 of 40 slices damaged,
// 5 recovery slices found: can be repaired", ...
std::string RecoveryFileLine(const TRecoverySetReport& set, const TRecoveryFile& file,
                             const TFace& face = {});
// "<found>: renamed to <name>", or "<found>: removed, the same as <name>" for the run's copy of a
// file already at the set's name.
std::string RenameLine(const TRecoveryFile& file, const TFace& face = {});

// The check as one line: "joystick.jpg, part 2, from joystick.ntx: CRC-32 is ..., the trailer
// says ..." (a section with problems names its input) or "joystick.jpg: ok", with its notes after
// them: "rose.jpg: ok; NNTP dot-stuffing was undone ..."; a note of an input is the note alone:
// "rose.ntx: rose.jpg already exists; written as ...". Names are shown as the desktop shows them.
std::string DescribeCheck(const TCheck& check, const TFace& face = {});

// What extracting archive sets found, one line each in their order (the words of a finding of
// extraction, as Words gives them, are a whole line that names its volume or set): "movie.rar: 'x'
// is a device; not extracted", "movie: 12 files extracted in movie".
std::vector<std::string> UnpackSetLines(const TUnpackSetReport& set, const TFace& face = {});
// Every set's, in order.
std::vector<std::string> UnpackLines(const TUnpackReport& report, const TFace& face = {});
