#pragma once

// What a run found, as facts: a kind and the names and numbers behind it. The run never words
// them; decoding/report/Words.h does, once for each face (a terminal, the window), in its language.

#include <cstdint>
#include <functional>
#include <optional>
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

    // Why a run ended: the facts of its errors. Name is the path or name of the file, and Why
    // (with Error) the reason.
    OpenFailed,        // the input at Name could not be opened
    ReadFailed,        // Name could not be read
    CopyFailed,        // what Name reads could not be copied into the folder Other
    CreateFailed,      // the output at Name could not be created
    WriteFailed,       // the output at Name could not be written
    NotInteger,        // Text is no 32-bit integer; where Other is given, the field Other of the
                       // input Name, on its line Found
    NoPartLine,        // a part header stands on the input's last line, its Found-th
    HeaderWithoutName, // the header Text gives no name=
    PartWithoutBegin,  // the part line Text gives no begin=
    BadBegin,          // the part line's begin= is Text, which would misplace data
    Message,           // Text, as it stands: a failure that has no kind of its own

    // Why a recovery set's check or repair ended: Name is the file, Why (with Error) the reason.
    RepairOpenFailed,     // Name could not be opened
    RepairReadFailed,     // Name could not be read
    RepairPositionFailed, // no position could be taken in Name
    RepairWriteFailed,    // Name could not be written
    RepairCreateFailed,   // the repair's file Name could not be created
    RepairRemoveFailed,   // Name could not be removed
    RepairCopyFailed,     // Name could not be copied to Other
    RepairRenameFailed,   // Name could not be renamed to Other
    RepairedFolderFailed, // Name was repaired, but its folder Other could not be written
    RepairNoMemory,       // there is not enough memory to repair
    RepairCannotRebuild,  // the recovery slices cannot rebuild the missing ones
    RepairListFailed,     // the folder Name could not be listed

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

// Why a file could not be opened, read, created or written.
enum class TWhy : std::uint8_t {
    System,       // the system's words for Error, an errno value
    Directory,    // it is a directory
    NotRegular,   // it is not a regular file
    InUse,        // another program holds it
    SymbolicLink, // it is a symbolic link
    EmptyName,    // the name is empty
    InputFile,    // it is the input being read
    PlaceTaken,   // another file has taken its place
    NamesTaken,   // every name like it is taken
    Changed,      // it changed while it was read
};

struct TFinding {
    TFact Kind = TFact::TrailerMissing;
    // A name as bytes, as the file has it on disk or the post gave it; the face shows it.
    std::string Name = {};
    std::string Other = {};
    // Text of the input, as it stood.
    std::string Text = {};
    // Why a file could not be used, and the errno value where the system said.
    TWhy Why = TWhy::System;
    int Error = 0;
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
    // Where the section's bytes lie in its file, [Begin, End), and the header's total= (0 when it
    // gives none); for a whole file, End is 0.
    std::int64_t Begin = 0;
    std::int64_t End = 0;
    std::int64_t Total = 0;
    // The size of its file, when the run keeps books on it; else 0.
    std::int64_t FileSize = 0;
};

// How far a long step of the recovery is: done of total (bytes), called on the caller's thread
// every 50 ms or so while it reads or rebuilds, so that a window can show it and stay alive.
using TRecoveryProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

enum class TFileOutcome {
    Complete,    // as the set describes it
    Renamed,     // found under another name, complete, and renamed back
    Damaged,     // damaged, or of the wrong length, and not repaired
    Missing,     // not found, and not repaired
    Repaired,    // rebuilt and checked
    RepairFailed // rebuilt, but the result did not match: left as it was
};

// What checking, and repairing, one file of a recovery set found.
struct TFileReport {
    // The set's name for it.
    std::string Name = {};
    TFileOutcome Outcome = TFileOutcome::Complete;
    std::uint32_t DamagedSlices = 0;
    std::uint32_t Slices = 0;
    // The name it was found under, when found by its content.
    std::string FoundAs = {};
    // Whether it was found at all, under its name or by its content.
    bool Exists = true;
    // Whether the set describes its slices (else only its MD5 tells it), and so can rebuild it.
    bool Protected = true;
    // Its length found, and the set's.
    std::uint64_t Size = 0;
    std::uint64_t Length = 0;
    // Found complete under FoundAs but left there; when repairing, as a file of its name came.
    bool FoundComplete = false;
    bool NameCame = false;
    // The set's recovery slices could not rebuild its damage.
    bool Unsolved = false;
    // Rebuilt but left out: its MD5 did not match, or (MatchedButCame) a file of its name came
    // meanwhile.
    bool MatchedButCame = false;
};

// How a set's check or repair ended.
enum class TSetOutcome {
    AllComplete,   // every file complete
    NotAllInPlace, // every file found, not every one in place
    NeedsMore,     // NeedMore more recovery slices are needed
    TooMany,       // more damaged slices than one repair rebuilds
    CanRepair,     // checked only: the repair can mend every file
    Unsolved,      // these recovery slices cannot rebuild the damage
    Repaired,      // every file repaired
    NotEvery       // not every file could be repaired
};

// What checking, and repairing, one recovery set found, as the repair wing gives it.
struct TSetReport {
    std::vector<TFileReport> Files;
    std::uint32_t DamagedSlices = 0;
    std::uint32_t InputSlices = 0;
    std::uint32_t RecoverySlices = 0;
    // More recovery slices the damage needs than were found; 0 when they suffice.
    std::uint32_t NeedMore = 0;
    // Whether every file is complete now.
    bool Complete = false;
    // The first 8 digits of its ID, and how it ended.
    std::string Name;
    // The most slices one repair rebuilds.
    std::uint32_t MaxRebuild = 0;
    TSetOutcome Outcome = TSetOutcome::AllComplete;
};

// What reading, checking and repairing a folder's recovery sets found.
struct TFolderReport {
    // The problems met reading the PAR2 files.
    std::vector<TFinding> Problems;
    std::vector<TSetReport> Sets;
};

// What a file's line in a run's recovery report says.
enum class TRecoveryLine {
    Verified,   // verified by its recovery set
    Repaired,   // repaired
    Damage,     // its damage (and why it cannot be repaired, where it cannot)
    RenameBack, // found under another name, complete: can be renamed back
    Mendable,   // its damage, the recovery slices found, and whether they can mend it
};

// One file of a recovery set, as the run's check or repair left it.
struct TRecoveryFile {
    // The set's name for it.
    std::string Name;
    TFileOutcome Outcome = TFileOutcome::Complete;
    // The name it was found under, when not its own.
    std::string FoundAs;
    // Whether the file found as FoundAs is now the one at Name: renamed to it, or (Removed), being
    // a copy of what was there, removed. The report says so before its own line.
    bool Renamed = false;
    bool Removed = false;
    // Whether the run decoded it (into the file now at Name, or the one found under FoundAs).
    bool FromRun = false;
    // Its damage unless the check says otherwise: a file is never called verified by default.
    TRecoveryLine Says = TRecoveryLine::Damage;
    // What the set found of it.
    TFileReport Found = {};
};

struct TRecoverySetReport {
    // The folder it is in, as the run named it, and the first 8 digits of its ID.
    std::string Folder;
    std::string Name;
    std::vector<TRecoveryFile> Files;
    std::uint32_t DamagedSlices = 0;
    std::uint32_t RecoverySlices = 0;
    // More recovery slices the damage needs than were found; 0 when they suffice.
    std::uint32_t NeedMore = 0;
    // The most slices one repair rebuilds.
    std::uint32_t MaxRebuild = 0;
    // Whether a file of the set is damaged, missing or not under its name.
    bool Damaged = false;
    // Whether Repair can mend every such file of the set.
    bool CanRepair = false;
    // The names, in Folder, of the PAR2 files that hold its recovery slices, and of those named as
    // they are (movie.par2 beside movie.vol00+01.par2): what a clean-up removes with its files.
    std::vector<std::string> Par2Files;
};

// What checking or repairing a run's recovery sets found: the problems met reading the sets'
// files, then each file of each set (see RecoveryLines in report/Words.h).
struct TRecoveryReport {
    std::vector<TFinding> Problems;
    std::vector<TRecoverySetReport> Sets;
    // Whether Repair has something to do: some set's damage can all be mended.
    bool CanRepair = false;
    // Whether something is still damaged or missing: a file of a set, or a file the run wrote with
    // damage that no set vouched for or mended.
    bool DamageRemains = false;
};

enum class TArchiveKind { Rar, SevenZip, Zip, Tar, Split };

// An archive set as its files' names and heads show it.
struct TArchiveSet {
    TArchiveKind Kind = TArchiveKind::Rar;
    // What the set is called, and what the folder it is extracted into is named after: "movie"
    // for movie.part01.rar, "x" for x.7z.001, "backup" for backup.tar.gz, "movie.mkv" for
    // movie.mkv.001; for a file known only by its signature, its name without its extension (the
    // whole name when that would leave "", "." or ".."). Never "", "." or "..", and a prefix of
    // every name in Volumes and Missing.
    std::string Name;
    // The volumes' file names, in the order they are read: the first volume first. Never empty.
    std::vector<std::string> Volumes;
    // The names of volumes that the numbering shows are missing (movie.part07.rar between
    // part06 and part08, x.7z.001 and x.7z.002 before x.7z.003, movie.rar before movie.r00), in
    // the order they would be read, named as the set's first volume is (its digit count and the
    // case of its extension); empty when none is known to be. At most MaxMissingVolumes (see
    // unpack/ArchiveSets.h).
    std::vector<std::string> Missing;
};

struct TUnpackOptions {
    // The folder each set's folder is made in; empty: the set's own folder.
    std::string Folder = {};
    // Removes a set's volumes, and the PAR2 files of the recovery sets that hold them, once the
    // set is extracted.
    bool RemoveArchives = false;
    // Asked for an encrypted archive's password, with the first volume's name as the desktop shows
    // it and whether a password given before was wrong; nothing gives up on that set.
    std::function<std::optional<std::string>(const std::string& archive, bool wrong)> Password = {};
    // How many bytes have been extracted of the sets' total, every 50 ms or so, on the caller's
    // thread.
    TRecoveryProgress Progress = {};
    // Asked as often: true stops the set being extracted, and the ones after it are not begun.
    std::function<bool()> Stopped = {};
};

enum class TUnpackState {
    Ready,     // every volume is there and sound: it can be extracted
    Damaged,   // a volume is damaged or missing: repair first
    Extracted, // extracted by Unpack
    Encrypted, // an entry is encrypted and no password opened it
    Failed,    // could not be extracted
    Stopped    // stopped at the user's request
};

struct TUnpackSetReport {
    // The folder the volumes are in, as the run named it, and the set as ArchiveSets.h finds it.
    std::string Folder;
    TArchiveSet Set;
    TUnpackState State = TUnpackState::Ready;
    // Once extracted: where, what and how much (see TExtractResult).
    std::string Target;
    std::vector<std::string> Written;
    std::uint64_t Files = 0;
    std::uint64_t Bytes = 0;
    // The PAR2 files, as paths, of the recovery sets that hold a volume: a clean-up removes them
    // with the volumes.
    std::vector<std::string> Par2Files;
    // Whether the volumes and recovery files were removed after it.
    bool Removed = false;
    // What the user reads of it, in order (see TFact): the volumes damaged or missing (repair
    // first), what the extraction found (see TExtractResult), then that it was extracted and where
    // (the target as the run names it), and whether its archives were removed.
    std::vector<TFinding> Findings;
};

struct TUnpackReport {
    std::vector<TUnpackSetReport> Sets;
    // Whether a set is Ready: what the window offers Extreure for.
    bool CanUnpack = false;
    // Whether a set is not extracted, or extracted with entries refused.
    bool Incomplete = false;
};
