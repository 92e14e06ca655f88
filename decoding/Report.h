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

    // What extracting an archive set found (worded in report/UnpackWords.cpp).
    // Each is a line of its own about Name: the set's first volume unless said otherwise. Text is
    // an entry's path as the archive gives it; Found, where it is an error, is the errno value.
    // Entries left out, and the rest goes on:
    EntryLeavesFolder,    // a ".." of Text leads out of the folder
    EntryAbsolute,        // Text is an absolute path
    EntryNoName,          // Text has no name
    EntryDevice,          // Text is a device
    EntryFifo,            // Text is a FIFO
    EntrySocket,          // Text is a socket
    EntryUnknownType,     // Text is of no type known
    EntryLinkLeadsOut,    // Text is a symbolic link to Other, which may lead out of the folder
    EntryHardLinkMissing, // Text is a hard link to Other, which was not extracted
    EntryThroughLink,     // Text goes through Other, a symbolic link
    EntryThroughFile,     // Text goes through Other, which is not a folder
    EntryOverFolder,      // Text is already extracted as a folder
    EntryOverFile,        // Text is already extracted, not as a folder
    EntryNameUnreadable,  // an entry's name cannot be read
    // Entries changed:
    EntrySetuid,           // Text was setuid; extracted without it
    EntrySetgid,           // ... setgid
    EntrySetuidSetgid,     // ... both
    EntryNameCannotBeFile, // the component Text cannot be a file's name; extracted as Other
    EntryNameTooLong,      // the component Text is too long for a file; extracted as Other
    // The end of the set, with nothing left:
    BombDeclared,         // Text would take Found bytes, more than Expected times the archive's
    BombData,             // Text's data passes Found bytes, Expected times the archive's size
    DiskTooSmall,         // Text needs Found bytes; the disk has Expected free
    FileTooLarge,         // Text needs Found bytes, more than a file can hold on this disk
    CannotWriteEntry,     // Text cannot be written: error Found
    ArchiveUnreadable,    // libarchive's message Text, or none when it gave none
    VolumesUnreadable,    // a volume of a split set cannot be opened: error Found
    VolumeReadFailed,     // ... cannot be read once the archive is open: error Found
    VolumeUnreadable,     // the volume Other cannot be read: error Found
    VolumeNotRegular,     // the volume Other is not a regular file
    NoVolume,             // the set, Name, has no volume
    EncryptedUnsupported, // a RAR or 7z entry is encrypted
    NoPasswordOpens,      // a zip entry is encrypted, and no password given opens it
    CannotMakeFolder,     // no folder for the set, Name, can be made in Other: error Found
    // Before and after extracting, of a set named Name:
    VolumeDamaged,      // the volume Name is damaged: repair first
    VolumeMissing,      // the volume Name is missing: repair first
    MoreVolumesMissing, // Found more volumes of Name are missing than are told
    SetNotBegun,        // Name was not extracted: stopped at the user's request
    SetExtracted,       // Found files of Name were extracted in the folder Other
    ArchivesKept,       // Name's volumes were kept, as not every entry was extracted
    CannotRemove,       // the file Other of Name could not be removed: error Found
    ArchivesRemoved,    // Name's volumes and their recovery files were removed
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
