#include "decoding/fields/Fields.h"
#include "decoding/fields/Names.h"

#include "decoding/Errors.h"
#include "decoding/fields/StrToInt.h"
#include "decoding/kernels/Kernels.h"

namespace {

constexpr std::string_view NameKey = " name=";
constexpr std::string_view SizeKey = " size=";
constexpr std::string_view PartKey = " part=";
constexpr std::string_view TotalKey = " total=";
constexpr std::string_view BeginKey = " begin=";
constexpr std::string_view EndKey = " end=";
constexpr std::string_view PartCrcKey = " pcrc32=";
constexpr std::string_view FileCrcKey = " crc32=";
constexpr std::size_t MaxNameLength = 22222;

// The text after key up to the next space: empty when no space follows.
std::string_view ValueAfter(std::string_view line, std::size_t keyEnd) {
    const std::size_t space = line.find(' ', keyEnd);
    if (space == std::string_view::npos)
        return {};
    return line.substr(keyEnd, space - keyEnd);
}

// The value of a checked field, the first key= with a space before it, up to the next space or the
// end of the line.
template <class T>
TField<T> CheckedField(std::string_view line, std::string_view key,
                       std::optional<T> (*read)(std::string_view)) {
    const std::size_t at = line.find(key);
    if (at == std::string_view::npos)
        return {};
    std::string_view text = line.substr(at + key.size());
    text = text.substr(0, text.find(' '));
    // Any readable value is far shorter; a message shows no more than this of the rest.
    constexpr std::size_t Kept = 100;
    return {std::string(text.substr(0, Kept)), read(text)};
}

} // namespace

bool IsHeader(std::string_view line) {
    return line.starts_with(HeaderMark);
}

bool IsTrailer(std::string_view line) {
    return Kernels().HasTrailerMark(line.data(), line.data() + line.size());
}

TSectionHeader ReadHeader(std::string_view line) {
    const std::size_t namePos = line.find(NameKey);
    if (namePos == std::string_view::npos)
        throw EFormatError(TFinding{.Kind = TFact::HeaderWithoutName, .Text = std::string(line)});
    std::string name(line.substr(namePos + NameKey.size(), MaxNameLength));
    for (char& c : name)
        if (c == '\\' || c == '/')
            c = '-';
    TSectionHeader header;
    header.Name = DesktopName(name);

    // The fields stand before the name; the space of " name=" ends the last of them.
    const std::string_view fields = line.substr(0, namePos);
    auto field = [&](std::string_view key) -> std::optional<std::string> {
        const std::size_t at = fields.find(key);
        if (at == std::string_view::npos)
            return std::nullopt;
        return std::string(ValueAfter(line, at + key.size()));
    };
    header.IsPart = fields.find(PartKey) != std::string_view::npos;
    header.SizeText = field(SizeKey).value_or("");
    if (const auto part = field(PartKey))
        header.Part = TryStrToInt(*part);
    if (const auto total = field(TotalKey))
        header.Total = TryStrToInt(*total);
    return header;
}

TPartLine ReadPartLine(std::string_view line) {
    const std::size_t beginPos = line.find(BeginKey);
    if (beginPos == std::string_view::npos)
        throw EFormatError(TFinding{.Kind = TFact::PartWithoutBegin, .Text = std::string(line)});
    const std::string_view text = ValueAfter(line, beginPos + BeginKey.size());
    TPartLine part;
    part.Begin = StrToInt(text);
    if (part.Begin < 1)
        throw EFormatError(TFinding{.Kind = TFact::BadBegin, .Text = std::string(text)});
    part.End = CheckedField<std::int64_t>(line, EndKey, TryStrToInt);
    return part;
}

TTrailer ReadTrailer(std::string_view line) {
    return {CheckedField<std::int64_t>(line, SizeKey, TryStrToInt),
            CheckedField<std::uint32_t>(line, PartCrcKey, ReadChecksum),
            CheckedField<std::uint32_t>(line, FileCrcKey, ReadChecksum)};
}

std::optional<std::uint32_t> ReadChecksum(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : text) {
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return std::nullopt;
        value = (value << 4) | digit; // the digits past the last 8 fall off the top
    }
    return value;
}
