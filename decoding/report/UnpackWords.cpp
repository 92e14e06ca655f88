/*
 * Words the findings of unpacking archive sets, and gathers them into lines for one set or a whole
 * report. A finding is first looked up in a table of texts that need nothing but names; if its
 * kind is not there, a switch fills in counts, error texts or other names. A kind that neither
 * knows gives an empty string. The line functions go through the general Words, which passes a
 * finding on to UnpackWords when no wording before it fits.
 */
#include "decoding/report/Wording.h"

#include "decoding/fields/Names.h"

#include <system_error>

namespace {

// The finding carries the error as a 64-bit number while message() takes an int, hence the cast.
// The generic category reads it as an errno value.
std::string ErrorText(std::int64_t error) {
    return std::generic_category().message(static_cast<int>(error));
}

// The texts of the findings said with no more than the name of the volume or set (%1), and the
// entry's path (%2) and the other path (%3), quoted as input is.
const struct {
    // A kind should stand here or in the switch of UnpackWords, not both: the table is searched
    // first and would hide the case.
    TFact Kind;
    // The untranslated text, since the macro leaves the literal as it is. It must go through the
    // face's words when used, as the table is built before any face is known.
    const char* Text;
} NamedTexts[] = {
    {TFact::EntryLeavesFolder,
     QT_TRANSLATE_NOOP("Report", "%1: %2 leaves the folder; not extracted")},
    {TFact::EntryAbsolute,
     QT_TRANSLATE_NOOP("Report", "%1: %2 is an absolute path; not extracted")},
    {TFact::EntryNoName, QT_TRANSLATE_NOOP("Report", "%1: %2 has no name; not extracted")},
    {TFact::EntryDevice, QT_TRANSLATE_NOOP("Report", "%1: %2 is a device; not extracted")},
    {TFact::EntryFifo, QT_TRANSLATE_NOOP("Report", "%1: %2 is a FIFO; not extracted")},
    {TFact::EntrySocket, QT_TRANSLATE_NOOP("Report", "%1: %2 is a socket; not extracted")},
    {TFact::EntryUnknownType,
     QT_TRANSLATE_NOOP("Report", "%1: %2 is of a type Quarlin does not know; not extracted")},
    {TFact::EntryLinkLeadsOut,
     QT_TRANSLATE_NOOP("Report", "%1: %2 is a symbolic link to %3, which may lead out of the "
                                 "folder; not extracted")},
    {TFact::EntryHardLinkMissing,
     QT_TRANSLATE_NOOP("Report",
                       "%1: %2 is a hard link to %3, which was not extracted; not extracted")},
    {TFact::EntryThroughLink,
     QT_TRANSLATE_NOOP("Report", "%1: %2 goes through %3, a symbolic link; not extracted")},
    {TFact::EntryThroughFile,
     QT_TRANSLATE_NOOP("Report", "%1: %2 goes through %3, which is not a folder; not extracted")},
    {TFact::EntryOverFolder,
     QT_TRANSLATE_NOOP("Report", "%1: %2 is already extracted as a folder; not extracted")},
    {TFact::EntryOverFile,
     QT_TRANSLATE_NOOP("Report", "%1: %2 is already extracted, not as a folder; not extracted")},
    {TFact::EntryNameUnreadable,
     QT_TRANSLATE_NOOP("Report", "%1: an entry's name cannot be read; not extracted")},
    {TFact::EntrySetuid, QT_TRANSLATE_NOOP("Report", "%1: %2 was setuid; extracted without it")},
    {TFact::EntrySetgid, QT_TRANSLATE_NOOP("Report", "%1: %2 was setgid; extracted without it")},
    {TFact::EntrySetuidSetgid,
     QT_TRANSLATE_NOOP("Report", "%1: %2 was setuid and setgid; extracted without them")},
    {TFact::NoVolume, QT_TRANSLATE_NOOP("Report", "%1: no volume to extract")},
    {TFact::EncryptedUnsupported,
     QT_TRANSLATE_NOOP("Report", "%1: encrypted; Quarlin cannot unpack it")},
    {TFact::NoPasswordOpens,
     QT_TRANSLATE_NOOP("Report", "%1: encrypted, and no password given opens it")},
    {TFact::VolumeDamaged, QT_TRANSLATE_NOOP("Report", "%1 is damaged: repair first")},
    {TFact::VolumeMissing, QT_TRANSLATE_NOOP("Report", "%1 is missing: repair first")},
    {TFact::SetNotBegun, QT_TRANSLATE_NOOP("Report", "%1: not extracted: stopped at your request")},
    {TFact::ArchivesKept,
     QT_TRANSLATE_NOOP("Report", "%1: the archives were kept, as not every entry was extracted")},
    {TFact::ArchivesRemoved,
     QT_TRANSLATE_NOOP("Report", "%1: the archives and their recovery files were removed")},
};

} // namespace

// The table is tried before the switch. Words calls this after its own cases and Par2Words, so the
// empty result at the end is also what Words returns for a kind nobody knows.
std::string UnpackWords(const TFinding& f, const TWords& words) {
    const std::string name = DesktopName(f.Name);
    const std::string entry = QuoteInput(f.Text);
    // All three arguments are handed over whatever the text uses, because Fill ignores those
    // without a marker: "%1 is missing: repair first" takes the name and drops the other two.
    for (const auto& [kind, text] : NamedTexts)
        if (kind == f.Kind)
            return Fill(words(text), {name, entry, QuoteInput(f.Other)});
    switch (f.Kind) {
    // Other is the name the entry was given instead. It is shown as a name on disk, while the
    // entry's own name, which came from the archive, is quoted as input.
    case TFact::EntryNameCannotBeFile:
        return Fill(words(QT_TRANSLATE_NOOP("Report",
                                            "%1: the name %2 cannot be a file's; extracted as %3")),
                    {name, entry, DesktopName(f.Other)});
    case TFact::EntryNameTooLong:
        return Fill(words(QT_TRANSLATE_NOOP(
                        "Report", "%1: the name %2 is too long for a file; extracted as %3")),
                    {name, entry, DesktopName(f.Other)});
    // Found is the size in bytes and Expected the multiple of the archive's size. With 5000 and
    // 100 the line says "would take 5000 bytes, more than 100 times the archive's size", the byte
    // count in the face's number format and the multiple in plain digits.
    case TFact::BombDeclared:
        return Fill(words(QT_TRANSLATE_NOOP("Report", "%1: %2 would take %3 bytes, more than %4 "
                                                      "times the archive's size; stopped")),
                    {name, entry, words.Number(f.Found), std::to_string(f.Expected)});
    // The same two fields, but Found is here the limit that was passed, not the entry's full size,
    // so the text says "more than" before the bytes.
    case TFact::BombData:
        return Fill(words(QT_TRANSLATE_NOOP("Report", "%1: %2 would take more than %3 bytes, %4 "
                                                      "times the archive's size; stopped")),
                    {name, entry, words.Number(f.Found), std::to_string(f.Expected)});
    // Expected holds the free space here, and Found what the entry needs; both are byte counts and
    // take the face's format.
    case TFact::DiskTooSmall:
        return Fill(words(QT_TRANSLATE_NOOP(
                        "Report", "%1: %2 needs %3 bytes, and the disk has %4 free; stopped")),
                    {name, entry, words.Number(f.Found), words.Number(f.Expected)});
    case TFact::FileTooLarge:
        return Fill(words(QT_TRANSLATE_NOOP("Report", "%1: %2 needs %3 bytes, more than a file can "
                                                      "hold on this disk; stopped")),
                    {name, entry, words.Number(f.Found)});
    // Found is an error number in this kind, not a count, and so goes through ErrorText. The cases
    // below that speak of a failed read, folder or removal do the same.
    case TFact::CannotWriteEntry:
        return Fill(
            words(QT_TRANSLATE_NOOP("Report", "%1: cannot write %2: %3; nothing extracted")),
            {name, entry, ErrorText(f.Found)});
    // Text is the reason here, not an entry's path. Without one, a general sentence stands in, so
    // that the line never shows an empty reason.
    case TFact::ArchiveUnreadable:
        if (f.Text.empty())
            return Fill(words(QT_TRANSLATE_NOOP(
                            "Report", "%1: the archive cannot be read; nothing extracted")),
                        {name});
        // The reason goes through DesktopName and not the quoted entry made above, as it is a
        // phrase in the sentence rather than a name from the input.
        return Fill(words(QT_TRANSLATE_NOOP("Report", "%1: %2; nothing extracted")),
                    {name, DesktopName(f.Text)});
    case TFact::VolumesUnreadable:
        return Fill(words(QT_TRANSLATE_NOOP("Report",
                                            "%1: a volume cannot be read: %2; nothing extracted")),
                    {name, ErrorText(f.Found)});
    case TFact::VolumeReadFailed:
        return Fill(
            words(QT_TRANSLATE_NOOP("Report", "%1: cannot read a volume: %2; nothing extracted")),
            {name, ErrorText(f.Found)});
    // The volume concerned is in Other, while Name still leads the line as in the other kinds.
    case TFact::VolumeUnreadable:
        return Fill(
            words(QT_TRANSLATE_NOOP("Report", "%1: %2 cannot be read: %3; nothing extracted")),
            {name, DesktopName(f.Other), ErrorText(f.Found)});
    case TFact::VolumeNotRegular:
        return Fill(words(QT_TRANSLATE_NOOP("Report", "%1: %2 cannot be read: it is not a regular "
                                                      "file; nothing extracted")),
                    {name, DesktopName(f.Other)});
    case TFact::CannotMakeFolder:
        return Fill(words(QT_TRANSLATE_NOOP("Report", "%1: cannot make a folder in %2: %3")),
                    {name, DesktopName(f.Other), ErrorText(f.Found)});
    case TFact::MoreVolumesMissing:
        return Fill(words(QT_TRANSLATE_NOOP("Report", "%1: %2 more volumes are missing")),
                    {name, std::to_string(f.Found)});
    // Found counts the files and picks the singular or plural text; Other is the folder. A count
    // of 1 reads "%1: 1 file extracted in %3", and 0 takes the plural.
    case TFact::SetExtracted:
        return Fill(f.Found == 1
                        ? words(QT_TRANSLATE_NOOP("Report", "%1: %2 file extracted in %3"))
                        : words(QT_TRANSLATE_NOOP("Report", "%1: %2 files extracted in %3")),
                    {name, words.Number(f.Found), DesktopName(f.Other)});
    case TFact::CannotRemove:
        return Fill(words(QT_TRANSLATE_NOOP("Report", "%1: could not remove %2: %3")),
                    {name, DesktopName(f.Other), ErrorText(f.Found)});
    default:
        break;
    }
    return {};
}

// Gives one line per finding, in the findings' order. It calls Words rather than UnpackWords, so a
// finding of a more general kind in the set is worded too.
std::vector<std::string> UnpackSetLines(const TUnpackSetReport& set, const TFace& face) {
    std::vector<std::string> lines;
    for (const TFinding& finding : set.Findings)
        lines.push_back(Words(finding, face));
    return lines;
}

// The sets' lines follow one another in the report's order, with nothing between them; a set
// without findings adds no line.
std::vector<std::string> UnpackLines(const TUnpackReport& report, const TFace& face) {
    std::vector<std::string> lines;
    for (const TUnpackSetReport& set : report.Sets) {
        // Kept in a variable because insert needs begin() and end() of the same vector; two calls
        // would give iterators into two different ones.
        const std::vector<std::string> said = UnpackSetLines(set, face);
        lines.insert(lines.end(), said.begin(), said.end());
    }
    return lines;
}
