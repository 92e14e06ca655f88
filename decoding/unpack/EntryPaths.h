#pragma once

// An archive's entry names as places inside the folder it is extracted into: every rule that keeps
// a hostile archive's entries inside that folder, as pure functions of the names.

#include "decoding/Report.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The path of an entry inside the target folder, as its components, each a file name that can be
// on disk (as a decoded file's: a NUL becomes "-", trailing spaces and dots are dropped, and a
// name cut to NAME_MAX before its extension; one left with nothing is "_"), so never "." or "..";
// or, in reason, why it is refused: EntryAbsolute, EntryLeavesFolder (a ".." component),
// EntryNoName. "a/./b" and "a//b" are "a/b"; a trailing "/" (a folder's entry) is dropped. A
// component that had to change is noted in notes, as EntryNameCannotBeFile or EntryNameTooLong
// with the component in Text and what it became in Other; their Name is the caller's to give.
std::optional<std::vector<std::string>> EntryComponents(std::string_view path, TFact& reason,
                                                        std::vector<TFinding>* notes = nullptr);

// Whether a symbolic link at the entry path whose folder has the components given, pointing to
// target, stays inside the target folder whatever the links it passes through point to: target
// is relative, not empty, and has no ".." component. Links that climb are refused even when they
// would stay inside, because a link they pass through can make ".." lead out.
bool LinkStaysInside(std::string_view target);
