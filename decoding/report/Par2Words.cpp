/*
 * Turns a finding about PAR2 packets and recovery sets into one line of text. Par2Words picks a
 * clause by the finding's kind, and a helper puts it behind the file's name or the set's, with or
 * without the words that refuse the set. QT_TRANSLATE_NOOP hands back its literal unchanged and
 * marks it for Qt's lupdate, so the lookup is left to words() and each text must stay a literal
 * inside the macro. Which fields of the finding are read depends on its kind.
 */
#include "decoding/report/Wording.h"

#include "decoding/fields/Names.h"

namespace {

// A count of bytes that the PAR2 file gave in 64 bits, kept in the finding as those bits: past
// what a signed number holds, it is shown in plain digits.
std::string Unsigned(const TWords& words, std::int64_t bits) {
    // A negative value means that the top bit is set: -1, all 64 bits set, comes out as
    // 18446744073709551615.
    return bits >= 0 ? words.Number(bits) : std::to_string(static_cast<std::uint64_t>(bits));
}

// "h.par2: the packet at offset 120 does not match its MD5; it is not used".
std::string PacketText(const TWords& words, const TFinding& f, const std::string& clause) {
    // Filled in two steps, as both texts have a %1: in the clause it is the offset from f.Found,
    // in the outer text the file's name.
    return Fill(words(QT_TRANSLATE_NOOP("Report", "%1: %2")),
                {DesktopName(f.Name), Fill(clause, {words.Number(f.Found)})});
}

std::string SetText(const TWords& words, const TFinding& f) {
    return Fill(words(QT_TRANSLATE_NOOP("Report", "recovery set %1")), {f.Text});
}

// "recovery set 1a2b3c4d cannot be used: its main packet is missing".
std::string Refusal(const TWords& words, const TFinding& f, const std::string& why) {
    // For findings that rule out the whole set. The reason must come with its own places filled,
    // since %1 and %2 here are the set and the reason.
    return Fill(words(QT_TRANSLATE_NOOP("Report", "%1 cannot be used: %2")),
                {SetText(words, f), why});
}

// "recovery set 1a2b3c4d: the recovery exponent 1 comes more than once; one is used".
std::string SetProblem(const TWords& words, const TFinding& f, const std::string& what) {
    // For findings that leave the set in use and drop or limit one part of it, so the text passed
    // in says what becomes of that part.
    return Fill(words(QT_TRANSLATE_NOOP("Report", "%1: %2")), {SetText(words, f), what});
}

} // namespace

// The kinds from SetMainMissing to SetNamesClash go through Refusal, those from
// SetChecksumsStranger to SetExponentTwice through SetProblem; a new kind has to go to the one
// that fits what is done with the set.
std::string Par2Words(const TFinding& f, const TWords& words) {
    switch (f.Kind) {
    case TFact::PacketCutOff:
        return PacketText(
            words, f,
            words(QT_TRANSLATE_NOOP("Report", "the packet at offset %1 is cut off by "
                                              "the end of the file; it is not used")));
    case TFact::PacketPastEnd:
        return PacketText(
            words, f,
            words(QT_TRANSLATE_NOOP("Report", "the packet at offset %1 is longer than "
                                              "the rest of the file; it is not used")));
    // Either fault leads here: a length of 66 is no multiple of 4, and one of 60 is, but falls
    // short of 64.
    case TFact::PacketLengthWrong:
        return PacketText(words, f,
                          words(QT_TRANSLATE_NOOP(
                              "Report", "the packet at offset %1 has a length that is not a "
                                        "multiple of 4 of at least 64 bytes; it is not used")));
    // The limit here is the one on such a packet, not what the file has left, which is
    // PacketPastEnd.
    case TFact::PacketTooLong:
        return PacketText(
            words, f,
            words(QT_TRANSLATE_NOOP("Report", "the packet at offset %1 is longer than "
                                              "any such packet can be; it is not used")));
    case TFact::PacketMd5Mismatch:
        return PacketText(
            words, f,
            words(QT_TRANSLATE_NOOP("Report", "the packet at offset %1 does not match "
                                              "its MD5; it is not used")));
    // A total over the file, with no offset to show, so it does without PacketText and reads
    // f.Total in place of f.Found.
    case TFact::PacketsDamaged:
        return Fill(words(QT_TRANSLATE_NOOP("Report", "%1: %2")),
                    {DesktopName(f.Name),
                     Fill(words(QT_TRANSLATE_NOOP("Report", "%1 damaged packets in all")),
                          {std::to_string(f.Total)})});
    case TFact::SetMainMissing:
        return Refusal(words, f, words(QT_TRANSLATE_NOOP("Report", "its main packet is missing")));
    case TFact::SetMainWrongId:
        return Refusal(words, f,
                       words(QT_TRANSLATE_NOOP("Report", "its main packet does not give the set's "
                                                         "ID")));
    case TFact::SetMainWrongLength:
        return Refusal(words, f,
                       words(QT_TRANSLATE_NOOP("Report", "its main packet has a wrong length")));
    // f.Found may carry a 64-bit size past the signed range and so goes through Unsigned;
    // f.Expected is the largest size allowed. A size of 6 belongs here as no multiple of 4, and 0
    // as less than 4.
    case TFact::SetSliceSizeWrong:
        return Refusal(words, f,
                       Fill(words(QT_TRANSLATE_NOOP("Report", "its slice size %1 is not a multiple "
                                                              "of 4 from 4 to %2")),
                            {Unsigned(words, f.Found), words.Number(f.Expected)}));
    case TFact::SetFilesUncounted:
        return Refusal(
            words, f,
            words(QT_TRANSLATE_NOOP("Report", "its main packet lists fewer files than it "
                                              "counts")));
    case TFact::SetFileListedTwice:
        return Refusal(words, f,
                       words(QT_TRANSLATE_NOOP("Report", "its main packet lists a file twice")));
    // PAR2 keeps a file's name in its description, so with that missing f.Other has to stand for
    // the file.
    case TFact::SetDescMissing:
        return Refusal(words, f,
                       Fill(words(QT_TRANSLATE_NOOP("Report", "the description of its file %1 is "
                                                              "missing")),
                            {f.Other}));
    case TFact::SetDescTooShort:
        return Refusal(words, f,
                       words(QT_TRANSLATE_NOOP("Report", "a file description is too short")));
    case TFact::SetDescWrongId:
        return Refusal(words, f,
                       words(QT_TRANSLATE_NOOP("Report", "a file description does not give its "
                                                         "file's ID")));
    case TFact::SetNameLeaves:
        return Refusal(words, f,
                       Fill(words(QT_TRANSLATE_NOOP("Report", "it names a file %1 that would not "
                                                              "stay in its folder")),
                            {QuoteInput(f.Name)}));
    case TFact::SetNameTwice:
        return Refusal(words, f,
                       Fill(words(QT_TRANSLATE_NOOP("Report", "it names the file %1 twice")),
                            {QuoteInput(f.Name)}));
    // Like the slice size, the length can be past the signed range: held as -4, it is shown as
    // 18446744073709551612.
    case TFact::SetLengthImpossible:
        return Refusal(
            words, f,
            Fill(words(QT_TRANSLATE_NOOP("Report", "it gives %1 the impossible length %2")),
                 {QuoteInput(f.Name), Unsigned(words, f.Found)}));
    case TFact::SetTooManySlices:
        return Refusal(words, f,
                       Fill(words(QT_TRANSLATE_NOOP("Report", "it has more than %1 input slices")),
                            {std::to_string(f.Expected)}));
    case TFact::SetNamesClash:
        return Refusal(words, f,
                       words(QT_TRANSLATE_NOOP("Report", "another set names the same files")));
    case TFact::SetChecksumsStranger:
        return SetProblem(
            words, f,
            words(QT_TRANSLATE_NOOP("Report", "slice checksums for a file it does not "
                                              "list; not used")));
    case TFact::SetDescStranger:
        return SetProblem(words, f,
                          words(QT_TRANSLATE_NOOP("Report", "a description for a file it does not "
                                                            "list; not used")));
    // Where SetDescMissing refuses the set, this one keeps it: the file is unprotected, and all
    // that is lost is its own check.
    case TFact::SetUnprotectedDescMissing:
        return SetProblem(
            words, f,
            Fill(words(QT_TRANSLATE_NOOP("Report", "the description of its unprotected "
                                                   "file %1 is missing; it is not "
                                                   "checked")),
                 {f.Other}));
    case TFact::SetChecksumsUnfit:
        return SetProblem(words, f,
                          Fill(words(QT_TRANSLATE_NOOP("Report", "the slice checksums of %1 do not "
                                                                 "fit its length; it is checked "
                                                                 "whole")),
                               {QuoteInput(f.Name)}));
    case TFact::SetChecksumsMissing:
        return SetProblem(words, f,
                          Fill(words(QT_TRANSLATE_NOOP("Report", "the slice checksums of %1 are "
                                                                 "missing; it is checked whole")),
                               {QuoteInput(f.Name)}));
    case TFact::SetSliceWrongLength:
        return SetProblem(
            words, f,
            words(QT_TRANSLATE_NOOP("Report", "a recovery slice is not as long as its "
                                              "slice size; not used")));
    case TFact::SetExponentOutOfRange:
        return SetProblem(
            words, f,
            Fill(words(QT_TRANSLATE_NOOP("Report", "the recovery exponent %1 is out of "
                                                   "range; not used")),
                 {std::to_string(f.Found)}));
    // Two slices with one exponent give the same equation, so the second would rebuild no more
    // than the first does alone.
    case TFact::SetExponentTwice:
        return SetProblem(
            words, f,
            Fill(words(QT_TRANSLATE_NOOP("Report", "the recovery exponent %1 comes more "
                                                   "than once; one is used")),
                 {std::to_string(f.Found)}));
    case TFact::FolderSets:
        return Fill(words(QT_TRANSLATE_NOOP("Report", "the folder holds %1 recovery sets; each is "
                                                      "checked on its own")),
                    {std::to_string(f.Total)});
    case TFact::NoRecoverySet:
        return words(QT_TRANSLATE_NOOP("Report", "no recovery set found"));
    // Kinds with no words here give an empty string. The default also keeps the compiler from
    // warning of a TFact left out of the switch, so a new kind is easily missed.
    default:
        return {};
    }
}
