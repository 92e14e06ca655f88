// The words for what extracting an archive set found: English for the terminal, and through a
// face's own words and numbers for the window.
#include "decoding/RunUnpack.h"
#include "decoding/report/Words.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

// A face that marks each text it is asked for, and each number it writes.
const TFace Marking{[](std::int64_t n) { return "<" + std::to_string(n) + ">"; },
                    [](const char* text) { return "«" + std::string(text) + "»"; }};

// Turns a row's line into what the terminal shows by dropping the marks around numbers, so each
// row needs to be written only once. It removes every < and >, so a row whose names hold such a
// character could not be tested this way. The line is taken by value, and the row itself stays as
// it is.
std::string Unmarked(std::string line) {
    std::erase(line, '<');
    std::erase(line, '>');
    return line;
}

// Each line as the marking face gives it: the counts it writes in <>, the rest as the terminal
// has it. The whole line is one text to translate, so the face's marks stand around all of it.
const struct {
    // Name is the archive, volume or set the line is about, Text mostly the entry, Other a second
    // name such as a link's target or the name used instead. Found depends on the kind: a number
    // of bytes for BombDeclared, a count of files for SetExtracted, an errno value for
    // CannotRemove. For those errno values the rows expect the system's own messages, such as
    // "Permission denied" for EACCES, so they hold only where the C library words them this way.
    TFinding Finding;
    // A number without <> must not go through the face: the 1000 times of an archive's size, or
    // the 4 more volumes missing. Names appear as UTF-8, so the byte E9 in a finding is é here. An
    // overlong name is cut: of 300 letters the first 64 are shown and then an ellipsis, while the
    // 70-letter name it was extracted under is given in full. The guillemets are left out, as the
    // test adds them around the whole line.
    std::string Line;
} Rows[] = {
    {{.Kind = TFact::EntryLeavesFolder, .Name = "movie.rar", .Text = "../x"},
     "movie.rar: '../x' leaves the folder; not extracted"},
    {{.Kind = TFact::EntryAbsolute, .Name = "movie.rar", .Text = "/etc/x"},
     "movie.rar: '/etc/x' is an absolute path; not extracted"},
    {{.Kind = TFact::EntryNoName, .Name = "movie.rar", .Text = "."},
     "movie.rar: '.' has no name; not extracted"},
    {{.Kind = TFact::EntryDevice, .Name = "movie.rar", .Text = "dev/null"},
     "movie.rar: 'dev/null' is a device; not extracted"},
    {{.Kind = TFact::EntryFifo, .Name = "movie.rar", .Text = "p"},
     "movie.rar: 'p' is a FIFO; not extracted"},
    {{.Kind = TFact::EntrySocket, .Name = "movie.rar", .Text = "s"},
     "movie.rar: 's' is a socket; not extracted"},
    {{.Kind = TFact::EntryUnknownType, .Name = "movie.rar", .Text = "u"},
     "movie.rar: 'u' is of a type Quarlin does not know; not extracted"},
    {{.Kind = TFact::EntryLinkLeadsOut, .Name = "movie.rar", .Other = "/", .Text = "l"},
     "movie.rar: 'l' is a symbolic link to '/', which may lead out of the folder; not extracted"},
    {{.Kind = TFact::EntryHardLinkMissing,
      .Name = "movie.rar",
      .Other = "/etc/passwd",
      .Text = "h"},
     "movie.rar: 'h' is a hard link to '/etc/passwd', which was not extracted; not extracted"},
    {{.Kind = TFact::EntryThroughLink, .Name = "movie.rar", .Other = "l", .Text = "l/x"},
     "movie.rar: 'l/x' goes through 'l', a symbolic link; not extracted"},
    {{.Kind = TFact::EntryThroughFile, .Name = "movie.rar", .Other = "ok.txt", .Text = "ok.txt/x"},
     "movie.rar: 'ok.txt/x' goes through 'ok.txt', which is not a folder; not extracted"},
    {{.Kind = TFact::EntryOverFolder, .Name = "movie.rar", .Text = "d"},
     "movie.rar: 'd' is already extracted as a folder; not extracted"},
    {{.Kind = TFact::EntryOverFile, .Name = "movie.rar", .Text = "ok.txt/"},
     "movie.rar: 'ok.txt/' is already extracted, not as a folder; not extracted"},
    {{.Kind = TFact::EntryNameUnreadable, .Name = "movie.rar"},
     "movie.rar: an entry's name cannot be read; not extracted"},
    {{.Kind = TFact::EntrySetuid, .Name = "movie.rar", .Text = "s"},
     "movie.rar: 's' was setuid; extracted without it"},
    {{.Kind = TFact::EntrySetgid, .Name = "movie.rar", .Text = "g"},
     "movie.rar: 'g' was setgid; extracted without it"},
    // Names and entries that are not UTF-8 are shown as Windows-1252.
    {{.Kind = TFact::EntrySetuidSetgid, .Name = "caf\xE9.rar", .Text = "caf\xE9"},
     "café.rar: 'café' was setuid and setgid; extracted without them"},
    {{.Kind = TFact::EntryNameCannotBeFile,
      .Name = "movie.rar",
      .Other = "caf\xE9",
      .Text = "caf\xE9 "},
     "movie.rar: the name 'café ' cannot be a file's; extracted as café"},
    {{.Kind = TFact::EntryNameTooLong,
      .Name = "movie.rar",
      .Other = std::string(70, 'n'),
      .Text = std::string(300, 'n')},
     "movie.rar: the name '" + std::string(64, 'n') + "…' is too long for a file; extracted as " +
         std::string(70, 'n')},
    {{.Kind = TFact::BombDeclared,
      .Name = "movie.rar",
      .Text = "big.iso",
      .Found = 10000000000,
      .Expected = 1000},
     "movie.rar: 'big.iso' would take <10000000000> bytes, more than 1000 times the archive's "
     "size; stopped"},
    {{.Kind = TFact::BombData,
      .Name = "movie.rar",
      .Text = "big.iso",
      .Found = 5000000,
      .Expected = 1000},
     "movie.rar: 'big.iso' would take more than <5000000> bytes, 1000 times the archive's size; "
     "stopped"},
    {{.Kind = TFact::DiskTooSmall,
      .Name = "movie.rar",
      .Text = "x",
      .Found = 1000000,
      .Expected = 4096},
     "movie.rar: 'x' needs <1000000> bytes, and the disk has <4096> free; stopped"},
    {{.Kind = TFact::FileTooLarge, .Name = "movie.rar", .Text = "x", .Found = 1000000},
     "movie.rar: 'x' needs <1000000> bytes, more than a file can hold on this disk; stopped"},
    {{.Kind = TFact::CannotWriteEntry, .Name = "movie.rar", .Text = "x", .Found = ENOSPC},
     "movie.rar: cannot write 'x': No space left on device; nothing extracted"},
    {{.Kind = TFact::ArchiveUnreadable, .Name = "movie.rar", .Text = "Truncated RAR file data"},
     "movie.rar: Truncated RAR file data; nothing extracted"},
    {{.Kind = TFact::ArchiveUnreadable, .Name = "movie.rar"},
     "movie.rar: the archive cannot be read; nothing extracted"},
    {{.Kind = TFact::VolumesUnreadable, .Name = "movie.7z.001", .Found = EACCES},
     "movie.7z.001: a volume cannot be read: Permission denied; nothing extracted"},
    {{.Kind = TFact::VolumeReadFailed, .Name = "movie.7z.001", .Found = EIO},
     "movie.7z.001: cannot read a volume: Input/output error; nothing extracted"},
    {{.Kind = TFact::VolumeUnreadable,
      .Name = "movie.part1.rar",
      .Other = "caf\xE9.part2.rar",
      .Found = ENOENT},
     "movie.part1.rar: café.part2.rar cannot be read: No such file or directory; nothing "
     "extracted"},
    {{.Kind = TFact::VolumeNotRegular, .Name = "movie.part1.rar", .Other = "fifo.rar"},
     "movie.part1.rar: fifo.rar cannot be read: it is not a regular file; nothing extracted"},
    {{.Kind = TFact::NoVolume, .Name = "movie"}, "movie: no volume to extract"},
    {{.Kind = TFact::EncryptedUnsupported, .Name = "movie.rar"},
     "movie.rar: encrypted; Quarlin cannot unpack it"},
    {{.Kind = TFact::NoPasswordOpens, .Name = "movie.zip"},
     "movie.zip: encrypted, and no password given opens it"},
    {{.Kind = TFact::CannotMakeFolder, .Name = "movie", .Other = "caf\xE9", .Found = EACCES},
     "movie: cannot make a folder in café: Permission denied"},
    {{.Kind = TFact::VolumeDamaged, .Name = "movie.part07.rar"},
     "movie.part07.rar is damaged: repair first"},
    {{.Kind = TFact::VolumeMissing, .Name = "caf\xE9.part2.rar"},
     "café.part2.rar is missing: repair first"},
    {{.Kind = TFact::MoreVolumesMissing, .Name = "x", .Found = 4}, "x: 4 more volumes are missing"},
    {{.Kind = TFact::SetNotBegun, .Name = "second"},
     "second: not extracted: stopped at your request"},
    {{.Kind = TFact::SetExtracted, .Name = "movie", .Other = "dir/movie", .Found = 1},
     "movie: <1> file extracted in dir/movie"},
    {{.Kind = TFact::SetExtracted, .Name = "caf\xE9", .Other = "out/caf\xE9", .Found = 12000},
     "café: <12000> files extracted in out/café"},
    {{.Kind = TFact::ArchivesKept, .Name = "movie"},
     "movie: the archives were kept, as not every entry was extracted"},
    {{.Kind = TFact::CannotRemove, .Name = "movie", .Other = "movie.par2", .Found = EACCES},
     "movie: could not remove movie.par2: Permission denied"},
    {{.Kind = TFact::ArchivesRemoved, .Name = "movie"},
     "movie: the archives and their recovery files were removed"},
};

TEST(UnpackWords, WordsEachFindingAsOneLineInEnglishOrThroughItsFace) {
    for (const auto& row : Rows) {
        // The rows have no titles, so the expected line itself tells which one failed.
        SCOPED_TRACE(row.Line);
        EXPECT_EQ(Words(row.Finding), Unmarked(row.Line));
        // One pair of guillemets around the whole line proves that it was asked for as a single
        // text. If a line were put together from several translated pieces, further marks would
        // stand inside it and the comparison would fail.
        EXPECT_EQ(Words(row.Finding, Marking), "«" + row.Line + "»");
    }
}

TEST(UnpackWords, HasWordsForEveryKindOfAnExtraction) {
    // Walks the enum by number, so it relies on the kinds of an extraction standing together, from
    // EntryLeavesFolder to ArchivesRemoved. A kind added between these two fails until it has a
    // row above. One added after ArchivesRemoved is not seen unless this upper bound moves with
    // it.
    for (auto kind = static_cast<int>(TFact::EntryLeavesFolder);
         kind <= static_cast<int>(TFact::ArchivesRemoved); ++kind) {
        bool found = false;
        for (const auto& row : Rows)
            found = found || static_cast<int>(row.Finding.Kind) == kind;
        // The test goes on after a failure, so one run names each kind that lacks a row. It prints
        // the kind's number, as the loop has no name for it.
        EXPECT_TRUE(found) << "no row for kind " << kind;
    }
}

TEST(UnpackWords, GivesTheLinesOfEverySetInOrder) {
    TUnpackReport report;
    report.Sets.resize(2);
    // Two findings in each set, so that the test can tell the order within a set from the order of
    // the sets.
    report.Sets[0].Findings = {{.Kind = TFact::VolumeDamaged, .Name = "a.part2.rar"},
                               {.Kind = TFact::VolumeMissing, .Name = "a.part3.rar"}};
    report.Sets[1].Findings = {{.Kind = TFact::SetExtracted, .Name = "b", .Other = "b", .Found = 2},
                               {.Kind = TFact::ArchivesRemoved, .Name = "b"}};
    // The lines of one set alone. Without a face they are plain English, so the count of 2 stands
    // without marks.
    EXPECT_EQ(UnpackSetLines(report.Sets[1]),
              (std::vector<std::string>{"b: 2 files extracted in b",
                                        "b: the archives and their recovery files were removed"}));
    // The lines of both sets in one flat list, the first set's before the second's, with nothing
    // between them to show where a set begins. The face is passed on to each line, so each has its
    // own guillemets and the count is marked.
    EXPECT_EQ(UnpackLines(report, Marking),
              (std::vector<std::string>{
                  "«a.part2.rar is damaged: repair first»",
                  "«a.part3.rar is missing: repair first»", "«b: <2> files extracted in b»",
                  "«b: the archives and their recovery files were removed»"}));
    // A report without sets gives an empty list, not a line that says nothing was extracted.
    EXPECT_EQ(UnpackLines(TUnpackReport()), std::vector<std::string>{});
}

} // namespace
