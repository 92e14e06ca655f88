#include "decoding/YDecode.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Decodes a whole line, finishing a dangling "=" as a line end does.
std::string DecodeWhole(const std::string& line) {
    std::string out(line.size(), '\0');
    bool escape = false;
    std::size_t n =
        YDecode(line.data(), line.size(), reinterpret_cast<unsigned char*>(out.data()), escape);
    if (escape)
        out[n++] = static_cast<char>(DanglingEscapeByte);
    out.resize(n);
    return out;
}

} // namespace

TEST(YDecode, DecodesPlainBytesAndEveryEscape) {
    const struct {
        std::string line;
        std::string bytes;
    } cases[] = {
        {"", ""},
        {"r\x8f\x96\x96\x99", "Hello"},
        {"*", std::string(1, '\0')},
        {")", "\xFF"},
        {"=@", "\xD6"},                           // escaped NUL: byte 0xD6
        {"=J", "\xE0"},                           // escaped LF: byte 0xE0
        {"=M", "\xE3"},                           // escaped CR: byte 0xE3
        {"=}", "\x13"},                           // escaped "=": byte 0x13
        {"==", "\xD3"},                           // "=" escapes even another "="
        {"=", "\x96"},                            // a dangling "=" at the line's end
        {"a=", "\x37\x96"},                       // ... after data
        {"===", "\xD3\x96"},                      // a pair, then a dangling one
        {"\t .", std::string("\xDF\xF6\x04", 3)}, // tab, space and dot are data
        {std::string("\x01\xFF", 2), std::string("\xD7\xD5", 2)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeWhole(c.line), c.bytes) << c.line;
}

TEST(YDecode, PiecesOfAnySizeGiveTheWholeLine) {
    // Escapes at every offset, so some piece boundary falls between "=" and its byte.
    std::string line;
    for (int i = 0; i < 40; ++i)
        line += std::string(static_cast<std::size_t>(i % 5), 'k') + "=J";
    line += "=";
    const std::string whole = DecodeWhole(line);
    for (std::size_t piece = 1; piece <= line.size(); ++piece) {
        std::string out(line.size(), '\0');
        auto* dst = reinterpret_cast<unsigned char*>(out.data());
        std::size_t n = 0;
        bool escape = false;
        for (std::size_t at = 0; at < line.size(); at += piece)
            n += YDecode(line.data() + at, std::min(piece, line.size() - at), dst + n, escape);
        if (escape)
            dst[n++] = DanglingEscapeByte;
        out.resize(n);
        EXPECT_EQ(out, whole) << "pieces of " << piece;
    }
}

TEST(YDecode, InvertsTheEncoder) {
    const std::string data = RandomBytes(5000, 7);
    EXPECT_EQ(DecodeWhole(YEncodeOneLine(data)), data);
}
