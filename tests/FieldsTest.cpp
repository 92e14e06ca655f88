#include "decoding/Fields.h"
#include "decoding/Errors.h"

#include <gtest/gtest.h>

#include <string>

TEST(ReadHeader, TakesTheNameToTheEndOfTheLineAndTheFieldsBeforeIt) {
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
    EXPECT_THROW(ReadBegin("=ypart begin=7"), EConvertError);
}
