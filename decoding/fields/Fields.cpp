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
constexpr std::size_t MaxNameLength = 22222;

// The text after key up to the next space: empty when no space follows.
std::string_view ValueAfter(std::string_view line, std::size_t keyEnd) {
    const std::size_t space = line.find(' ', keyEnd);
    if (space == std::string_view::npos)
        return {};
    return line.substr(keyEnd, space - keyEnd);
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
        throw EFormatError("yEnc header without name: " + ShortenInput(line));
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
    header.PartText = field(PartKey);
    header.TotalText = field(TotalKey);
    return header;
}

std::int64_t ReadBegin(std::string_view line) {
    const std::size_t beginPos = line.find(BeginKey);
    if (beginPos == std::string_view::npos)
        throw EFormatError("yEnc part line without begin: " + ShortenInput(line));
    const std::string_view text = ValueAfter(line, beginPos + BeginKey.size());
    const std::int64_t begin = StrToInt(text);
    if (begin < 1)
        throw EFormatError(QuoteInput(text) + " is not a valid begin position");
    return begin;
}

std::optional<std::string_view> CheckField(std::string_view line, std::string_view key) {
    const std::size_t at = line.find(key);
    if (at == std::string_view::npos)
        return std::nullopt;
    const std::string_view value = line.substr(at + key.size());
    return value.substr(0, value.find(' '));
}
