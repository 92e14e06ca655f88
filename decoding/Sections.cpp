#include "decoding/Sections.h"

#include "decoding/Errors.h"
#include "decoding/fields/StrToInt.h"

TSectionStart ReadSectionStart(std::string_view header, TLineReader& lines,
                               const std::function<void(const std::string& name)>& showName) {
    TSectionStart start;
    start.Header = ReadHeader(header);
    // Shown before the fields are judged, so that an error names the section it is about.
    if (showName)
        showName(start.Header.Name);
    start.Size = StrToInt(start.Header.SizeText);
    if (start.Header.IsPart) {
        std::string_view line;
        if (!lines.Next(line))
            throw EListError("List index out of bounds (" + std::to_string(lines.Count()) + ")");
        start.PartLine = ReadPartLine(line);
    }
    return start;
}
