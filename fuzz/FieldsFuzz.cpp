// The header, part-line and trailer readers and the name mapping on arbitrary lines: errors only of
// their own kinds, names that can never leave the output folder and are always UTF-8, and checks
// that say at most a few short lines whatever the trailer holds.
#include "FuzzSupport.h"

#include "decoding/Checks.h"
#include "decoding/Errors.h"
#include "decoding/Fields.h"
#include "decoding/StrToInt.h"

#include <limits>
#include <string>

namespace {

// Well-formed UTF-8 by its code points, written apart from the library's own check.
bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = c < 0x80       ? 1
                                   : c >> 5 == 6  ? 2
                                   : c >> 4 == 14 ? 3
                                   : c >> 3 == 30 ? 4
                                                  : 0;
        if (length == 0 || i + length > text.size())
            return false;
        std::uint32_t code = length == 1 ? c : c & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if (next >> 6 != 2)
                return false;
            code = code << 6 | (next & 0x3F);
        }
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// The checksum reading rules spelled out: hexadecimal digits only, the last eight count.
std::optional<std::uint32_t> ReferenceChecksum(std::string_view text) {
    if (text.empty() || text.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos)
        return std::nullopt;
    return static_cast<std::uint32_t>(
        std::stoull(std::string(text.substr(text.size() > 8 ? text.size() - 8 : 0)), nullptr, 16));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    try {
        const TSectionHeader header = ReadHeader(line);
        FUZZ_CHECK(header.Name.find('/') == std::string::npos);
        FUZZ_CHECK(header.Name.find('\\') == std::string::npos);
        FUZZ_CHECK(IsUtf8(header.Name));
        FUZZ_CHECK(line.find(" name=") != std::string_view::npos);
        try {
            StrToInt(header.SizeText);
        } catch (const EConvertError& error) {
            FUZZ_CHECK(std::string_view(error.what()).size() <= 64 + 40);
        }
    } catch (const EFormatError& error) {
        FUZZ_CHECK(line.find(" name=") == std::string_view::npos);
        FUZZ_CHECK(std::string_view(error.what()).size() <= 64 + 40);
    }
    std::int64_t begin = 1;
    try {
        begin = ReadBegin(line);
        FUZZ_CHECK(begin >= 1);
    } catch (const EFormatError&) {
    } catch (const EConvertError&) {
    }
    FUZZ_CHECK(IsHeader(line) == line.starts_with("=ybegin"));
    FUZZ_CHECK(IsTrailer(line) == (line.find("=yend") != std::string_view::npos));

    const std::string name = DesktopName(line);
    FUZZ_CHECK(IsUtf8(name));
    FUZZ_CHECK(IsUtf8(line) ? name == line : name.size() > line.size());

    if (const auto crc = CheckField(line, FileCrcKey))
        FUZZ_CHECK(ReadChecksum(*crc) == ReferenceChecksum(*crc));
    // The line as the trailer of a part and of a single section, with the part line as its begin=
    // and end=. Only a part whose last byte has no position is refused.
    for (const bool isPart : {false, true}) {
        TSectionFacts facts;
        facts.IsPart = isPart;
        facts.Begin = isPart ? begin : 1;
        facts.Trailer = line;
        if (const auto end = CheckField(line, EndKey))
            facts.EndText = std::string(end->substr(0, 100));
        facts.DataSize = static_cast<std::int64_t>(size);
        const bool lastByteFits =
            facts.DataSize <= std::numeric_limits<std::int64_t>::max() - (facts.Begin - 1);
        try {
            for (const std::string& problem : CheckSection(facts))
                FUZZ_CHECK(problem.size() <= 160);
            FUZZ_CHECK(lastByteFits);
        } catch (const EConvertError&) {
            FUZZ_CHECK(!lastByteFits);
        }
    }
    return 0;
}
