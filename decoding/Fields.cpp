/*
 * Recognises the header and trailer lines of a yEnc section and takes from header and part lines
 * the fields needed to place the data. A line that passes IsHeader goes to ReadHeader, and when
 * that sets IsPart, the part line goes to ReadBegin. Keys are sought with their leading space, so
 * a longer word that merely ends in the same letters does not match.
 */
#include "decoding/Fields.h"

#include "decoding/Errors.h"
#include "decoding/Simd.h"
#include "decoding/StrToInt.h"

namespace {

constexpr std::string_view HeaderMark = "=ybegin";
constexpr std::string_view TrailerMark = "=yend";
constexpr std::string_view NameKey = " name=";
constexpr std::string_view SizeKey = " size=";
constexpr std::string_view PartKey = " part=";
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

bool HasTrailerMarkScalar(const char* text, const char* end) {
    return std::string_view(text, static_cast<std::size_t>(end - text)).find(TrailerMark) !=
           std::string_view::npos;
}

bool IsTrailer(std::string_view line) {
#ifdef QUARLIN_X86_SIMD
    // Chosen on the first call and kept, so the processor is not asked again for each line.
    static const auto fastest = HasAvx2() ? HasTrailerMarkAvx2 : HasTrailerMarkSse2;
#else
    constexpr auto fastest = HasTrailerMarkScalar;
#endif
    return fastest(line.data(), line.data() + line.size());
}

TSectionHeader ReadHeader(std::string_view line) {
    const std::size_t namePos = line.find(NameKey);
    if (namePos == std::string_view::npos)
        throw EFormatError("yEnc header without name: " + std::string(line));
    TSectionHeader header;
    header.Name = line.substr(namePos + NameKey.size(), MaxNameLength);
    for (char& c : header.Name)
        if (c == '\\' || c == '/')
            c = '-';

    const std::string_view fields = line.substr(0, namePos);
    header.IsPart = fields.find(PartKey) != std::string_view::npos;
    // The value is cut from the whole line, since fields stops short of the space that begins "
    // name=". In "=ybegin line=128 size=500 name=a.bin" that very space ends "500"; within fields
    // no space would follow and the size would come out empty.
    const std::size_t sizePos = fields.find(SizeKey);
    if (sizePos != std::string_view::npos)
        header.SizeText = ValueAfter(line, sizePos + SizeKey.size());
    return header;
}

std::int32_t ReadBegin(std::string_view line) {
    const std::size_t beginPos = line.find(BeginKey);
    if (beginPos == std::string_view::npos)
        throw EFormatError("yEnc part line without begin: " + std::string(line));
    const std::string_view text = ValueAfter(line, beginPos + BeginKey.size());
    const std::int32_t begin = StrToInt(text);
    // Positions count from 1: "=ypart begin=1 end=100" gives 1, the lowest accepted.
    if (begin < 1)
        throw EFormatError("'" + std::string(text) + "' is not a valid begin position");
    return begin;
}
