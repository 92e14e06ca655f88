/*
 * Checks how the control lines of a yEnc section are split into fields, and how raw name bytes
 * become UTF-8 for display. Most tests feed literal lines or bytes through one function and
 * compare the result with a table row, so the rules live in the rows. Header names and the
 * missing-name error follow the same byte conversion that the DesktopName tests pin down
 * separately. The trailer mark search runs through IsTrailer and then through each kernel set on
 * the same line, so all of them must agree. No state passes from one test to another.
 */
#include "decoding/fields/Fields.h"
#include "decoding/Errors.h"
#include "decoding/fields/Names.h"
#include "decoding/kernels/Kernels.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A key counts only with a space before it and '=' right after it. In the last row the tab before
// the first name= does not qualify, so size runs on to "5\tname=x" and the name is "y". The name
// takes the rest of the line, trailing spaces included, so later keys belong to it. Of two size
// fields the first wins, and each slash or backslash in a name becomes '-'.
TEST(ReadHeader, TakesTheNameToTheEndOfTheLineAndTheFieldsBeforeIt) {
    const struct {
        std::string line;
        std::string name;
        // The size stays as raw text here. A missing or misspelt key such as "size =5" gives an
        // empty string, not an error.
        std::string sizeText;
        // True only when part= stands before the name; "name=x part=2" leaves it false.
        bool isPart;
    } cases[] = {
        {"=ybegin line=128 size=123456 name=joystick.jpg", "joystick.jpg", "123456", false},
        {"=ybegin part=3 total=9 line=128 size=99 name=a b  ", "a b  ", "99", true},
        {"=ybegin size=1 size=2 name=x", "x", "1", false},
        {"=ybegin size=12 name=", "", "12", false},
        {"=ybegin name=../..\\etc/passwd", "..-..-etc-passwd", "", false},
        {"=ybegin size=5 name=x part=2 size=7", "x part=2 size=7", "5", false},
        {"=ybegin size =5 name=x", "x", "", false},
        {"=ybegin  part=1 size=5\tname=x name=y", "y", "5\tname=x", true},
    };
    for (const auto& c : cases) {
        const TSectionHeader header = ReadHeader(c.line);
        EXPECT_EQ(header.Name, c.name) << c.line;
        EXPECT_EQ(header.SizeText, c.sizeText) << c.line;
        EXPECT_EQ(header.IsPart, c.isPart) << c.line;
    }
}

// An overlong name is shortened silently: 30000 bytes in, the first 22222 out, with no exception.
TEST(ReadHeader, CutsTheNameAt22222Bytes) {
    const std::string name(30000, 'n');
    EXPECT_EQ(ReadHeader("=ybegin size=1 name=" + name).Name, name.substr(0, 22222));
}

TEST(ReadHeader, RefusesAHeaderWithoutName) {
    // The 'x' directly before name= stops it from counting as the key, so the header has no name
    // at all.
    EXPECT_THROW(ReadHeader("=ybegin size=1 xname=a"), EFormatError);
}

TEST(ReadHeader, ShowsAHeaderWithoutNameAsNamesAreShown) {
    try {
        ReadHeader("=ybegin size=1 xname=caf\xe9");
        // Without this line the test would pass if ReadHeader returned normally, since the only
        // check sits in the catch block.
        ADD_FAILURE() << "accepted";
    } catch (const EFormatError& error) {
        // The lone byte E9 is not valid UTF-8, so the message carries it as the two-byte é.
        EXPECT_STREQ(error.what(), "yEnc header without name: =ybegin size=1 xname=café");
    }
}

// The fields may come in either order and the first begin wins: "end=1 begin=7 begin=9 " gives 7
// and 1. The last row needs more than 32 bits for its end value.
TEST(ReadPartLine, ReadsBeginUpToTheNextSpaceAndEndUpToTheNextSpaceOrTheLinesEnd) {
    const struct {
        const char* line;
        std::int64_t begin;
        // Text and value are separate so that two failures can be told apart: "end=12x" keeps its
        // text but has no value, while a line without end has neither.
        std::optional<std::string> endText;
        std::optional<std::int64_t> end;
    } cases[] = {
        {"=ypart begin=641 end=1280", 641, "1280", 1280},
        {"=ypart end=1 begin=7 begin=9 ", 7, "1", 1},
        {"=ypart begin=7 end=12x", 7, "12x", std::nullopt},
        {"=ypart begin=7 xend=12 ", 7, std::nullopt, std::nullopt},
        {"=ypart begin=1 end=12345678901", 1, "12345678901", 12345678901},
    };
    for (const auto& c : cases) {
        const TPartLine part = ReadPartLine(c.line);
        EXPECT_EQ(part.Begin, c.begin) << c.line;
        EXPECT_EQ(part.End.Text, c.endText) << c.line;
        EXPECT_EQ(part.End.Value, c.end) << c.line;
    }
    // The two failures have different types: no begin key is a format error, but a begin with no
    // space after its digits is a conversion error, even though "7" is a number. Only end may run
    // to the end of the line.
    EXPECT_THROW(ReadPartLine("=ypart xbegin=7 end=9"), EFormatError);
    EXPECT_THROW(ReadPartLine("=ypart begin=7"), EConvertError);
}

TEST(ReadTrailer, ReadsEachFieldAsWrittenWithItsValue) {
    // Checksums are read as hexadecimal in either letter case. "zz" is present but unreadable: its
    // text survives for messages, which differs from a field that is absent.
    const TTrailer trailer = ReadTrailer("=yend size=300 part=2 pcrc32=1A2b3C4d crc32=zz");
    EXPECT_EQ(trailer.Size.Text, "300");
    EXPECT_EQ(trailer.Size.Value, 300);
    EXPECT_EQ(trailer.PartCrc.Text, "1A2b3C4d");
    EXPECT_EQ(trailer.PartCrc.Value, 0x1a2b3c4du);
    EXPECT_TRUE(trailer.FileCrc.Unreadable());
    EXPECT_EQ(trailer.FileCrc.Text, "zz");
    // pcrc32= is not crc32=: a key counts only with its space before it.
    const TTrailer single = ReadTrailer("=yend size=3 crc32=aca76043");
    EXPECT_FALSE(single.PartCrc.Present());
    EXPECT_EQ(single.FileCrc.Value, 0xaca76043u);
    EXPECT_FALSE(ReadTrailer("=yend").Size.Present());
}

// The choice of encoding is made for the whole string, not per character. One stray E9 after a
// valid C3 A9 turns all three bytes into Windows-1252, giving "Ã©é". The boundary rows come in
// pairs around the valid ranges: E0 9F BF is overlong and falls back, while E0 A0 80 is the lowest
// valid three-byte form and is kept.
TEST(DesktopName, KeepsUtf8AndReadsAnythingElseAsWindows1252) {
    const struct {
        const char* what;
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"ASCII", "joystick.jpg", "joystick.jpg"},
        {"UTF-8", "caf\xc3\xa9.jpg", "caf\xc3\xa9.jpg"},
        {"UTF-8 of four bytes", "\xf0\x9f\x98\x80.png", "\xf0\x9f\x98\x80.png"},
        {"Latin-1", "caf\xe9.jpg", "caf\xc3\xa9.jpg"},
        {"Windows-1252 quotes and euro", "\x93q\x94 \x80",
         "\xe2\x80\x9cq\xe2\x80\x9d \xe2\x82\xac"},
        {"bytes Windows-1252 leaves undefined", "\x81\x8d\x8f\x90\x9d",
         "\xc2\x81\xc2\x8d\xc2\x8f\xc2\x90\xc2\x9d"},
        {"UTF-8 with one stray byte is not UTF-8", "\xc3\xa9\xe9", "\xc3\x83\xc2\xa9\xc3\xa9"},
        {"an overlong form", "\xc0\xaf", "\xc3\x80\xc2\xaf"},
        {"a surrogate", "\xed\xa0\x80", "\xc3\xad\xc2\xa0\xe2\x82\xac"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\xc3\xb4\xc2\x90\xe2\x82\xac\xe2\x82\xac"},
        {"a sequence cut short", "a\xe2\x82", "a\xc3\xa2\xe2\x80\x9a"},
        {"control bytes stay", "a\x01\x7f", "a\x01\x7f"},
        {"control bytes stay beside Windows-1252", "\x01\x7f\x80", "\x01\x7f€"},
        {"the first and last bytes above Windows-1252's own", "\xa0\xff", "\u00a0ÿ"},
        {"the lowest two-byte lead", "\xc2\x80", "\xc2\x80"},
        {"an overlong two-byte form just below it", "\xc1\xbf", "Á¿"},
        {"the highest two-byte character", "\xdf\xbf", "\xdf\xbf"},
        {"an overlong three-byte form", "\xe0\x80\x80", "à€€"},
        {"the highest overlong three-byte form", "\xe0\x9f\xbf", "àŸ¿"},
        {"the lowest three-byte character", "\xe0\xa0\x80", "\xe0\xa0\x80"},
        {"the last character before the surrogates", "\xed\x9f\xbf", "\xed\x9f\xbf"},
        {"the highest three-byte lead", "\xef\xbf\xbd", "\xef\xbf\xbd"},
        {"an overlong four-byte form", "\xf0\x80\x80\x80", "ð€€€"},
        {"the highest overlong four-byte form", "\xf0\x8f\xbf\xbf", "ð\u008f¿¿"},
        {"the lowest four-byte character", "\xf0\x90\x80\x80", "\xf0\x90\x80\x80"},
        {"U+10FFFF, the last character", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
        {"lead byte F5", "\xf5\x80\x80\x80", "õ€€€"},
        {"lead byte F6", "\xf6\x80\x80\x80", "ö€€€"},
        {"lead byte F7", "\xf7\xbf\xbf\xbf", "÷¿¿¿"},
        {"a three-byte sequence cut short before other text", "\xe2\x82.x", "â‚.x"},
        {"a four-byte sequence cut short at the end", "a\xf0\x9f\x98", "aðŸ˜"},
        {"a four-byte sequence cut short before other text", "\xf0\x9f\x98.x", "ðŸ˜.x"},
        {"a two-byte character at the end", "caf\xc3\xa9", "caf\xc3\xa9"},
        {"a three-byte character at the end", "5 \xe2\x82\xac", "5 \xe2\x82\xac"},
        {"a four-byte character at the end", "a\xf0\x9f\x98\x80", "a\xf0\x9f\x98\x80"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopName(c.bytes), c.shown) << c.what;
}

TEST(DesktopName, ReadsNoFurtherThanTheBytesItIsGiven) {
    // Messages show the start of a longer value, whose next bytes would finish the last character.
    const struct {
        std::string whole;
        // Length of the view passed in. It always ends one byte before the character is complete,
        // so 4 of the 5 bytes of "café" leave a bare C3, shown as Ã.
        std::size_t given;
        std::string shown;
    } cases[] = {
        {"caf\xc3\xa9", 4, "cafÃ"},
        {"a\xe2\x82\xac", 3, "aâ‚"},
        {"a\xf0\x9f\x98\x80", 4, "aðŸ˜"},
    };
    // Cutting a string_view, not a string, leaves the finishing byte in memory right behind the
    // view. A decoder that read past the end would accept the character and fail the comparison.
    for (const auto& c : cases)
        EXPECT_EQ(DesktopName(std::string_view(c.whole).substr(0, c.given)), c.shown) << c.whole;
}

TEST(DesktopName, ReadsEveryByteFrom0x80To0x9FAsWindows1252Does) {
    // Windows-1252 as published; the five bytes it leaves undefined keep their C1 code points.
    const char* const shown[] = {
        "€",      "\u0081", "‚", "ƒ", "„", "…",      "†", "‡",      // 0x80
        "ˆ",      "‰",      "Š", "‹", "Œ", "\u008d", "Ž", "\u008f", // 0x88
        "\u0090", "‘",      "’", "“", "”", "•",      "–", "—",      // 0x90
        "˜",      "™",      "š", "›", "œ", "\u009d", "ž", "Ÿ",      // 0x98
    };
    // Index i stands for byte 0x80 + i, so a missing or extra entry would shift the later ones
    // against their bytes.
    static_assert(std::size(shown) == 32);
    for (std::size_t i = 0; i < std::size(shown); ++i) {
        // Bytes in this range are UTF-8 continuation bytes and are never valid alone, so each one
        // takes the Windows-1252 path.
        const char byte = static_cast<char>(0x80 + i);
        EXPECT_EQ(DesktopName(std::string(1, byte)), shown[i]) << "byte 0x" << std::hex << 0x80 + i;
        // Inside a name as well as alone.
        EXPECT_EQ(DesktopName("a" + std::string(1, byte) + "b"), "a" + std::string(shown[i]) + "b")
            << "byte 0x" << std::hex << 0x80 + i;
    }
}

TEST(ReadHeader, GivesTheNameAsTheDesktopShowsIt) {
    EXPECT_EQ(ReadHeader("=ybegin size=1 name=caf\xe9\\x.jpg").Name, "caf\xc3\xa9-x.jpg");
    // The 22222-byte limit is on what is read, before the name grows into UTF-8.
    const std::string latin(30000, '\xe9');
    // Each E9 grows to two bytes, so the 22222 bytes read become 44444 bytes of name.
    EXPECT_EQ(ReadHeader("=ybegin size=1 name=" + latin).Name.size(), 2u * 22222);
}

TEST(ReadHeader, ReadsPartAndTotalBeforeTheName) {
    // The second total= lies inside the name "a total=7", so the first one, 9, stands. Below,
    // fields placed after the name yield nothing, and a part that is not a number comes back empty
    // without an exception.
    const TSectionHeader header = ReadHeader("=ybegin part=3 total=9 size=99 name=a total=7");
    EXPECT_EQ(header.Part, 3);
    EXPECT_EQ(header.Total, 9);
    EXPECT_FALSE(ReadHeader("=ybegin size=9 name=x part=1 total=2").Total);
    EXPECT_FALSE(ReadHeader("=ybegin part=x total=9 size=9 name=x").Part);
}

TEST(IsTrailer, EveryKernelFindsTheMarkAtEveryOffset) {
    // Whole marks, marks cut short or broken, and marks after another "=y" of the same block.
    const std::string marks[] = {"=yend",  "=yen",   "=yenx",  "=ye",       "=y=yend", "=yx=yend",
                                 "==yend", "=yyend", "=ye=nd", "=yen=yend", "=ybegin", "=yend=y"};
    // One buffer serves all the lines. The longest is 66 + 9 + 34 = 109 bytes, well within its
    // 4096.
    TGuardedBytes guarded(1 << 12);
    for (const std::string& mark : marks)
        for (std::size_t at = 0; at <= 66; ++at)
            for (std::size_t after = 0; after <= 34; ++after) {
                // The filler 'k' occurs in none of the marks, so it can neither complete a broken
                // one nor start a new one. The offsets run past 64, so at 62, for example, "=yend"
                // lies across byte 64.
                const std::string line = std::string(at, 'k') + mark + std::string(after, 'k');
                // A plain search gives the reference answer, so rows such as "=yen=yend" need no
                // hand-written expectation.
                const bool expected = line.find("=yend") != std::string::npos;
                // ASSERT leaves the test at the first mismatch; these loops build 28140 lines, and
                // a broken search could otherwise flood the output.
                ASSERT_EQ(IsTrailer(line), expected) << line;
                const char* text = guarded.Place(line);
                for (const TKernelSet& set : KernelSets())
                    ASSERT_EQ(set.HasTrailerMark(text, text + line.size()), expected)
                        << set.Name << " on " << line;
            }
}
