#include "decoding/fields/Names.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

// Whether bytes are well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        unsigned char low = 0x80, high = 0xBF; // the range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (bytes.size() - i < length)
            return false;
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        if (second < low || second > high)
            return false;
        for (std::size_t k = 2; k < length; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

// Windows-1252 from 0x80 to 0x9F; the five bytes it leaves undefined keep their C1 code points,
// as Windows itself maps them.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void AppendUtf8(std::string& out, char16_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// How many bytes the UTF-8 character that a byte would start takes.
std::size_t Utf8Length(char byte) {
    const auto lead = static_cast<unsigned char>(byte);
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

} // namespace

std::string DesktopName(std::string_view bytes) {
    if (IsUtf8(bytes))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        AppendUtf8(out, c >= 0x80 && c < 0xA0 ? Cp1252High[c - 0x80] : char16_t{c});
    }
    return out;
}

std::string ShortenInput(std::string_view text) {
    constexpr std::size_t Shown = 64;
    std::size_t cut = std::min(text.size(), Shown);
    // A UTF-8 character that the cut would split is left out whole. Bytes that are not UTF-8 are
    // shown one character each, so a cut anywhere falls between two of them.
    for (std::size_t start = Shown - 1; text.size() > Shown && start > Shown - 4; --start) {
        const std::size_t end = start + Utf8Length(text[start]);
        if (end > Shown && IsUtf8(text.substr(0, end))) {
            cut = start;
            break;
        }
    }
    std::string shown;
    // A message ends at its first NUL wherever it is shown, so a NUL stands as U+FFFD.
    for (const char c : DesktopName(text.substr(0, cut)))
        shown += c == '\0' ? std::string_view("\xEF\xBF\xBD") : std::string_view(&c, 1);
    if (cut < text.size())
        shown += "…";
    return shown;
}

std::string QuoteInput(std::string_view text) {
    // Built by appending: GCC 12 mistakes "'" + text + "'" for an overlapping copy.
    std::string quoted = "'";
    quoted += ShortenInput(text);
    quoted += '\'';
    return quoted;
}

std::size_t ExtensionStart(std::string_view name) {
    // Longer than any extension a program gives its files: the dot is then part of the name.
    constexpr std::size_t LongestExtension = 16;
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || name.size() - dot > LongestExtension ||
        name.find(' ', dot) != std::string_view::npos)
        return name.size();
    return dot;
}

std::string FitFileName(std::string_view name, std::string_view suffix, std::size_t limit) {
    std::size_t dot = ExtensionStart(name);
    if (name.size() - dot + suffix.size() >= limit)
        dot = name.size();
    std::string_view stem = name.substr(0, dot);
    const std::string_view extension = name.substr(dot);
    const std::size_t room = limit - std::min(limit, suffix.size() + extension.size());
    if (stem.size() > room) {
        std::size_t cut = room;
        // A cut inside a UTF-8 character goes back to its first byte; bytes that are not UTF-8
        // are cut anywhere.
        for (std::size_t back = 0; back < 3 && cut > 0; ++back) {
            const auto byte = static_cast<unsigned char>(stem[cut]);
            if ((byte & 0xC0) != 0x80)
                break;
            --cut;
        }
        if ((static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80)
            cut = room;
        stem = stem.substr(0, cut);
    }
    std::string result(stem);
    result += suffix;
    result += extension;
    return result.substr(0, limit);
}

std::string TerminalText(std::string_view text) {
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto code = static_cast<unsigned char>(text[i]);
        const std::string_view next = text.substr(i + 1, 1); // empty at the end
        if (code == 0xC2 && next >= "\x80" && next < "\xa0") {
            code = static_cast<unsigned char>(next[0]);
            ++i;
        } else if (code >= 0x20 && code != 0x7F) {
            shown += text[i];
            continue;
        }
        char escape[5];
        std::snprintf(escape, sizeof escape, "\\x%02x", code);
        shown += escape;
    }
    return shown;
}
