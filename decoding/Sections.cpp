#include "decoding/Sections.h"

#include "decoding/Errors.h"
#include "decoding/fields/StrToInt.h"

namespace {

// Reads a number of the section's start with read, adding to its conversion error where the value
// stood, so that the user can find it: "(size= in rose.ntx, line 1)".
template <class T>
T AtLine(const TLineReader& lines, std::string_view key, const std::function<T()>& read) {
    try {
        return read();
    } catch (const EConvertError& error) {
        TFinding where = error.Fact();
        where.Other = key;
        where.Name = lines.Name();
        where.Found = static_cast<std::int64_t>(lines.Count());
        throw EConvertError(std::move(where));
    }
}

} // namespace

TSectionStart ReadSectionStart(std::string_view header, TLineReader& lines,
                               const std::function<void(const std::string& name)>& showName) {
    TSectionStart start;
    start.Header = ReadHeader(header);
    // Shown before the fields are judged, so that an error names the section it is about.
    if (showName)
        showName(start.Header.Name);
    start.Size =
        AtLine<std::int64_t>(lines, "size=", [&] { return StrToInt(start.Header.SizeText); });
    if (start.Header.IsPart) {
        std::string_view line;
        if (!lines.Next(line))
            throw EListError(TFinding{.Kind = TFact::NoPartLine,
                                      .Found = static_cast<std::int64_t>(lines.Count())});
        start.PartLine = AtLine<TPartLine>(lines, "begin=", [&] { return ReadPartLine(line); });
    }
    return start;
}
