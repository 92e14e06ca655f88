#include "decoding/Errors.h"

#include "decoding/Fields.h"

namespace {

// How many bytes the UTF-8 character that a byte would start takes.
std::size_t Utf8Length(char byte) {
    const auto lead = static_cast<unsigned char>(byte);
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// DesktopName keeps exactly the bytes that are UTF-8.
bool IsUtf8(std::string_view bytes) {
    return DesktopName(bytes) == bytes;
}

} // namespace

std::string ShortenInput(std::string_view text) {
    constexpr std::size_t Shown = 64;
    if (text.size() <= Shown)
        return DesktopName(text);
    // A UTF-8 character that the cut would split is left out whole. Bytes that are not UTF-8 are
    // shown one character each, so a cut anywhere falls between two of them.
    for (std::size_t start = Shown - 1; start > Shown - 4; --start) {
        const std::size_t end = start + Utf8Length(text[start]);
        if (end > Shown && IsUtf8(text.substr(0, end)))
            return DesktopName(text.substr(0, start)) + "…";
    }
    return DesktopName(text.substr(0, Shown)) + "…";
}

std::string QuoteInput(std::string_view text) {
    // Built by appending: GCC 12 mistakes "'" + text + "'" for an overlapping copy.
    std::string quoted = "'";
    quoted += ShortenInput(text);
    quoted += '\'';
    return quoted;
}
