#include "decoding/Errors.h"

std::string ShortenInput(std::string_view text) {
    constexpr std::size_t Shown = 64;
    if (text.size() <= Shown)
        return std::string(text);
    std::size_t cut = Shown;
    // Not in the middle of a UTF-8 character.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(text.substr(0, cut)) + "…";
}

std::string QuoteInput(std::string_view text) {
    // Built by appending: GCC 12 mistakes "'" + text + "'" for an overlapping copy.
    std::string quoted = "'";
    quoted += ShortenInput(text);
    quoted += '\'';
    return quoted;
}
