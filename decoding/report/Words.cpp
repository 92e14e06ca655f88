/*
 * Turns findings and checks into sentences, through the face's translation and number format where
 * it has them. Words picks a pattern by the finding's kind and fills it, leaving the longer
 * wordings to helpers; kinds it has no case for go to Par2Words and then to UnpackWords.
 * DescribeCheck builds a check's whole line from a subject and the words of its findings. Fill,
 * ListText and TWords are the shared base: a pattern is translated first and filled afterwards, so
 * that a translator sees the markers and not the values.
 */
#include "decoding/report/Words.h"
#include "decoding/report/Wording.h"

#include "decoding/fields/Names.h"

#include <cstdio>
#include <system_error>

namespace {

// "more than 5 parts of at most 640 bytes hold".
std::string HoldText(const TWords& words, const TFinding& f) {
    // Total is the number of parts and picks singular or plural; Largest is the size in bytes that
    // no part exceeds. The result is a fragment, put after a size by HeaderSizeMismatch and
    // PartsCannotHold.
    return Fill(f.Total == 1 ? words(QT_TRANSLATE_NOOP("Report", "more than %1 part of at most %2 "
                                                                 "bytes hold"))
                             : words(QT_TRANSLATE_NOOP("Report", "more than %1 parts of at most %2 "
                                                                 "bytes hold")),
                {std::to_string(f.Total), words.Number(f.Largest)});
}

// "bytes 641–1280 of 3200 are missing (part 2 of 5)".
std::string MissingText(const TWords& words, const TFinding& f) {
    // Gaps are half-open and count from 0, while the text counts from 1 and names both ends: [640,
    // 1280) is shown as 641–1280. At most ListedItems of them are written out.
    std::vector<std::string> ranges;
    for (std::size_t i = 0; i < f.Gaps.size() && i < ListedItems; ++i) {
        const auto [start, end] = f.Gaps[i];
        // A gap of a single byte is shown as one number. Its end is already that byte counted from
        // 1: [640, 641) gives 641.
        ranges.push_back(end - start == 1 ? words.Number(end)
                                          : Fill(words(QT_TRANSLATE_NOOP("Report", "%1–%2")),
                                                 {words.Number(start + 1), words.Number(end)}));
    }
    // The singular needs one gap of one byte. Two such gaps, [0, 1) and [2, 3), read "bytes 1 and
    // 3 of ... are missing".
    const bool oneByte = f.Gaps.size() == 1 && f.Gaps[0].second - f.Gaps[0].first == 1;
    // The count passed is that of all gaps, not of those written out: with 14 gaps, ListText names
    // 10 and ends in "and 4 more".
    std::string text = Fill(
        oneByte ? words(QT_TRANSLATE_NOOP("Report", "byte %1 of %2 is missing"))
                : words(QT_TRANSLATE_NOOP("Report", "bytes %1 of %2 are missing")),
        {ListText(words, ranges, static_cast<std::int64_t>(f.Gaps.size())), words.Number(f.Size)});
    // Without a count of missing parts there is nothing to put in brackets, and the byte ranges
    // stand alone.
    if (f.PartCount == 0)
        return text;
    std::vector<std::string> parts;
    // Parts may hold fewer numbers than PartCount says; ListText then counts the rest. Part
    // numbers are written in plain digits, not in the face's number format.
    for (const std::int64_t part : f.Parts)
        parts.push_back(std::to_string(part));
    const std::string partsText =
        Fill(f.PartCount == 1 ? words(QT_TRANSLATE_NOOP("Report", "part %1 of %2"))
                              : words(QT_TRANSLATE_NOOP("Report", "parts %1 of %2")),
             {ListText(words, parts, f.PartCount), std::to_string(f.Total)});
    return Fill(words(QT_TRANSLATE_NOOP("Report", "%1 (%2)")), {text, partsText});
}

// "it is a directory", or the system's words for an errno value.
std::string WhyText(const TWords& words, const TFinding& f) {
    // Error has a meaning only for System, where it is an errno value; the other reasons have
    // fixed texts. A value without a case reaches the empty string below.
    switch (f.Why) {
    case TWhy::System:
        return std::generic_category().message(f.Error);
    case TWhy::Directory:
        return words(QT_TRANSLATE_NOOP("Report", "it is a directory"));
    case TWhy::NotRegular:
        return words(QT_TRANSLATE_NOOP("Report", "it is not a regular file"));
    case TWhy::InUse:
        return words(QT_TRANSLATE_NOOP("Report", "it is in use by another program"));
    case TWhy::SymbolicLink:
        return words(QT_TRANSLATE_NOOP("Report", "it is a symbolic link"));
    case TWhy::EmptyName:
        return words(QT_TRANSLATE_NOOP("Report", "the name is empty"));
    case TWhy::InputFile:
        return words(QT_TRANSLATE_NOOP("Report", "it is the input file"));
    case TWhy::PlaceTaken:
        return words(QT_TRANSLATE_NOOP("Report", "another file has taken its place"));
    case TWhy::NamesTaken:
        return words(QT_TRANSLATE_NOOP("Report", "every name like it is taken"));
    case TWhy::Changed:
        return words(QT_TRANSLATE_NOOP("Report", "it changed while it was read"));
    }
    return {};
}

} // namespace

// A face without a Translate function gets the text as it stands in the source, so a default TFace
// works. The face is held by reference and has to outlive the TWords made from it.
std::string TWords::operator()(const char* text) const {
    return FFace.Translate ? FFace.Translate(text) : std::string(text);
}

// Without a Number function the count is plain digits, with no grouping.
std::string TWords::Number(std::int64_t count) const {
    return FFace.Number ? FFace.Number(count) : std::to_string(count);
}

std::string Hex(std::int64_t value) {
    // Eight digits and the closing zero that snprintf writes.
    char text[9];
    // The cast keeps the low 32 bits, so that a value never needs more than eight digits; shorter
    // ones are padded, 0x1a2b giving 00001a2b.
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(value));
    return text;
}

// items are those to be named and count is how many there are in all. The text is built from the
// left, each step filling a pattern with what stands so far, so a translation can change the
// separators.
std::string ListText(const TWords& words, const std::vector<std::string>& items,
                     std::int64_t count) {
    const auto listed = static_cast<std::int64_t>(items.size());
    std::string text = items.empty() ? std::string() : items.front();
    // "and" goes before the last item only if nothing is left over. Three items of 3 give "a, b
    // and c"; three of 5 give "a, b, c" here and "a, b, c and 2 more" after the next step.
    for (std::size_t i = 1; i < items.size(); ++i)
        text = Fill(i + 1 == items.size() && listed == count
                        ? words(QT_TRANSLATE_NOOP("Report", "%1 and %2"))
                        : words(QT_TRANSLATE_NOOP("Report", "%1, %2")),
                    {text, items[i]});
    if (count > listed)
        text = Fill(words(QT_TRANSLATE_NOOP("Report", "%1 and %2 more")),
                    {text, std::to_string(count - listed)});
    return text;
}

// Goes through the pattern once and never reads inserted text again, so a file name that contains
// "%2" comes out unchanged. Markers are a single digit, %1 to %9: "%10" is the first argument
// followed by a 0. A marker with no argument to match stays as written. The arguments are views
// and need to live only until the call returns, as the result is a string of its own.
std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string text;
    text.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // A '%' at the very end has no next character; the zero fails the digit test, so it is
        // copied like any other.
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        // Worked out before next is known to be a digit. For a character below '1' it wraps to a
        // huge value, which does no harm, since it indexes args only after the tests below.
        const auto n = static_cast<std::size_t>(next - '1');
        if (pattern[i] == '%' && next >= '1' && next <= '9' && n < args.size()) {
            text += args.begin()[n];
            // Steps over the digit; the loop's own step goes past the '%'.
            ++i;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

// Each case knows which fields its kind uses, and the same field can mean different things: Found
// is a size, a checksum, a line number or an index by turns. A new kind therefore needs its fields
// agreed with whoever fills in the finding.
std::string Words(const TFinding& f, const TFace& face) {
    const TWords words(face);
    switch (f.Kind) {
    case TFact::TrailerMissing:
        return words(QT_TRANSLATE_NOOP("Report", "the trailer is missing: the article is cut off"));
    case TFact::SizeUnreadable:
        return Fill(words(QT_TRANSLATE_NOOP("Report", "the trailer's size %1 is unreadable")),
                    {QuoteInput(f.Text)});
    case TFact::SizeMismatch:
        return Fill(words(QT_TRANSLATE_NOOP("Report", "size is %1 bytes, the trailer says %2")),
                    {words.Number(f.Found), words.Number(f.Expected)});
    case TFact::CrcUnreadable:
        return Fill(words(QT_TRANSLATE_NOOP("Report", "the trailer's CRC-32 %1 is unreadable")),
                    {QuoteInput(f.Text)});
    // Checksums go through Hex, not Number: the face's digit grouping would make them impossible
    // to compare with the trailer's text.
    case TFact::CrcMismatch:
        return Fill(words(QT_TRANSLATE_NOOP("Report", "CRC-32 is %1, the trailer says %2")),
                    {Hex(f.Found), Hex(f.Expected)});
    case TFact::FileCrcUnreadable:
        return Fill(words(QT_TRANSLATE_NOOP(
                        "Report", "the trailer's CRC-32 of the whole file %1 is unreadable")),
                    {QuoteInput(f.Text)});
    case TFact::EndUnreadable:
        return Fill(words(QT_TRANSLATE_NOOP("Report", "the part line's end %1 is unreadable")),
                    {QuoteInput(f.Text)});
    case TFact::EndMismatch:
        return Fill(words(QT_TRANSLATE_NOOP("Report", "it ends at byte %1, the part line says %2")),
                    {words.Number(f.Found), words.Number(f.Expected)});
    // A Total other than 0 adds why the header's size cannot be right. With 3500 found, 3200 in
    // the header and 5 parts of at most 640 bytes: "size is 3500 bytes, the header says 3200, more
    // than 5 parts of at most 640 bytes hold".
    case TFact::HeaderSizeMismatch: {
        std::string text =
            Fill(words(QT_TRANSLATE_NOOP("Report", "size is %1 bytes, the header says %2")),
                 {words.Number(f.Found), words.Number(f.Expected)});
        if (f.Total != 0)
            text = Fill(words(QT_TRANSLATE_NOOP("Report", "%1, %2")), {text, HoldText(words, f)});
        return text;
    }
    case TFact::PartsCannotHold:
        return Fill(words(QT_TRANSLATE_NOOP("Report", "size is %1 bytes, %2")),
                    {words.Number(f.Found), HoldText(words, f)});
    case TFact::BytesMissing:
        return MissingText(words, f);
    case TFact::FileCrcMismatch:
        return Fill(words(QT_TRANSLATE_NOOP("Report",
                                            "CRC-32 of the whole file is %1, the trailer says %2")),
                    {Hex(f.Found), Hex(f.Expected)});
    // Expected comes first here, the other way round from the mismatch texts above, and the
    // singular depends on Found, the bytes written.
    case TFact::SizeNotReserved:
        return Fill(f.Found == 1
                        ? words(QT_TRANSLATE_NOOP(
                              "Report", "the declared size of %1 bytes could not be "
                                        "reserved on the disk; the file holds the %2 byte "
                                        "written"))
                        : words(QT_TRANSLATE_NOOP(
                              "Report", "the declared size of %1 bytes could not be "
                                        "reserved on the disk; the file holds the %2 bytes "
                                        "written")),
                    {words.Number(f.Expected), words.Number(f.Found)});
    case TFact::NameCannotBeFile:
        return Fill(
            words(QT_TRANSLATE_NOOP("Report", "the name %1 cannot be a file's; written as %2")),
            {QuoteInput(f.Text), DesktopName(f.Name)});
    case TFact::NameTooLong:
        return Fill(
            words(QT_TRANSLATE_NOOP("Report", "the name %1 is too long for a file; written as %2")),
            {QuoteInput(f.Text), DesktopName(f.Name)});
    // Other is the name that was already there, and Name the one the file was written under.
    case TFact::NameTaken:
        return Fill(words(QT_TRANSLATE_NOOP("Report", "%1 already exists; written as %2")),
                    {DesktopName(f.Other), DesktopName(f.Name)});
    case TFact::ReplacesCopy:
        return words(QT_TRANSLATE_NOOP("Report", "it replaces another copy the file held"));
    case TFact::ReplacesDamaged:
        return Fill(words(QT_TRANSLATE_NOOP("Report", "it replaces the damaged copy from %1")),
                    {ShortenInput(f.Text)});
    case TFact::SoundCopyKept:
        return words(
            QT_TRANSLATE_NOOP("Report", "not written: the file holds a sound copy of these bytes"));
    case TFact::DotStuffingUndone:
        return words(QT_TRANSLATE_NOOP("Report", "NNTP dot-stuffing was undone (raw capture)"));
    case TFact::DotsUnproven:
        return words(QT_TRANSLATE_NOOP("Report",
                                       "written with NNTP's dots taken off, unproven: as "
                                       "they stand, its lines would write over bytes past "
                                       "its end"));
    case TFact::OpenFailed:
        return Fill(words(QT_TRANSLATE_NOOP("Report", "Cannot open file %1: %2")),
                    {DesktopName(f.Name), WhyText(words, f)});
    case TFact::ReadFailed:
        return Fill(words(QT_TRANSLATE_NOOP("Report", "Cannot read %1: %2")),
                    {DesktopName(f.Name), WhyText(words, f)});
    case TFact::CopyFailed:
        return Fill(words(QT_TRANSLATE_NOOP("Report", "Cannot copy %1 into %2: %3")),
                    {DesktopName(f.Name), DesktopName(f.Other), WhyText(words, f)});
    case TFact::CreateFailed:
        return Fill(words(QT_TRANSLATE_NOOP("Report", "Cannot create file %1: %2")),
                    {DesktopName(f.Name), WhyText(words, f)});
    case TFact::WriteFailed:
        return Fill(words(QT_TRANSLATE_NOOP("Report", "Cannot write file %1: %2")),
                    {DesktopName(f.Name), WhyText(words, f)});
    // The place is added only if Other is set. Name is then the file and Found the line number,
    // written in plain digits.
    case TFact::NotInteger: {
        const std::string text =
            Fill(words(QT_TRANSLATE_NOOP("Report", "%1 is not a valid integer value")),
                 {QuoteInput(f.Text)});
        if (f.Other.empty())
            return text;
        return Fill(words(QT_TRANSLATE_NOOP("Report", "%1 (%2 in %3, line %4)")),
                    {text, f.Other, DesktopName(f.Name), std::to_string(f.Found)});
    }
    case TFact::NoPartLine:
        return Fill(words(QT_TRANSLATE_NOOP("Report", "List index out of bounds (%1)")),
                    {std::to_string(f.Found)});
    case TFact::HeaderWithoutName:
        return Fill(words(QT_TRANSLATE_NOOP("Report", "yEnc header without name: %1")),
                    {ShortenInput(f.Text)});
    case TFact::PartWithoutBegin:
        return Fill(words(QT_TRANSLATE_NOOP("Report", "yEnc part line without begin: %1")),
                    {ShortenInput(f.Text)});
    case TFact::BadBegin:
        return Fill(words(QT_TRANSLATE_NOOP("Report", "%1 is not a valid begin position")),
                    {QuoteInput(f.Text)});
    // The text is complete already and is returned as it is, neither translated nor quoted.
    case TFact::Message:
        return f.Text;
    // From here to RepairListFailed, names are quoted as input instead of going through
    // DesktopName as in the cases above, and WhyText supplies the reason.
    case TFact::RepairOpenFailed:
        return Fill(words(QT_TRANSLATE_NOOP("Report", "Could not open %1: %2")),
                    {QuoteInput(f.Name), WhyText(words, f)});
    case TFact::RepairReadFailed:
        return Fill(words(QT_TRANSLATE_NOOP("Report", "Could not read %1: %2")),
                    {QuoteInput(f.Name), WhyText(words, f)});
    case TFact::RepairPositionFailed:
        return Fill(words(QT_TRANSLATE_NOOP("Report", "Could not position in %1: %2")),
                    {QuoteInput(f.Name), WhyText(words, f)});
    case TFact::RepairWriteFailed:
        return Fill(words(QT_TRANSLATE_NOOP("Report", "Could not write %1: %2")),
                    {QuoteInput(f.Name), WhyText(words, f)});
    case TFact::RepairCreateFailed:
        return Fill(words(QT_TRANSLATE_NOOP("Report", "Could not create %1: %2")),
                    {QuoteInput(f.Name), WhyText(words, f)});
    case TFact::RepairRemoveFailed:
        return Fill(words(QT_TRANSLATE_NOOP("Report", "Could not remove %1: %2")),
                    {QuoteInput(f.Name), WhyText(words, f)});
    case TFact::RepairCopyFailed:
        return Fill(words(QT_TRANSLATE_NOOP("Report", "Could not copy %1 to %2: %3")),
                    {QuoteInput(f.Name), QuoteInput(f.Other), WhyText(words, f)});
    case TFact::RepairRenameFailed:
        return Fill(words(QT_TRANSLATE_NOOP("Report", "Could not rename %1 to %2: %3")),
                    {QuoteInput(f.Name), QuoteInput(f.Other), WhyText(words, f)});
    case TFact::RepairedFolderFailed:
        return Fill(words(QT_TRANSLATE_NOOP(
                        "Report", "%1 was repaired, but the folder %2 could not be written: "
                                  "%3")),
                    {QuoteInput(f.Name), QuoteInput(f.Other), WhyText(words, f)});
    case TFact::RepairListFailed:
        return Fill(words(QT_TRANSLATE_NOOP("Report", "Could not list the folder %1: %2")),
                    {QuoteInput(f.Name), WhyText(words, f)});
    case TFact::RepairNoMemory:
        return words(QT_TRANSLATE_NOOP("Report", "Not enough memory to repair"));
    case TFact::RepairCannotRebuild:
        return words(
            QT_TRANSLATE_NOOP("Report", "These recovery slices cannot rebuild the missing slices"));
    default:
        break;
    }
    // Par2Words answers with an empty string for a kind that is not its own, and that is what lets
    // the search go on. UnpackWords comes last, and its empty string is returned as it is, so a
    // caller can get an empty text for an unknown kind.
    if (std::string text = Par2Words(f, words); !text.empty())
        return text;
    return UnpackWords(f, words);
}

// The line is "subject: item; item". The subject grows in steps from the file's name: "movie.mkv",
// then "movie.mkv, part 3", then with its input after "from".
std::string DescribeCheck(const TCheck& check, const TFace& face) {
    const TWords words(face);
    std::string subject = DesktopName(check.Name);
    // Part 0 marks a check that is not of a numbered part, such as one of a whole file.
    if (check.Part != 0)
        subject = Fill(words(QT_TRANSLATE_NOOP("Report", "%1, part %2")),
                       {subject, std::to_string(check.Part)});
    // Damage sends the user back to the input it came in.
    if (!check.Problems.empty() && !check.Input.empty())
        subject = Fill(words(QT_TRANSLATE_NOOP("Report", "%1, from %2")),
                       {subject, ShortenInput(check.Input)});
    // A section or file that checked out says so before its notes; a note of an input is all it is.
    std::vector<std::string> items;
    // Problems go in first, as the test for "ok" below relies on items being empty exactly when
    // there were none.
    for (const TFinding& problem : check.Problems)
        items.push_back(Words(problem, face));
    if (items.empty() && !check.InputNote)
        items.push_back(words(QT_TRANSLATE_NOOP("Report", "ok")));
    // Notes never stand in the way of "ok": a sound part with one note reads "movie.mkv, part 2:
    // ok; it replaces another copy the file held".
    for (const TFinding& note : check.Notes)
        items.push_back(Words(note, face));
    // Joined one at a time with a translated pattern, in the order gathered, so a single item
    // stands without a separator.
    std::string said;
    for (const std::string& item : items)
        said =
            said.empty() ? item : Fill(words(QT_TRANSLATE_NOOP("Report", "%1; %2")), {said, item});
    return Fill(words(QT_TRANSLATE_NOOP("Report", "%1: %2")), {subject, said});
}
