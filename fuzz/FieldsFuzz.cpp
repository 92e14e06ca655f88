// The header and part-line readers on arbitrary lines: errors only of their own kinds, and names
// that can never leave the output folder.
#include "FuzzSupport.h"

#include "decoding/Errors.h"
#include "decoding/Fields.h"
#include "decoding/StrToInt.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    try {
        const TSectionHeader header = ReadHeader(line);
        FUZZ_CHECK(header.Name.size() <= 22222);
        FUZZ_CHECK(header.Name.find('/') == std::string::npos);
        FUZZ_CHECK(header.Name.find('\\') == std::string::npos);
        FUZZ_CHECK(line.find(" name=") != std::string_view::npos);
        try {
            StrToInt(header.SizeText);
        } catch (const EConvertError&) {
        }
    } catch (const EFormatError&) {
        FUZZ_CHECK(line.find(" name=") == std::string_view::npos);
    }
    try {
        FUZZ_CHECK(ReadBegin(line) >= 1);
    } catch (const EFormatError&) {
    } catch (const EConvertError&) {
    }
    FUZZ_CHECK(IsHeader(line) == line.starts_with("=ybegin"));
    FUZZ_CHECK(IsTrailer(line) == (line.find("=yend") != std::string_view::npos));
    return 0;
}
