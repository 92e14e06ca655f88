// The header, part-line and trailer readers and the name mapping on arbitrary lines: errors only of
// their own kinds, names that can never leave the output folder and are always UTF-8, messages that
// quote the input briefly and as names are shown, and checks that say at most a few short lines
// whatever the trailer holds.
#include "FuzzSupport.h"

#include "decoding/Checks.h"
#include "decoding/Errors.h"
#include "decoding/fields/Fields.h"
#include "decoding/fields/Names.h"
#include "decoding/fields/StrToInt.h"
#include "decoding/report/Words.h"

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

// Where a message cuts a value of more than 64 bytes: before the UTF-8 character that byte 64
// falls in when the bytes are UTF-8 up to that character's end, else at byte 64.
std::size_t ReferenceCut(std::string_view value) {
    for (std::size_t start = 61; start < 64; ++start)
        for (std::size_t end = 65; end <= start + 4 && end <= value.size(); ++end) {
            bool oneCharacter = true;
            for (std::size_t k = start + 1; k < end; ++k)
                oneCharacter = oneCharacter && static_cast<unsigned char>(value[k]) >> 6 == 2;
            if (oneCharacter && IsUtf8(value.substr(start, end - start)) &&
                IsUtf8(value.substr(0, end)))
                return start;
        }
    return 64;
}

// Input as a message shows it: whole when short, else cut and marked "…", and read as a name is.
std::string ReferenceShown(std::string_view value) {
    std::string shown =
        DesktopName(value.size() <= 64 ? value : value.substr(0, ReferenceCut(value)));
    for (std::size_t at; (at = shown.find('\0')) != std::string::npos;)
        shown.replace(at, 1, "\uFFFD");
    return value.size() <= 64 ? shown : shown + "…";
}

// A message holds at most 64 bytes of input, each shown as at most three bytes of UTF-8.
constexpr std::size_t MaxShown = 3 * 64;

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
            FUZZ_CHECK(std::string_view(error.what()).size() <= MaxShown + 40);
            FUZZ_CHECK(error.what() ==
                       "'" + ReferenceShown(header.SizeText) + "' is not a valid integer value");
        }
    } catch (const EFormatError& error) {
        FUZZ_CHECK(line.find(" name=") == std::string_view::npos);
        FUZZ_CHECK(std::string_view(error.what()).size() <= MaxShown + 40);
        FUZZ_CHECK(error.what() == "yEnc header without name: " + ReferenceShown(line));
    }
    const auto checkBrief = [](const std::exception& error) {
        FUZZ_CHECK(std::string_view(error.what()).size() <= MaxShown + 40);
        FUZZ_CHECK(IsUtf8(error.what()));
    };
    // The line as a part line; where it is none, its end= still serves the checks below.
    TPartLine partLine = ReadPartLine(" begin=1 " + std::string(line));
    try {
        partLine = ReadPartLine(line);
        FUZZ_CHECK(partLine.Begin >= 1);
    } catch (const EFormatError& error) {
        checkBrief(error);
    } catch (const EConvertError& error) {
        checkBrief(error);
    }
    FUZZ_CHECK(IsHeader(line) == line.starts_with("=ybegin"));
    FUZZ_CHECK(IsTrailer(line) == (line.find("=yend") != std::string_view::npos));

    const std::string name = DesktopName(line);
    FUZZ_CHECK(IsUtf8(name));
    FUZZ_CHECK(IsUtf8(line) ? name == line : name.size() > line.size());

    const TTrailer trailer = ReadTrailer(line);
    if (const std::size_t at = line.find(" crc32="); at != std::string_view::npos) {
        std::string_view text = line.substr(at + 7);
        text = text.substr(0, text.find(' '));
        FUZZ_CHECK(trailer.FileCrc.Value == ReferenceChecksum(text));
        FUZZ_CHECK(trailer.FileCrc.Text == text.substr(0, 100));
    } else {
        FUZZ_CHECK(!trailer.FileCrc.Present());
    }
    // The line as the trailer of a part and of a single section, with the part line as its begin=
    // and end=. Only a part whose last byte has no position is refused.
    for (const bool isPart : {false, true}) {
        TSectionFacts facts;
        facts.IsPart = isPart;
        if (isPart)
            facts.PartLine = partLine;
        facts.Trailer = trailer;
        facts.DataSize = static_cast<std::int64_t>(size);
        const bool lastByteFits =
            facts.DataSize <= std::numeric_limits<std::int64_t>::max() - (facts.PartLine.Begin - 1);
        try {
            for (const TFinding& finding : CheckSection(facts)) {
                const std::string problem = Words(finding);
                FUZZ_CHECK(problem.size() <= MaxShown + 96);
                FUZZ_CHECK(IsUtf8(problem));
            }
            FUZZ_CHECK(lastByteFits);
        } catch (const EConvertError&) {
            FUZZ_CHECK(!lastByteFits);
        }
    }
    return 0;
}
