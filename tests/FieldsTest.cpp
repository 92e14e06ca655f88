/*
 * Tests the reading of yEnc header, part and trailer lines. ReadHeader and ReadBegin are checked
 * on fixed lines, including which exception a bad line raises. The trailer test runs IsTrailer and
 * the mark kernels this CPU supports over the same generated lines, with a plain string search
 * giving the expected answer.
 */
#include "decoding/Fields.h"
#include "decoding/Errors.h"
#include "decoding/Simd.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(ReadHeader, TakesTheNameToTheEndOfTheLineAndTheFieldsBeforeIt) {
    // The first size= wins, and a name takes the rest of the line, fields and trailing spaces
    // included. A field needs a space before it and no space before its "=", and only a space ends
    // its value: in the last case the tab does not, so the size text is "5", the tab and "name=x".
    // Slashes and backslashes in a name become "-".
    const struct {
        std::string line;
        std::string name;
        std::string sizeText;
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

TEST(ReadHeader, CutsTheNameAt22222Bytes) {
    const std::string name(30000, 'n');
    EXPECT_EQ(ReadHeader("=ybegin size=1 name=" + name).Name, name.substr(0, 22222));
}

TEST(ReadHeader, RefusesAHeaderWithoutName) {
    EXPECT_THROW(ReadHeader("=ybegin size=1 xname=a"), EFormatError);
}

TEST(ReadBegin, ReadsTheValueUpToTheNextSpace) {
    EXPECT_EQ(ReadBegin("=ypart begin=641 end=1280"), 641);
    EXPECT_EQ(ReadBegin("=ypart end=1 begin=7 begin=9 "), 7);
    EXPECT_THROW(ReadBegin("=ypart xbegin=7 end=9"), EFormatError);
    // The value must have a space after it: one that the line's end cuts off raises EConvertError,
    // while a line without the field raises EFormatError.
    EXPECT_THROW(ReadBegin("=ypart begin=7"), EConvertError);
}

TEST(IsTrailer, EveryKernelFindsTheMarkAtEveryOffset) {
    struct TKernel {
        const char* Name;
        bool (*HasMark)(const char* text, const char* end);
    };
    std::vector<TKernel> kernels{{"scalar", HasTrailerMarkScalar}};
#ifdef QUARLIN_X86_SIMD
    kernels.push_back({"sse2", HasTrailerMarkSse2});
    if (HasAvx2())
        kernels.push_back({"avx2", HasTrailerMarkAvx2});
#endif
    // Whole marks, marks cut short or broken, and marks after another "=y" of the same block.
    const std::string marks[] = {"=yend",  "=yen",   "=yenx",  "=ye",       "=y=yend", "=yx=yend",
                                 "==yend", "=yyend", "=ye=nd", "=yen=yend", "=ybegin", "=yend=y"};
    TGuardedBytes guarded(1 << 12);
    for (const std::string& mark : marks)
        for (std::size_t at = 0; at <= 66; ++at)
            for (std::size_t after = 0; after <= 34; ++after) {
                const std::string line = std::string(at, 'k') + mark + std::string(after, 'k');
                const bool expected = line.find("=yend") != std::string::npos;
                ASSERT_EQ(IsTrailer(line), expected) << line;
                // The line ends right at the guard page, so a kernel that reads one byte past its
                // end faults.
                const char* text = guarded.Place(line);
                for (const TKernel& kernel : kernels)
                    ASSERT_EQ(kernel.HasMark(text, text + line.size()), expected)
                        << kernel.Name << " on " << line;
            }
}
