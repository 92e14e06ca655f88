// Which files of a folder form archive sets: by their names, and by the heads of the files whose
// names say nothing.
#include "decoding/unpack/ArchiveSets.h"
#include "decoding/kernels/Crc32.h"

#include "TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using namespace std::string_literals;

// Ends with a slash because HeadOf appends a bare file name to it.
const std::string Archives = std::string(QUARLIN_FIXTURES) + "/archives/";

// A set in one line, as a row below expects it: "Rar movie: movie.part1.rar movie.part2.rar;
// missing movie.part3.rar".
std::string Shown(const TArchiveSet& set) {
    // Indexed by the numeric value of Kind, so the order has to match that of the enum. A kind
    // added there needs its name here too, or the index runs past the array.
    static const char* const kinds[] = {"Rar", "SevenZip", "Zip", "Tar", "Split"};
    std::string shown = std::string(kinds[static_cast<int>(set.Kind)]) + " " + set.Name + ":";
    for (const std::string& volume : set.Volumes)
        shown += " " + volume;
    // A complete set ends with its last volume, so an expected line without "; missing" also
    // claims that nothing was reported missing.
    if (!set.Missing.empty()) {
        shown += "; missing";
        for (const std::string& name : set.Missing)
            shown += " " + name;
    }
    return shown;
}

// Without a second argument an empty TFileHead is passed, and the names alone decide. The sets
// keep the order in which FindArchiveSets returned them, so callers can check that order as well.
std::vector<std::string> Found(const std::vector<std::string>& names, const TFileHead& head = {}) {
    std::vector<std::string> shown;
    for (const TArchiveSet& set : FindArchiveSets(names, head))
        shown.push_back(Shown(set));
    return shown;
}

struct TListingCase {
    const char* What;
    // Often out of order on purpose: the volumes have to come back sorted whatever order the
    // folder lists them in.
    std::vector<std::string> Names;
    // One line per set in the form Shown gives, in the order expected. An empty list means that no
    // name forms a set.
    std::vector<std::string> Sets;
};

// Part volumes are grouped by stem and by digit count, so part1 and part01 are separate sets. Part
// numbers are expected from 1, and a part0 is accepted when present. In the old naming .rar is the
// volume before .r00, so r01 and r03 alone lack .rar, r00 and r02. A gap can be seen before or
// between known volumes, but nothing tells of volumes lost after the last one. Missing names copy
// the letter case and digit count of a volume that is there: beside MOVIE.PART01.RAR the gap is
// MOVIE.PART02.RAR.
const TListingCase ListingCases[] = {
    {"an empty folder", {}, {}},
    {"volumes numbered part1",
     {"movie.part2.rar", "movie.part1.rar", "movie.part3.rar"},
     {"Rar movie: movie.part1.rar movie.part2.rar movie.part3.rar"}},
    {"three digits", {"a.part001.rar", "a.part002.rar"}, {"Rar a: a.part001.rar a.part002.rar"}},
    {"a gap",
     {"movie.part01.rar", "movie.part02.rar", "movie.part04.rar", "movie.part06.rar"},
     {"Rar movie: movie.part01.rar movie.part02.rar movie.part04.rar movie.part06.rar; missing "
      "movie.part03.rar movie.part05.rar"}},
    {"the first volumes missing, named with the same digit count",
     {"movie.part03.rar", "movie.part04.rar"},
     {"Rar movie: movie.part03.rar movie.part04.rar; missing movie.part01.rar movie.part02.rar"}},
    {"extensions in any case, the missing named as the first volume is",
     {"MOVIE.PART01.RAR", "MOVIE.part03.Rar"},
     {"Rar MOVIE: MOVIE.PART01.RAR MOVIE.part03.Rar; missing MOVIE.PART02.RAR"}},
    {"stems are bytes: Movie is not movie",
     {"Movie.part1.rar", "movie.part2.rar"},
     {"Rar Movie: Movie.part1.rar", "Rar movie: movie.part2.rar; missing movie.part1.rar"}},
    {"part1 and part01 are two sets",
     {"movie.part1.rar", "movie.part01.rar", "movie.part02.rar"},
     {"Rar movie: movie.part01.rar movie.part02.rar", "Rar movie: movie.part1.rar"}},
    {"one volume in two files: the first in byte order, the other in no set",
     {"movie.part01.rar", "movie.PART01.RAR", "movie.part02.rar"},
     {"Rar movie: movie.PART01.RAR movie.part02.rar"}},
    {"the same name twice", {"a.rar", "a.rar"}, {"Rar a: a.rar"}},
    {"part0 comes first", {"a.part0.rar", "a.part1.rar"}, {"Rar a: a.part0.rar a.part1.rar"}},
    {"the old naming: .rar before .r00",
     {"movie.r01", "movie.r00", "movie.rar"},
     {"Rar movie: movie.rar movie.r00 movie.r01"}},
    {"the old naming with a gap and no .rar",
     {"movie.r01", "movie.r03"},
     {"Rar movie: movie.r01 movie.r03; missing movie.rar movie.r00 movie.r02"}},
    {"the old naming in capitals", {"MOVIE.R00"}, {"Rar MOVIE: MOVIE.R00; missing MOVIE.RAR"}},
    {"a gap after .rar, named like its .rNN",
     {"movie.rar", "movie.R02"},
     {"Rar movie: movie.rar movie.R02; missing movie.R00 movie.R01"}},
    {"the old naming stops at r99",
     {"movie.rar", "movie.r00", "movie.r100", "movie.s00"},
     {"Rar movie: movie.rar movie.r00"}},
    {"a part set beside an old-style one of the same stem",
     {"movie.part1.rar", "movie.r00", "movie.part2.rar", "movie.rar"},
     {"Rar movie: movie.part1.rar movie.part2.rar", "Rar movie: movie.rar movie.r00"}},
    {"movie.part1.rar is not the first volume of movie.part1's old-style set",
     {"movie.part1.rar", "movie.part1.r00"},
     {"Rar movie.part1: movie.part1.r00; missing movie.part1.rar", "Rar movie: movie.part1.rar"}},
    {"one volume each",
     {"a.7z", "b.zip", "c.tar", "d.tar.gz", "e.tgz", "f.tar.xz", "g.txz", "h.tar.bz2", "i.tbz2",
      "J.TAR.GZ", "k.ZIP"},
     {"Tar J: J.TAR.GZ", "SevenZip a: a.7z", "Zip b: b.zip", "Tar c: c.tar", "Tar d: d.tar.gz",
      "Tar e: e.tgz", "Tar f: f.tar.xz", "Tar g: g.txz", "Tar h: h.tar.bz2", "Tar i: i.tbz2",
      "Zip k: k.ZIP"}},
    {"two archives of one name are two sets",
     {"x.zip", "x.ZIP", "y.7z", "y.7Z"},
     {"Zip x: x.ZIP", "Zip x: x.zip", "SevenZip y: y.7Z", "SevenZip y: y.7z"}},
    {"split sets by their inner extension",
     {"x.7z.002", "x.7z.001", "y.zip.001", "y.ZIP.002", "movie.mkv.001", "movie.mkv.002", "z.001"},
     {"Split movie.mkv: movie.mkv.001 movie.mkv.002", "SevenZip x: x.7z.001 x.7z.002",
      "Zip y: y.zip.001 y.ZIP.002", "Split z: z.001"}},
    {"a split set without its .001",
     {"x.7z.002", "x.7z.004"},
     {"SevenZip x: x.7z.002 x.7z.004; missing x.7z.001 x.7z.003"}},
    {"split numbers of four digits",
     {"a.0001", "a.0003"},
     {"Split a: a.0001 a.0003; missing a.0002"}},
    {"two sets side by side",
     {"b.part2.rar", "a.part1.rar", "b.part1.rar", "a.part2.rar"},
     {"Rar a: a.part1.rar a.part2.rar", "Rar b: b.part1.rar b.part2.rar"}},
    {"names that only look like volumes",
     {"notes.r00.txt", "x.part.rar", ".rar", ".7z", "..rar", "..7z", "...r00", "..001", "a.01",
      "x.7z.01", "archive.rar.txt", "x.r1", "part01.rar"},
     {"Rar part01: part01.rar", "Rar x.part: x.part.rar"}},
    {"a stem that is only a dot before 7z is a split set's stem",
     {".7z.001", "a..7z.001"},
     {"Split .7z: .7z.001", "SevenZip a.: a..7z.001"}},
};

// Sets are ordered by the bytes of their first volume's name, not by kind or set name. Capitals
// therefore come first, as J.TAR.GZ does before a.7z, and the set movie.part1 comes before movie
// because movie.part1.r00 sorts before movie.part1.rar: the digit 0 is lower than the letter a.
TEST(FindArchiveSets, GroupsAFoldersNamesIntoSets) {
    // ElementsAreArray compares in order, so a row fails on a wrong sequence of sets as well as on
    // a wrong grouping.
    for (const TListingCase& c : ListingCases)
        EXPECT_THAT(Found(c.Names), ElementsAreArray(c.Sets)) << c.What;
}

// Split numbers grow from three digits to four at 1000, and both widths belong to one set, unlike
// part1 and part01. Sorting by name would put x.7z.1001 before x.7z.998.
TEST(FindArchiveSets, OrdersSplitVolumesPast999ByTheirNumber) {
    std::vector<std::string> names;
    // Makes 1 to 1002, padded to three digits, and leaves out 1000, which gives 1001 volumes with
    // the gap right where the width changes.
    for (int n = 1; n <= 1002; ++n)
        if (n != 1000)
            names.push_back("x.7z." +
                            std::string(n < 10    ? "00"
                                        : n < 100 ? "0"
                                                  : "") +
                            std::to_string(n));
    const std::vector<TArchiveSet> sets = FindArchiveSets(names, {});
    // ASSERT, since the lines after it read sets[0].
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].Volumes.size(), 1001u);
    // The last four volumes straddle the change of width, where name order and number order
    // differ.
    EXPECT_THAT(std::vector(sets[0].Volumes.end() - 4, sets[0].Volumes.end()),
                ElementsAre("x.7z.998", "x.7z.999", "x.7z.1001", "x.7z.1002"));
    // The missing name is built with the four digits its number needs, without padding.
    EXPECT_THAT(sets[0].Missing, ElementsAre("x.7z.1000"));
}

// Two files with distant numbers must not yield a huge list. Parts 2 to 9998 are missing here,
// 9997 names in all, and the list is cut at MaxMissingVolumes.
TEST(FindArchiveSets, NamesAtMostMaxMissingVolumesOfAGap) {
    const std::vector<TArchiveSet> sets = FindArchiveSets({"x.part0001.rar", "x.part9999.rar"}, {});
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_THAT(sets[0].Volumes, ElementsAre("x.part0001.rar", "x.part9999.rar"));
    ASSERT_EQ(sets[0].Missing.size(), MaxMissingVolumes);
    EXPECT_EQ(sets[0].Missing.front(), "x.part0002.rar");
    // The list keeps the lowest numbers. It starts at 2, so 1000 names end at 1001; this
    // expectation holds for a MaxMissingVolumes of 1000 and has to change along with it.
    EXPECT_EQ(sets[0].Missing.back(), "x.part1001.rar");
}

TEST(FindArchiveSets, TakesNoNumberPast999999999) {
    // Ten digits are too many for a volume number. The first name still ends in .rar, so it
    // becomes a volume on its own with the whole "x.part1000000000" as its stem. The second has no
    // other reading and forms no set.
    EXPECT_THAT(Found({"x.part1000000000.rar", "y.1000000000"}),
                ElementsAre("Rar x.part1000000000: x.part1000000000.rar"));
    // Nine nines is the largest number taken: the stem is now x, and the 999999998 volumes before
    // it are missing, of which the list again holds just the permitted number.
    const std::vector<TArchiveSet> sets = FindArchiveSets({"x.part999999999.rar"}, {});
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].Name, "x");
    EXPECT_EQ(sets[0].Missing.size(), MaxMissingVolumes);
}

// Builds 100 sets of 50 volumes, with a file beside each set that belongs to none, and expects the
// same result from a shuffled listing.
TEST(FindArchiveSets, FindsTheSameSetsInAFolderOfThousandsInAnyOrder) {
    std::vector<std::string> names;
    std::vector<std::string> expected;
    for (int set = 0; set < 100; ++set) {
        // Adding 100 keeps the numbers at three digits, 100 to 199, so the order of the loop is
        // also the byte order of the names and expected needs no sorting.
        const std::string stem = "show.s01e" + std::to_string(100 + set);
        std::string shown = "Rar " + stem + ":";
        for (int part = 1; part <= 50; ++part) {
            const std::string name =
                stem + ".part" + (part < 10 ? "0" : "") + std::to_string(part) + ".rar";
            names.push_back(name);
            shown += " " + name;
        }
        expected.push_back(shown);
        // Shares the stem of the set but has no volume ending, so it must appear neither as a
        // volume nor as a set.
        names.push_back(stem + ".nfo");
    }
    // The fixed seed gives the same shuffle on each run with the same standard library, so a
    // failure can be repeated.
    std::shuffle(names.begin(), names.end(), std::mt19937(7));
    EXPECT_THAT(Found(names), ElementsAreArray(expected));
}

// A head costs a read of the file, so it is asked for just where the name leaves the question
// open.
TEST(FindArchiveSets, AsksTheHeadOfOnlyTheFilesWhoseNamesDoNotDecideOnceEach) {
    // Holds one entry per call, repeats included, so a second request for the same file would
    // show.
    std::vector<std::string> asked;
    // The empty head it returns makes no file an archive; what matters here is which names arrive.
    const TFileHead head = [&asked](const std::string& name) {
        asked.push_back(name);
        return std::string();
    };
    // The names with an archive or volume ending are settled without a read, and the empty name,
    // "." and ".." are not asked about either. That leaves a8f3, listed twice but asked once, and
    // notes.r00.txt, whose last extension is not a volume's.
    FindArchiveSets({"movie.part1.rar", "movie.r00", "x.7z", "y.7z.001", "a8f3", "notes.r00.txt",
                     "a8f3", "movie.part1.rar", "x.tar.gz", "", ".", ".."},
                    head);
    // Sorted first, so the test does not depend on the order in which the files are asked.
    std::sort(asked.begin(), asked.end());
    EXPECT_THAT(asked, ElementsAre("a8f3", "notes.r00.txt"));
}

std::string HeadOf(const std::string& fixture) {
    // The 64 bytes reach past the offsets that HeadCases alters or cuts at, up to 24.
    return ReadFile(Archives + fixture).substr(0, 64);
}

// A 7z archive's start as 7zz writes it: the signature, version 0.4 and the start header.
const std::string SevenZipHead{"7z\xBC\xAF\x27\x1C\x00\x04\xB1\x3E\xB4\xA4\x0A\x00\x00\x00"
                               "\x00\x00\x00\x00\x52\x00\x00\x00\x00\x00\x00\x00\x34\xBB\x73\x07",
                               32};

// A RAR 4 head: the marker, then a block of these flags and HEAD_SIZE, with its CRC; a main
// header unless another type is given.
std::string Rar4Head(unsigned flags, unsigned size, char type = '\x73') {
    // The type takes one byte, then the flags and the size take two each, low byte first. The CRC
    // is put in front later.
    std::string header{type, static_cast<char>(flags), static_cast<char>(flags >> 8),
                       static_cast<char>(size), static_cast<char>(size >> 8)};
    // HEAD_SIZE counts the two CRC bytes, which are not in this string yet. A size of 13 leaves 11
    // bytes, the five fields and six zeros; 7 leaves exactly the five fields. A size below 7 would
    // cut into them.
    header.resize(size - 2);
    // Taken after the resize, because the CRC covers the zero filling as well as the fields.
    const std::uint32_t crc = Crc32(0, header.data(), header.size());
    // RAR 4 stores just the low 16 bits of the CRC-32, low byte first. The marker's length is
    // given because it ends in a zero byte, which a plain literal would drop.
    return std::string("Rar!\x1A\x07\x00", 7) + static_cast<char>(crc) +
           static_cast<char>(crc >> 8) + header;
}

// A RAR 5 head: the signature, then a header of these bytes after its size, with its CRC, and
// then more.
std::string Rar5Head(const std::string& header, const std::string& more = "") {
    // The size is written as a single byte. RAR 5 numbers carry seven bits in each byte, so this
    // holds for headers of up to 127 bytes.
    const std::string sized = static_cast<char>(header.size()) + header;
    // Unlike in RAR 4, the CRC covers the size field too, so it is taken over sized and not over
    // header.
    const std::uint32_t crc = Crc32(0, sized.data(), sized.size());
    std::string head("Rar!\x1A\x07\x01\x00", 8);
    // All 32 bits are stored, lowest byte first.
    for (int shift = 0; shift < 32; shift += 8)
        head += static_cast<char>(crc >> shift);
    // The bytes of more lie outside both the size and the CRC. They let a case place data after
    // the header's end that a reader must not take as part of it.
    return head + sized + more;
}

struct THeadCase {
    const char* What;
    std::string Head;
    // False for a volume known to be a later one and for a head without a full signature. A head
    // with a signature whose main header is cut off, encrypted or fails its CRC counts as a set,
    // since nothing shows that it is a later volume.
    bool IsSet;
};

// Being a function, it reads the fixtures when the test runs and can alter copies of them before
// the table is built.
std::vector<THeadCase> HeadCases() {
    std::string rar4Later = HeadOf("rar_multivolume_single_file.part2.rar");
    std::string rar4LaterDamaged = rar4Later;
    // Offset 15 lies past the 7 marker bytes and the header's CRC, type, flags and size, which
    // take another 7. The flags still say "later volume"; it is the CRC that no longer matches, so
    // they may not be believed.
    rar4LaterDamaged[15] ^= 1; // a reserved byte of the main header
    std::string rar5Later = HeadOf("read_format_rar5_multiarchive.part02.rar");
    std::string rar5LaterDamaged = rar5Later;
    // As above for RAR 5: the archive flags stay as they were, and the failed CRC alone turns the
    // answer from false to true.
    rar5LaterDamaged[20] ^= 1; // in the locator of the main header's extra area
    // Literals with zero bytes inside take the s suffix to keep their length. In the hand-made RAR
    // 5 heads the first byte is the header type and the second its flags, which say whether an
    // extra size or a data size comes before the archive flags. For the long number, 0x83, eight
    // bytes of 0x80 and a final zero make 10 bytes and the value 3, a later volume. One more 0x80
    // makes 11, too long to read, so the file counts as a set. The row with "\x03" after the
    // header checks that the reader stops at the header's end.
    return {
        {"RAR 4, one volume", HeadOf("read_format_rar.rar"), true},
        {"RAR 4, a first volume", HeadOf("rar_multivolume_single_file.part1.rar"), true},
        {"RAR 4, a second volume", rar4Later, false},
        {"RAR 4, a third volume", HeadOf("rar_multivolume_single_file.part3.rar"), false},
        {"RAR 4, a later volume whose header fails its CRC", rar4LaterDamaged, true},
        {"RAR 4, a later volume whose header is cut off", rar4Later.substr(0, 19), true},
        {"RAR 4, a file header with a later volume's flags where the main header should be",
         Rar4Head(0x0001, 13, '\x74'), true},
        {"RAR 5, one volume", HeadOf("read_format_rar5_compressed.rar"), true},
        {"RAR 5, a first volume", HeadOf("read_format_rar5_multiarchive.part01.rar"), true},
        {"RAR 5, a second volume", rar5Later, false},
        {"RAR 5, an eighth volume", HeadOf("read_format_rar5_multiarchive.part08.rar"), false},
        {"RAR 5 solid, a first volume", HeadOf("read_format_rar5_multiarchive_solid.part01.rar"),
         true},
        {"RAR 5 solid, a fourth volume", HeadOf("read_format_rar5_multiarchive_solid.part04.rar"),
         false},
        {"RAR 5, a later volume whose header fails its CRC", rar5LaterDamaged, true},
        {"RAR 5, a later volume whose header is cut off", rar5Later.substr(0, 24), true},
        {"RAR 5, headers encrypted", HeadOf("read_format_rar5_encrypted_filenames.rar"), true},
        {"RAR 4, a later volume's main header of the least size", Rar4Head(0x0001, 7), false},
        {"RAR 5, a later volume's main header with a data size", Rar5Head("\x01\x02\x00\x03"s),
         false},
        {"RAR 5, a main header that ends before its extra area's size", Rar5Head("\x01\x01"s),
         true},
        {"RAR 5, a main header that ends before its data size", Rar5Head("\x01\x02"s), true},
        {"RAR 5, a main header that ends before its archive flags", Rar5Head("\x01\x00"s, "\x03"),
         true},
        {"RAR 5, archive flags in the 10 bytes a number may take",
         Rar5Head("\x01\x00\x83"s + std::string(8, '\x80') + '\0'), false},
        {"RAR 5, archive flags in 11 bytes",
         Rar5Head("\x01\x00\x83"s + std::string(9, '\x80') + '\0'), true},
        {"a RAR 5 signature alone", std::string("Rar!\x1A\x07\x01\x00", 8), true},
        {"7z", SevenZipHead, true},
        {"a 7z signature alone", SevenZipHead.substr(0, 6), true},
        {"a RAR signature alone", std::string("Rar!\x1A\x07\x00", 7), true},
        {"a RAR signature cut off", "Rar!\x1A\x07", false},
        {"no signature", "PK\x03\x04 a zip's first entry", false},
        {"nothing read", "", false},
    };
}

TEST(FindArchiveSets, KnowsAFileWhoseNameSaysNothingByItsHead) {
    for (const THeadCase& c : HeadCases()) {
        // The name gives no hint, so the head alone decides, and the function returns this case's
        // bytes whatever name it is asked for.
        const std::vector<TArchiveSet> sets =
            FindArchiveSets({"a8f3e1.bin"}, [&c](const std::string&) { return c.Head; });
        if (!c.IsSet) {
            EXPECT_TRUE(sets.empty()) << c.What;
            continue;
        }
        // A failure here ends the whole test, leaving the later cases unchecked, because the next
        // line reads sets[0].
        ASSERT_EQ(sets.size(), 1u) << c.What;
        // The first byte tells the two kinds apart: heads that make a set begin with "7z" or
        // "Rar!". The set's name is the file's without .bin.
        EXPECT_EQ(Shown(sets[0]),
                  std::string(c.Head[0] == '7' ? "SevenZip" : "Rar") + " a8f3e1: a8f3e1.bin")
            << c.What;
    }
}

// With such names the later volumes cannot be tied to their first one. They are expected to vanish
// from the result, neither listed as volumes nor as missing, and each archive shows as a set of
// its first volume alone.
TEST(FindArchiveSets, FindsAnObfuscatedMultiVolumeSetByItsFirstVolume) {
    // RAR 4 and RAR 5 volumes, under names that say nothing of them.
    const std::map<std::string, std::string> fixtures = {
        {"9c1f", "rar_multivolume_single_file.part3.rar"},
        {"a8f3", "rar_multivolume_single_file.part2.rar"},
        {"b2e7", "rar_multivolume_single_file.part1.rar"},
        {"c4d0.dat", "read_format_rar5_multiarchive.part01.rar"},
        {"c4d1.dat", "read_format_rar5_multiarchive.part02.rar"},
        {"c4d2.dat", "read_format_rar5_multiarchive.part03.rar"},
        {"c4d3.dat", "read_format_rar5_multiarchive.part04.rar"},
        {"c4d4.dat", "read_format_rar5_multiarchive.part05.rar"},
        {"c4d5.dat", "read_format_rar5_multiarchive.part06.rar"},
        {"c4d6.dat", "read_format_rar5_multiarchive.part07.rar"},
        {"c4d7.dat", "read_format_rar5_multiarchive.part08.rar"},
    };
    std::vector<std::string> names;
    for (const auto& [name, fixture] : fixtures)
        names.push_back(name);
    // Has no entry in fixtures, so the function below answers with text that carries no signature.
    names.push_back("readme.txt");
    EXPECT_THAT(Found(names,
                      [&fixtures](const std::string& name) {
                          const auto found = fixtures.find(name);
                          // The part2 and part3 heads do carry a RAR signature. It is their main
                          // header that keeps them from becoming sets of their own.
                          return found == fixtures.end() ? "not an archive" : HeadOf(found->second);
                      }),
                ElementsAre("Rar b2e7: b2e7", "Rar c4d0: c4d0.dat"));
}

TEST(FindArchiveSets, NamesASetKnownByItsHeadAfterItsNameWithoutItsExtension) {
    // Just the last extension goes, so x.tar.bin becomes x.tar and "x." becomes x. Where nothing
    // or only dots would remain, as with .rar, .hidden or ..bin, the full name is kept. The name
    // .rar forms no set in the listing cases, yet does here through its head.
    const struct {
        const char* File;
        const char* Name;
    } cases[] = {
        {"a8f3.bin", "a8f3"},   {"a8f3", "a8f3"},   {"x.tar.bin", "x.tar"}, {".rar", ".rar"},
        {".hidden", ".hidden"}, {"..bin", "..bin"}, {"...bin", "...bin"},   {"x.", "x"},
    };
    for (const auto& c : cases) {
        const std::vector<TArchiveSet> sets =
            FindArchiveSets({c.File}, [](const std::string&) { return SevenZipHead; });
        ASSERT_EQ(sets.size(), 1u) << c.File;
        EXPECT_EQ(sets[0].Name, c.Name) << c.File;
    }
}

// Both ways of finding a set feed one order. Here k0 and z1 are known by their heads and the
// others by name, and they come out interleaved as b, k0, m, z1 rather than in two groups.
TEST(FindArchiveSets, OrdersSetsFoundByNameAndByHeadByTheirFirstVolume) {
    EXPECT_THAT(
        Found({"m.zip", "b.part1.rar", "k0", "z1"},
              [](const std::string&) { return SevenZipHead; }),
        ElementsAre("Rar b: b.part1.rar", "SevenZip k0: k0", "Zip m: m.zip", "SevenZip z1: z1"));
}

} // namespace
