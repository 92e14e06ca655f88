#pragma once

// Internal to the decoding library: how a section begins, read the same way by the run and by the
// reference that the tests compare the run with.

#include "decoding/fields/Fields.h"
#include "decoding/files/LineReader.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct TSectionStart {
    TSectionHeader Header;
    // The header's size=.
    std::int64_t Size = 0;
    // A single section's begins at 1.
    TPartLine PartLine;
};

// Reads the section that the header line starts: the header, then, once showName has the name,
// its size= and, for a part, the part line that follows, taken from lines. Throws the errors that
// end a run there: EFormatError and EConvertError for the fields, and EListError when a part's
// header is the input's last line.
TSectionStart ReadSectionStart(std::string_view header, TLineReader& lines,
                               const std::function<void(const std::string& name)>& showName);
