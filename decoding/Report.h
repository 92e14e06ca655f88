#pragma once

// What a run found, as facts: a kind and the names and numbers behind it. The run never words
// them; decoding/report/Words.h does, once for each face (a terminal, the window), in its language.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

enum class TFact : std::uint8_t {
    // A section's, against its own lines. Text is the field as the input gave it.
    TrailerMissing,    // no trailer: the article is cut off
    SizeUnreadable,    // the trailer's size= is Text
    SizeMismatch,      // the section decoded Found bytes; the trailer's size= is Expected
    CrcUnreadable,     // the trailer's CRC-32 (pcrc32= for a part) is Text
    CrcMismatch,       // the CRC-32 of the section is Found; the trailer's is Expected
    FileCrcUnreadable, // a part's trailer gives the whole file's crc32= as Text
    EndUnreadable,     // the part line's end= is Text
    EndMismatch,       // the part ends at byte Found; the part line's end= is Expected

    // A file's, once the run has written all it will. Where Total is not 0, Total parts of at most
    // Largest bytes cannot hold the size.
    HeaderSizeMismatch, // the file is Found bytes; the header's size= is Expected
    PartsCannotHold,    // the file is Found bytes, more than its parts can hold (Total, Largest)
    BytesMissing,       // Gaps of a file of Size bytes; Parts of Total, PartCount of them in all
    FileCrcMismatch,    // the CRC-32 of the whole file is Found; the trailers' crc32= is Expected
    SizeNotReserved,    // the disk had no room for Expected bytes; the file holds the Found written

    // What the user should know that is not damage.
    NameCannotBeFile,  // the post's name Text cannot be a file's; written as Name
    NameTooLong,       // the post's name Text is too long for a file; written as Name
    NameTaken,         // a file named Other exists; written as Name
    ReplacesCopy,      // the section's bytes replace another copy that the file held
    ReplacesDamaged,   // ... the damaged copy that came from the input Text
    SoundCopyKept,     // not written: the file holds a sound copy of these bytes
    DotStuffingUndone, // NNTP's dot-stuffing was undone (a raw capture)
    DotsUnproven,      // written without the dots, unproven: else it would run past its end

    // What reading a folder's PAR2 files met (worded in report/Par2Words.cpp).
    // A packet of the PAR2 file Name, at offset Found, that is left out.
    PacketCutOff,      // Name, Found: its header is cut off by the end of the file
    PacketPastEnd,     // Name, Found: its length runs past the end of the file
    PacketLengthWrong, // Name, Found: its length is not a multiple of 4 of at least 64 bytes
    PacketTooLong,     // Name, Found: longer than any packet but a recovery slice can be
    PacketMd5Mismatch, // Name, Found: it does not match its MD5
    PacketsDamaged,    // Name, Total: the PAR2 file's damaged packets in all, past those told
    // A set that cannot be used. Text is the first 8 digits of the set's ID, in every set's fact.
    SetMainMissing,      // Text: its main packet is missing
    SetMainWrongId,      // Text: its main packet does not give the set's ID
    SetMainWrongLength,  // Text: its main packet has a wrong length
    SetSliceSizeWrong,   // Text, Found: the slice size (its 64 bits), Expected: the largest taken
    SetFilesUncounted,   // Text: its main packet lists fewer files than it counts
    SetFileListedTwice,  // Text: its main packet lists a file twice
    SetDescMissing,      // Text, Other: the first 8 digits of the ID of the file without one
    SetDescTooShort,     // Text: a file description is too short
    SetDescWrongId,      // Text: a file description does not give its file's ID
    SetNameLeaves,       // Text, Name: a file of the set's that would not stay in its folder
    SetNameTwice,        // Text, Name: a file the set names twice
    SetLengthImpossible, // Text, Name, Found: the file's length (its 64 bits)
    SetTooManySlices,    // Text, Expected: the most input slices a set can have
    SetNamesClash,       // Text: another set names the same files
    // What a usable set leaves out or checks less closely; Text as above.
    SetChecksumsStranger,      // Text: slice checksums for a file it does not list
    SetDescStranger,           // Text: a description for a file it does not list
    SetUnprotectedDescMissing, // Text, Other: the first 8 digits of the unprotected file's ID
    SetChecksumsUnfit,         // Text, Name: the file whose slice checksums do not fit its length
    SetChecksumsMissing,       // Text, Name: the file whose slice checksums are missing
    SetSliceWrongLength,       // Text: a recovery slice is not as long as the slice size
    SetExponentOutOfRange,     // Text, Found: the recovery exponent
    SetExponentTwice,          // Text, Found: the recovery exponent that comes more than once
    // The folder's.
    FolderSets,    // Total: the recovery sets of the folder, each checked on its own
    NoRecoverySet, // nothing: the folder holds no recovery set
};

struct TFinding {
    TFact Kind = TFact::TrailerMissing;
    // A name as bytes, as the file has it on disk or the post gave it; the face shows it.
    std::string Name = {};
    std::string Other = {};
    // Text of the input, as it stood.
    std::string Text = {};
    std::int64_t Found = 0;
    std::int64_t Expected = 0;
    std::int64_t Size = 0;
    std::int64_t Total = 0;
    std::int64_t Largest = 0;
    // The byte ranges [start, end) that no section wrote, in order.
    std::vector<std::pair<std::int64_t, std::int64_t>> Gaps = {};
    // The first missing part numbers, and how many are missing in all.
    std::vector<std::int64_t> Parts = {};
    std::int64_t PartCount = 0;
};

// What checking one section against its trailer found, or one output file against what the run
// wrote into it.
struct TCheck {
    // The output file's name as it is on disk, without its folder, as bytes.
    std::string Name;
    // The section's part number, or 0 for a section that is not a part and for a whole file.
    std::int64_t Part = 0;
    // Whether this is about a whole output file rather than one section.
    bool WholeFile = false;
    // What is wrong; empty when all is well or nothing could be checked.
    std::vector<TFinding> Problems;
    // What the user should know that is not damage, such as a name taken or dot-stuffing undone;
    // a note's Name is the input file's.
    std::vector<TFinding> Notes = {};
    // Whether this is only a note about an input file, not the outcome of a section or file.
    bool InputNote = false;
    // For a section's check, the input it came from as messages name it: its file name without
    // folder, or a descriptor's name such as "standard input" (see DescriptorName).
    std::string Input = {};
};
