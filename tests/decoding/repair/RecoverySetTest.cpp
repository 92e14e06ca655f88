// Reading recovery sets: what par2 makes, and every hostile packet our writer can make.
#include "decoding/Errors.h"
#include "decoding/fields/Names.h"
#include "decoding/repair/Packets.h"
#include "decoding/repair/Repair.h"
#include "decoding/report/RepairWords.h"

#include "Par2Sets.h"
#include "TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>

namespace {

using ::testing::ElementsAreArray;

// At slice size 64 these make 16 and 5 slices, the last of each file partly zeros.
const std::vector<TPar2File> Files = {{"one.bin", RandomBytes(1000, 21)},
                                      {"two.bin", RandomBytes(300, 22)}};

std::string Hex8(const TMd5Hash& id) {
    return HexOf(id).substr(0, 8);
}

std::string Bytes(const TMd5Hash& hash) {
    return std::string(reinterpret_cast<const char*>(hash.data()), hash.size());
}

// A set of one file under a name, with its ID made from that name.
TPar2Set SetNamed(const std::string& name) {
    // Length and content are the same for each name, so two such sets differ through the name
    // alone: it changes the file ID, and that changes the set ID.
    return MakePar2Set({{name, RandomBytes(100, 23)}}, 64, {0});
}

// A Main packet of slice size and file IDs, with its set ID right.
std::string MainPacket(std::uint64_t sliceSize, const std::vector<TMd5Hash>& ids,
                       std::uint32_t count, TMd5Hash* setId = nullptr) {
    // The count is written as given and need not match the IDs. As the set ID is made from the
    // finished body, even a wrong body passes the check of its set ID, and the reader gets as far
    // as the fault under test.
    std::string body = Le64(sliceSize) + Le32(count);
    for (const TMd5Hash& id : ids)
        body += Bytes(id);
    const TMd5Hash id = Md5Of(body.data(), body.size());
    // Handed out for cases that add more packets to the same set.
    if (setId != nullptr)
        *setId = id;
    return MakePacket(id, MainType, body);
}

// One row of the table: what lies in the folder, and what reading it must tell. The bytes come
// from a function, so that they are made while the row's own folder exists and can bring further
// files with them.
struct THostileCase {
    const char* Name;
    // The bytes of h.par2; more files may be written to the folder.
    std::function<std::string(const TTempDir&)> Par2;
    // The problems, with "{set}" for the first 8 digits of the set ID of Files at slice size 64.
    std::vector<std::string> Problems;
    std::size_t Sets; // usable sets
};

// The sound set that most rows damage or add to. It holds 1340 bytes: the main packet of 108,
// descriptions and checksums of 128, 400, 128 and 180, then three recovery packets of 132 (header
// 64, exponent 4, slice 64).
const TPar2Set Good = MakePar2Set(Files, 64, {0, 1, 2});
const std::string Set = Hex8(Good.SetId);

// Replaces the length at bytes 8 to 15. The packet's MD5 starts at the set ID and does not cover
// the length, so it still fits the original bytes.
std::string WithLength(std::string packet, std::uint64_t length) {
    packet.replace(8, 8, Le64(length));
    return packet;
}

const THostileCase HostileCases[] = {
    {"a sound set", [](const TTempDir&) { return Joined(Good); }, {}, 1},
    {"bytes between and after packets",
     [](const TTempDir&) {
         // The stray "PAR2" and the last 7 bytes are beginnings of the 8-byte magic that do not
         // complete it; they must be passed over without a finding.
         return Good.Main + "PAR2" + Good.Descs[0] + Good.Descs[1] + "\n\n" + Good.Descs[2] +
                Good.Descs[3] + Good.Recovery[0] + std::string("PAR2\0PK", 7);
     },
     {},
     1},
    {"packets whose magic straddles each place the scan reads up to",
     [](const TTempDir&) {
         // The scan reads 1 MiB at a time from the start and from each packet's end.
         std::string bytes = Good.Main;
         // The filler makes the file 1 MiB less 3 bytes long, so 3 bytes of the next magic lie
         // before the first read's limit and 5 after it.
         bytes += std::string((1 << 20) - 3 - bytes.size(), 'x') + Good.Descs[0];
         // Counted from the end of the packet just added, where the scan starts anew: 5 bytes of
         // the magic come before the limit and 3 after.
         bytes += std::string((1 << 20) - 5, 'y') + Good.Descs[1];
         return bytes + Good.Descs[2] + Good.Descs[3];
     },
     {},
     1},
    {"bytes before the first packet: not a PAR2 file",
     [](const TTempDir&) { return "junk" + Joined(Good); },
     {},
     0},
    {"a length that is not a multiple of 4",
     [](const TTempDir&) { return WithLength(Good.Main, Good.Main.size() - 2) + Good.Descs[0]; },
     {"h.par2: the packet at offset 0 has a length that is not a multiple of 4 of at least 64 "
      "bytes; it is not used",
      "recovery set {set} cannot be used: its main packet is missing"},
     0},
    {"a length under 64",
     [](const TTempDir&) { return WithLength(Good.Main, 60) + Good.Descs[0]; },
     {"h.par2: the packet at offset 0 has a length that is not a multiple of 4 of at least 64 "
      "bytes; it is not used",
      "recovery set {set} cannot be used: its main packet is missing"},
     0},
    // Not longer than the rest, however wrong.
    {"a length not a multiple of 4 that ends with the file",
     [](const TTempDir&) {
         // The length is 130 for a packet of 128, and "xx" supplies the 2 extra bytes. The claimed
         // end is thus exactly the file's end, and the finding must be about the multiple of 4.
         return Joined(Good) + WithLength(Good.Descs[0], Good.Descs[0].size() + 2) + "xx";
     },
     {"h.par2: the packet at offset " + std::to_string(Joined(Good).size()) +
      " has a length that is not a multiple of 4 of at least 64 bytes; it is not used"},
     1},
    {"a length past the end of the file",
     [](const TTempDir&) { return Joined(Good) + WithLength(Good.Descs[0], 1 << 20); },
     {"h.par2: the packet at offset " + std::to_string(Joined(Good).size()) +
      " is longer than the rest of the file; it is not used"},
     1},
    {"a packet cut off 4 bytes before its end",
     [](const TTempDir&) {
         // The last packet starts at 1340 - 132 = 1208 with 128 of its bytes left. Its header is
         // whole, so it is told as too long and not as cut off. The set stays usable with its
         // other recovery slices.
         const std::string bytes = Joined(Good);
         return bytes.substr(0, bytes.size() - 4);
     },
     {"h.par2: the packet at offset " + std::to_string(Joined(Good).size() - 64 - 4 - 64) +
      " is longer than the rest of the file; it is not used"},
     1},
    {"a huge length",
     [](const TTempDir&) { return Joined(Good) + WithLength(Good.Descs[0], ~0ull - 3); },
     {"h.par2: the packet at offset " + std::to_string(Joined(Good).size()) +
      " is longer than the rest of the file; it is not used"},
     1},
    {"a packet other than a recovery slice of 4 MiB, the longest held",
     [](const TTempDir&) {
         // With its 64-byte header the packet is exactly 4 MiB, which is still accepted without a
         // finding.
         return Joined(Good) +
                MakePacket(Good.SetId, CreatorType, std::string((4 << 20) - 64, 'c'));
     },
     {},
     1},
    {"a description longer than any can be",
     [](const TTempDir&) {
         // The packet claims 4 MiB + 4 bytes and the file has 4 MiB + 128 from there on. It would
         // fit the file, so the limit for its type is what refuses it.
         return Joined(Good) + WithLength(Good.Descs[0], (4 << 20) + 4) + std::string(4 << 20, 'x');
     },
     {"h.par2: the packet at offset " + std::to_string(Joined(Good).size()) +
      " is longer than any such packet can be; it is not used"},
     1},
    {"a packet cut off in its header",
     [](const TTempDir&) { return Joined(Good) + Good.Main.substr(0, 40); },
     {"h.par2: the packet at offset " + std::to_string(Joined(Good).size()) +
      " is cut off by the end of the file; it is not used"},
     1},
    {"a damaged packet",
     [](const TTempDir&) {
         std::string bytes = Joined(Good);
         // Byte 70 of the first description lies in the file ID at the start of its body. The
         // packet fails its MD5 and is dropped, so the set then lacks the description of that file
         // too and two problems are told.
         bytes[Good.Main.size() + 70] ^= 1;
         return bytes;
     },
     {"h.par2: the packet at offset " + std::to_string(Good.Main.size()) +
          " does not match its MD5; it is not used",
      "recovery set {set} cannot be used: the description of its file " + Hex8(FileIdOf(Files[0])) +
          " is missing"},
     0},
    {"a damaged recovery slice",
     [](const TTempDir&) {
         std::string bytes = Joined(Good);
         // The last 64 bytes of the file are slice data, so this hits the last recovery slice. The
         // offset expected below is 64 + 4 + 64 bytes back from the end, where that packet starts.
         bytes[bytes.size() - 5] ^= 1;
         return bytes;
     },
     {"h.par2: the packet at offset " + std::to_string(Joined(Good).size() - 64 - 4 - 64) +
      " does not match its MD5; it is not used"},
     1},
    // Taken unverified, it would seem a set of its own without a main packet.
    {"a recovery slice whose set ID is damaged",
     [](const TTempDir&) {
         std::string bytes = Joined(Good);
         // Bytes 32 to 47 of a packet hold its set ID, and byte 40 is in the middle of it.
         bytes[bytes.size() - Good.Recovery.back().size() + 40] ^= 1;
         return bytes;
     },
     {"h.par2: the packet at offset " + std::to_string(Joined(Good).size() - 64 - 4 - 64) +
      " does not match its MD5; it is not used"},
     1},
    // Its length runs over the packets after it, which the scan finds within it.
    {"a recovery slice that claims the packets after it",
     [](const TTempDir&) {
         const std::string rest = Joined(Good);
         // The claimed length is 132 + 108 = 240, just over the main packet that follows. If the
         // scan skipped the claimed length after the MD5 failed, it would lose that main packet
         // and the set with it.
         return WithLength(Good.Recovery[0], Good.Recovery[0].size() + Good.Main.size()) + rest;
     },
     {"h.par2: the packet at offset 0 does not match its MD5; it is not used"},
     1},
    {"no main packet",
     [](const TTempDir&) { return Joined(Good).substr(Good.Main.size()); },
     {"recovery set {set} cannot be used: its main packet is missing"},
     0},
    {"a main packet of another set ID",
     [](const TTempDir&) {
         // The packet's own MD5 is right, as it is made anew, but 16 more bytes in the body change
         // the body's MD5, which should be the set ID. The fault therefore shows at the set and
         // not at the packet.
         const std::string body = Good.Main.substr(64);
         return MakePacket(Good.SetId, MainType, body + std::string(16, 'x')) +
                Joined(Good).substr(Good.Main.size());
     },
     {"recovery set {set} cannot be used: its main packet does not give the set's ID"},
     0},
    {"a slice size of 0",
     [](const TTempDir&) { return MainPacket(0, {FileIdOf(Files[0])}, 1); },
     {"recovery set * cannot be used: its slice size 0 is not a multiple of 4 from 4 to "
      "67108864"},
     0},
    {"a slice size not a multiple of 4",
     [](const TTempDir&) { return MainPacket(66, {FileIdOf(Files[0])}, 1); },
     {"recovery set * cannot be used: its slice size 66 is not a multiple of 4 from 4 to "
      "67108864"},
     0},
    {"an absurd slice size",
     [](const TTempDir&) { return MainPacket(1ull << 40, {FileIdOf(Files[0])}, 1); },
     {"recovery set * cannot be used: its slice size 1099511627776 is not a multiple of 4 from 4 "
      "to 67108864"},
     0},
    {"a main packet counting more files than it lists",
     [](const TTempDir&) { return MainPacket(64, {FileIdOf(Files[0])}, 2); },
     {"recovery set * cannot be used: its main packet lists fewer files than it counts"},
     0},
    {"a file listed twice",
     [](const TTempDir&) {
         // The count agrees with the two IDs listed, so the repeat is the one thing wrong with the
         // list. No description follows, yet the missing ones are not told besides.
         return MainPacket(64, {FileIdOf(Files[0]), FileIdOf(Files[0])}, 2);
     },
     {"recovery set * cannot be used: its main packet lists a file twice"},
     0},
    {"more than 32768 input slices",
     [](const TTempDir&) {
         // One slice over the limit: 131076 bytes at slice size 4 make 32769 slices.
         const TPar2File big{"big.bin", std::string(4 * 32769, 'b')};
         TMd5Hash id;
         // The set ID comes back through id, as the description must carry the same one.
         const std::string main = MainPacket(4, {FileIdOf(big)}, 1, &id);
         return main + MakePacket(id, FileDescType, FileDescBody(FileIdOf(big), big));
     },
     {"recovery set * cannot be used: it has more than 32768 input slices"},
     0},
    {"an impossible file length",
     [](const TTempDir&) {
         TPar2File huge{"huge.bin", ""};
         std::string body = FileDescBody(TMd5Hash{}, huge);
         // The length field is at byte 48 of the body. Such a file cannot be made from real data,
         // so the body is patched by hand.
         body.replace(48, 8, Le64(~0ull));
         // The ID hashes the 16 KiB MD5, the length and the name without its padding.
         const std::string idInput = body.substr(32, 24) + "huge.bin";
         const TMd5Hash fileId = Md5Of(idInput.data(), idInput.size());
         // With the ID made anew and listed in the main packet, the file ID, the set ID and the
         // MD5s agree, and the length alone is impossible.
         body.replace(0, 16, Bytes(fileId));
         TMd5Hash id;
         const std::string main = MainPacket(64, {fileId}, 1, &id);
         return main + MakePacket(id, FileDescType, body);
     },
     {"recovery set * cannot be used: it gives 'huge.bin' the impossible length "
      "18446744073709551615"},
     0},
    {"a recovery exponent given twice",
     [](const TTempDir&) {
         // Good already has exponent 1. The new slice is 64 bytes long, as it should be, so
         // nothing but the repeat can be told.
         return Joined(Good) + MakePacket(Good.SetId, RecvSlicType, Le32(1) + std::string(64, 'r'));
     },
     {"recovery set {set}: the recovery exponent 1 comes more than once; one is used"},
     1},
    {"a recovery exponent out of range",
     [](const TTempDir&) {
         // The field has 65535 nonzero elements, so raising one to 65535 gives 1, as raising it to
         // 0 does. Such a slice would repeat exponent 0.
         return Joined(Good) +
                MakePacket(Good.SetId, RecvSlicType, Le32(65535) + std::string(64, 'r'));
     },
     {"recovery set {set}: the recovery exponent 65535 is out of range; not used"},
     1},
    {"a recovery slice of the wrong length",
     [](const TTempDir&) {
         // 60 bytes are still a multiple of 4, so the packet passes the scan and is refused when
         // compared with the set's slice size of 64.
         return Joined(Good) + MakePacket(Good.SetId, RecvSlicType, Le32(9) + std::string(60, 'r'));
     },
     {"recovery set {set}: a recovery slice is not as long as its slice size; not used"},
     1},
    {"slice checksums for a file not in the set",
     [](const TTempDir&) {
         // An ID that is in no main packet; the body holds nothing after it.
         TMd5Hash stranger{};
         stranger.fill(7);
         return Joined(Good) + MakePacket(Good.SetId, IfscType, Bytes(stranger));
     },
     {"recovery set {set}: slice checksums for a file it does not list; not used"},
     1},
    {"a description of a file not in the set",
     [](const TTempDir&) {
         // Sound in itself, with the ID that its content gives, but not listed by Good's main
         // packet. The set stays usable.
         const TPar2File stranger{"stranger.bin", "abc"};
         return Joined(Good) +
                MakePacket(Good.SetId, FileDescType, FileDescBody(FileIdOf(stranger), stranger));
     },
     {"recovery set {set}: a description for a file it does not list; not used"},
     1},
    {"slice checksums that do not fit the file",
     [](const TTempDir&) {
         // Each slice takes 20 bytes, MD5 and CRC. Two.bin has 5 slices and would need 100 bytes,
         // while the 40 given here are enough for 2. The file can still be checked by the MD5 of
         // the whole.
         const TMd5Hash id = FileIdOf(Files[1]);
         return Good.Main + Good.Descs[0] + Good.Descs[1] + Good.Descs[2] +
                MakePacket(Good.SetId, IfscType, Bytes(id) + std::string(40, 's'));
     },
     {"recovery set {set}: the slice checksums of 'two.bin' do not fit its length; it is "
      "checked whole"},
     1},
    {"no slice checksums",
     [](const TTempDir&) { return Good.Main + Good.Descs[0] + Good.Descs[1] + Good.Descs[2]; },
     {"recovery set {set}: the slice checksums of 'two.bin' are missing; it is checked whole"},
     1},
    {"an unprotected file without its description",
     [](const TTempDir&) {
         TMd5Hash id;
         // Two IDs with a count of 1: the files past the count belong to the set without being
         // protected by its recovery slices. A missing description for such a file is told, but
         // does not make the set unusable.
         const std::string main = MainPacket(64, {FileIdOf(Files[0]), FileIdOf(Files[1])}, 1, &id);
         // The changed count gives another set ID, so the bodies, which start at byte 64, are
         // wrapped again under the new one.
         return main + MakePacket(id, FileDescType, Good.Descs[0].substr(64)) +
                MakePacket(id, IfscType, Good.Descs[1].substr(64));
     },
     {"recovery set *: the description of its unprotected file " + Hex8(FileIdOf(Files[1])) +
      " is missing; it is not checked"},
     1},
    {"a description that does not give its file's ID",
     [](const TTempDir&) {
         // The name starts at byte 56, so byte 60 turns "one.bin" into "one.cin" while the ID
         // stays that of the old name. The packet is made after the change and its MD5 is right.
         std::string body = FileDescBody(FileIdOf(Files[0]), Files[0]);
         body[60] ^= 1; // the name
         return Good.Main + MakePacket(Good.SetId, FileDescType, body);
     },
     {"recovery set {set} cannot be used: a file description does not give its file's ID"},
     0},
    {"a description too short",
     [](const TTempDir&) {
         // 24 bytes of body, where the fields before the name alone take 56.
         return Good.Main +
                MakePacket(Good.SetId, FileDescType, Bytes(FileIdOf(Files[0])) + "shortish");
     },
     {"recovery set {set} cannot be used: a file description is too short"},
     0},
    {"two sets in one folder",
     [](const TTempDir& dir) {
         // Lies beside h.par2, and its main packet gives another set ID, so the two are counted as
         // separate sets.
         WriteFile(dir / "other.par2", Joined(SetNamed("other.bin")));
         return Joined(Good);
     },
     {"the folder holds 2 recovery sets; each is checked on its own"},
     2},
    {"two sets naming the same file",
     [](const TTempDir& dir) {
         // Both sets name one.bin. Neither is preferred: both are refused, hence two like problems
         // and no usable set.
         WriteFile(dir / "other.par2", Joined(SetNamed("one.bin")));
         return Joined(Good);
     },
     {"the folder holds 2 recovery sets; each is checked on its own",
      "recovery set * cannot be used: another set names the same files",
      "recovery set * cannot be used: another set names the same files"},
     0},
};

// Names that would leave the folder, or name it: each refused as a row.
const std::string UnsafeNames[] = {
    "", ".", "..", "a/b", "/etc/passwd", "..\\x", "a\\b", std::string("a\0b", 3)};

// "{set}" stands for Good's set; "*" for any 8 digits.
bool Matches(const std::string& pattern, const std::string& line) {
    // A pattern holds at most one of each mark in this table, so replacing the first is enough.
    std::string want = pattern;
    if (const auto at = want.find("{set}"); at != std::string::npos)
        want.replace(at, 5, Set);
    // The star is one character standing for 8, so the line must be 7 longer than the pattern. The
    // parts before and after are compared, the 8 characters between are not.
    if (const auto at = want.find('*'); at != std::string::npos)
        return line.size() == want.size() + 7 && line.starts_with(want.substr(0, at)) &&
               line.ends_with(want.substr(at + 1));
    return line == want;
}

} // namespace

// Takes each row through three readings of one folder: the verified one, which must give the row's
// problems and sets; the unverified one, whose later check must agree with it; and a repair, which
// must leave the folder as it was.
TEST(ReadRecoverySets, TellsEveryHostilePacketAndWritesNothing) {
    for (const THostileCase& c : HostileCases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        WriteFile(dir / "h.par2", c.Par2(dir));
        // Listed after the row's function has run, as that may have written other.par2.
        const std::vector<std::string> before = FilesIn(dir.Path());
        const TSetScan scan = ReadRecoverySets(dir.Path());
        const std::vector<std::string> problems = Worded(scan.Problems);
        // Stops the test on a different count, since the loop below indexes both lists together.
        ASSERT_EQ(problems.size(), c.Problems.size()) << ::testing::PrintToString(problems);
        for (std::size_t i = 0; i < c.Problems.size(); ++i)
            EXPECT_TRUE(Matches(c.Problems[i], problems[i])) << c.Problems[i] << "\n"
                                                             << problems[i];
        EXPECT_EQ(scan.Sets.size(), c.Sets);
        // Read with the recovery slices left unverified and checked afterwards: where they all
        // match, the same is found; where one does not, the check says so.
        TSetScan unverified = ReadRecoverySetsUnverified(dir.Path(), FilesIn(dir.Path()));
        bool sound = true;
        // The call stands before the &&, so that a set is checked even after an earlier one has
        // failed. The other way round it would be skipped.
        for (TRecoverySet& set : unverified.Sets)
            sound = RecoverySlicesSound(set) && sound;
        // A row whose sets are refused for other reasons also comes here, with no slices to check,
        // and must still give the same problems.
        if (sound) {
            EXPECT_EQ(Worded(unverified.Problems), problems);
            ASSERT_EQ(unverified.Sets.size(), scan.Sets.size());
            for (std::size_t s = 0; s < scan.Sets.size(); ++s) {
                ASSERT_EQ(unverified.Sets[s].Recovery.size(), scan.Sets[s].Recovery.size());
                for (std::size_t r = 0; r < scan.Sets[s].Recovery.size(); ++r) {
                    EXPECT_EQ(unverified.Sets[s].Recovery[r].Exponent,
                              scan.Sets[s].Recovery[r].Exponent);
                    EXPECT_EQ(unverified.Sets[s].Recovery[r].Offset,
                              scan.Sets[s].Recovery[r].Offset);
                    // The check must also have marked the slices, which the unverified reading
                    // left open.
                    EXPECT_TRUE(unverified.Sets[s].Recovery[r].Verified);
                }
            }
        } else {
            // The verified reading told of a packet with a wrong MD5, which the unverified one let
            // in without a word.
            EXPECT_NE(Worded(unverified.Problems), problems);
        }
        // Repairing writes nothing: none of the set's files is there, and none is made.
        const TFolderReport report = RepairFolder(dir.Path());
        // With no data file there, more slices are missing than the set can restore: Good has 21
        // input slices and 3 recovery slices. A row without usable sets may leave nothing to loop
        // over.
        for (const TSetReport& set : report.Sets)
            EXPECT_GT(set.NeedMore, 0u);
        EXPECT_EQ(FilesIn(dir.Path()), before);
    }
}

TEST(ReadRecoverySets, RefusesNamesThatWouldLeaveTheFolder) {
    for (const std::string& name : UnsafeNames) {
        SCOPED_TRACE(name);
        TTempDir dir;
        // The IDs and MD5s are made from the unsafe name and fit it, so the name itself is what
        // must be refused.
        const TPar2Set set = MakePar2Set({{name, "data"}}, 64, {0});
        WriteFile(dir / "h.par2", Joined(set));
        const TSetScan scan = ReadRecoverySets(dir.Path());
        EXPECT_THAT(
            Worded(scan.Problems),
            ElementsAreArray(std::vector<std::string>{
                "recovery set " + Hex8(set.SetId) + " cannot be used: it " + "names a file " +
                QuoteInput(name) + " that would not stay in its folder"}));
        EXPECT_TRUE(scan.Sets.empty());
        // The refused name must not have led to a new file beside the one written here.
        EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"h.par2"});
    }
}

TEST(ReadRecoverySets, RefusesASetNamingOneFileTwice) {
    TTempDir dir;
    // The contents differ and so do the file IDs. The main packet therefore lists no ID twice, and
    // the repeat shows only when the names are compared.
    const TPar2Set set = MakePar2Set({{"same", "data"}, {"same", "other data"}}, 64, {0});
    WriteFile(dir / "h.par2", Joined(set));
    const TSetScan scan = ReadRecoverySets(dir.Path());
    EXPECT_THAT(Worded(scan.Problems), ElementsAreArray(std::vector<std::string>{
                                           "recovery set " + Hex8(set.SetId) +
                                           " cannot be used: it names the file 'same' "
                                           "twice"}));
}

TEST(ReadRecoverySets, ReadsOurOwnSet) {
    TTempDir dir;
    WriteFile(dir / "h.par2", Joined(Good));
    const TSetScan scan = ReadRecoverySets(dir.Path());
    ASSERT_EQ(scan.Sets.size(), 1u);
    const TRecoverySet& set = scan.Sets[0];
    EXPECT_EQ(set.SliceSize, 64u);
    // 1000 / 64 and 300 / 64, both rounded up, as slices do not run across files.
    EXPECT_EQ(set.InputSlices, 16u + 5u);
    ASSERT_EQ(set.Files.size(), 2u);
    EXPECT_EQ(set.Files[0].Name, "one.bin");
    EXPECT_EQ(set.Files[0].Length, 1000u);
    EXPECT_EQ(set.Files[0].SliceCount, 16u);
    // Slices are numbered through the set in the order of the files, so the second file begins
    // after the 16 of the first.
    EXPECT_EQ(set.Files[1].FirstSlice, 16u);
    EXPECT_EQ(set.Files[1].Slices.size(), 5u);
    ASSERT_EQ(set.Recovery.size(), 3u);
    EXPECT_EQ(set.Recovery[2].Exponent, 2u);
    // The offset is that of the slice's data, after the packet's header and the 4 bytes of
    // exponent: 1340 - 64 = 1276.
    EXPECT_EQ(set.Recovery[2].Offset, Joined(Good).size() - 64);
}

TEST(RepairFolder, NeitherListsNorReadsASymbolicLinkAndGoesOn) {
    TTempDir dir, elsewhere;
    WriteFile(dir / "h.par2", Joined(Good));
    for (const TPar2File& file : Files)
        WriteFile(dir / file.Name, file.Data);
    WriteFile(elsewhere / "other", "other");
    // A relative target counts from the link's own folder. Followed, this link would bring h.par2
    // in a second time.
    ASSERT_EQ(symlink("h.par2", (dir / "link.par2").c_str()), 0);
    // Leads to a real file outside the folder.
    ASSERT_EQ(symlink((elsewhere / "other").c_str(), (dir / "other").c_str()), 0);
    // Its target does not exist; it must neither stop the listing nor be told as a problem.
    ASSERT_EQ(symlink("nowhere", (dir / "dangling").c_str()), 0);
    EXPECT_THAT(RegularFilesIn(dir.Path()),
                ElementsAreArray(std::vector<std::string>{"h.par2", "one.bin", "two.bin"}));
    // Checks without repairing. Both files are whole, so the report must be the same as if the
    // links were not there.
    const TFolderReport report = RepairFolder(dir.Path(), {.Repair = false});
    EXPECT_THAT(Worded(report.Problems), ElementsAreArray(std::vector<std::string>{}));
    EXPECT_THAT(FolderLines(report),
                ElementsAreArray(std::vector<std::string>{
                    "'one.bin': complete", "'two.bin': complete",
                    "recovery set " + Hex8(Good.SetId) + ": all 2 files complete"}));
}

TEST(ReadRecoverySets, KnowsPar2FilesByTheirContentNotTheirName) {
    if (!HavePar2())
        GTEST_SKIP() << "par2 is not installed";
    TTempDir dir;
    WriteFile(dir / "data.bin", RandomBytes(50000, 3));
    // Slices of 4096 bytes, 4 recovery slices, spread over 2 volume files beside the index file.
    ASSERT_EQ(RunPar2(dir.Path(), "create -s4096 -c4 -n2 set.par2 data.bin"), 0);
    std::vector<std::string> volumes;
    for (const std::string& name : FilesIn(dir.Path()))
        if (name.starts_with("set.vol"))
            volumes.push_back(name);
    ASSERT_EQ(volumes.size(), 2u);
    // One volume loses its ending and the index gets a wrong one, while the next file written has
    // the right ending and no packets. The first two must be found and the last left out.
    ASSERT_EQ(rename((dir / volumes[0]).c_str(), (dir / "a1b2c3").c_str()), 0);
    ASSERT_EQ(rename((dir / "set.par2").c_str(), (dir / "index.txt").c_str()), 0);
    WriteFile(dir / "notes.par2", "not a PAR2 file");
    const TSetScan scan = ReadRecoverySets(dir.Path());
    EXPECT_THAT(scan.Par2Files,
                ElementsAreArray(std::vector<std::string>{"a1b2c3", "index.txt", volumes[1]}));
    ASSERT_EQ(scan.Sets.size(), 1u);
    // The 4 slices are spread over the two volumes, so both the renamed one and the other must
    // have been read into one set.
    EXPECT_EQ(scan.Sets[0].Recovery.size(), 4u);
    EXPECT_EQ(scan.Sets[0].Files[0].Name, "data.bin");
}

TEST(ReadRecoverySets, LeavesOutADamagedRecoveryPacketOfPar2) {
    if (!HavePar2())
        GTEST_SKIP() << "par2 is not installed";
    TTempDir dir;
    const std::string data = RandomBytes(50000, 4);
    WriteFile(dir / "data.bin", data);
    ASSERT_EQ(RunPar2(dir.Path(), "create -s4096 -c2 -n1 set.par2 data.bin"), 0);
    // Relies on names in order: data.bin, set.par2, then the volume. The next line makes sure of
    // it.
    const std::string volume = FilesIn(dir.Path())[2];
    ASSERT_EQ(volume, "set.vol0+2.par2");
    std::string bytes = ReadFile(dir / volume);
    bytes[100] ^= 1; // in the data of the first recovery slice
    WriteFile(dir / volume, bytes);
    std::string damaged = data;
    // Bytes 0 and 10000 lie in slices 0 and 2 of 4096 bytes. Two slices are thus damaged, while
    // one of the two recovery slices is left.
    damaged[0] ^= 1;
    damaged[10000] ^= 1;
    WriteFile(dir / "data.bin", damaged);
    const TFolderReport report = RepairFolder(dir.Path());
    EXPECT_THAT(Worded(report.Problems),
                ElementsAreArray(std::vector<std::string>{
                    "set.vol0+2.par2: the packet at offset 0 does not match its MD5; "
                    "it is not used"}));
    ASSERT_EQ(report.Sets.size(), 1u);
    EXPECT_EQ(report.Sets[0].RecoverySlices, 1u);
    // 2 damaged slices less 1 usable recovery slice.
    EXPECT_EQ(report.Sets[0].NeedMore, 1u);
    // A repair that cannot be completed leaves the damaged file as it was.
    EXPECT_EQ(ReadFile(dir / "data.bin"), damaged);
}

TEST(ScanPackets, CountsDamagedPacketsPastTheProblemsItTells) {
    TTempDir dir;
    std::string bytes;
    // 62 is under 64 and no multiple of 4, so each of the 25 copies counts as damaged, and the
    // scan must go on to the next one after it.
    for (int i = 0; i < 25; ++i)
        bytes += WithLength(Good.Main, 62);
    WriteFile(dir / "h.par2", bytes);
    const TPacketScan scan = ScanPackets(dir / "h.par2", "h.par2");
    EXPECT_EQ(scan.Damaged, 25u);
    // The list of problems stops at 20, the count does not.
    EXPECT_EQ(scan.Problems.size(), 20u);
    const TSetScan sets = ReadRecoverySets(dir.Path());
    // The total comes as a last line, so that the cut list does not pass for the whole.
    EXPECT_EQ(Worded(sets.Problems).back(), "h.par2: 25 damaged packets in all");
    EXPECT_EQ(sets.DamagedPackets, 25u);
}

TEST(ReadRecoverySets, ChecksTheMd5sOfManyPacketsOnEveryCore) {
    // 20 recovery slices of 64 KiB: enough for the packets to be checked on several threads.
    TTempDir dir;
    // The file has 3 << 16 bytes, which is 3 input slices of 65536.
    const TPar2Set set =
        MakePar2Set({{"big.bin", RandomBytes(3 << 16, 24)}}, 1 << 16,
                    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19});
    std::string bytes = set.Main + set.Descs[0] + set.Descs[1];
    for (const std::string& packet : set.Recovery)
        bytes += packet;
    // Seven packets back from the end is the one of exponent 13. It has others on both sides, so a
    // finding put to the wrong packet would show in the offset.
    const std::size_t damaged = bytes.size() - set.Recovery[0].size() * 7;
    // Slice data begins at byte 68, after header and exponent, so byte 100 is in it.
    bytes[damaged + 100] ^= 1;
    WriteFile(dir / "big.par2", bytes);
    const TSetScan scan = ReadRecoverySets(dir.Path());
    EXPECT_THAT(Worded(scan.Problems),
                ElementsAreArray({"big.par2: the packet at offset " + std::to_string(damaged) +
                                  " does not match its MD5; it is not used"}));
    ASSERT_EQ(scan.Sets.size(), 1u);
    // 19 of the 20: one wrong packet must not cost its neighbours.
    EXPECT_EQ(scan.Sets[0].Recovery.size(), 19u);
}
