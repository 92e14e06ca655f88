/*
 * Turns the PAR2 files of a folder into recovery sets. Packets are scanned from the files that
 * open with the magic, grouped by set ID in order of first appearance, and handed group by group
 * to a builder, which checks them against the group's main packet and yields either a set or the
 * finding that rules it out. Sets that name a common file are then dropped. A read that skips the
 * recovery slices' MD5s can leave slices marked unverified, to be passed or failed together later.
 * The scan and the builders put their findings in one shared list.
 */
#include "decoding/repair/RecoverySet.h"
#include "decoding/fields/Names.h"
#include "decoding/repair/Packets.h"
#include "decoding/repair/RepairFiles.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>

namespace {

// Reads a little-endian number of size bytes, at most 8, from its top byte down: 04 01 00 00 gives
// 0x104, or 260. Bounds are not checked here, so callers compare the body's length first.
std::uint64_t Le(const std::string& bytes, std::size_t at, int size) {
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// The 16 bytes from at on must lie within bytes; nothing here checks it.
TMd5Hash HashAt(const std::string& bytes, std::size_t at) {
    TMd5Hash hash;
    std::memcpy(hash.data(), bytes.data() + at, hash.size());
    return hash;
}

// The first 8 digits of an ID, by which a set and its files are told.
std::string ShortId(const TMd5Hash& id) {
    return HexOf(id).substr(0, 8);
}

// A name must stay a single component inside the folder. The explicit length of 3 keeps the NUL
// among the characters looked for; without it the string would end before it.
bool IsSafeName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// A packet with the file it came from, since a recovery slice's data stays on disk and is found
// again by path and offset.
struct TFoundPacket {
    TPacket Packet;
    std::string Path;
};

// Builds one set from its packets, or says why it cannot be used.
class TSetBuilder {
  public:
    TSetBuilder(const TMd5Hash& id, const std::string& folder, std::vector<TFinding>& problems)
        : FProblems(problems) {
        FSet.Id = id;
        FSet.Folder = folder;
    }

    void Add(TFoundPacket found) { FPackets.push_back(std::move(found)); }

    bool Build() {
        // This and the maps below point into FPackets, so no packet may be added while Build runs.
        const TPacket* main = nullptr;
        for (const auto& found : FPackets)
            if (found.Packet.Type == TPacketType::Main) {
                main = &found.Packet;
                break;
            }
        if (main == nullptr)
            return Refuse({.Kind = TFact::SetMainMissing});
        // The set ID is the MD5 of the main packet's body, so a match ties the slice size and file
        // list read below to this set.
        if (Md5Of(main->Body.data(), main->Body.size()) != FSet.Id)
            return Refuse({.Kind = TFact::SetMainWrongId});
        // 8 bytes of slice size, 4 of file count, then 16 for each file ID: a body of 44 bytes
        // lists two files.
        if (main->Body.size() < 12 || (main->Body.size() - 12) % 16 != 0)
            return Refuse({.Kind = TFact::SetMainWrongLength});
        FSet.SliceSize = Le(main->Body, 0, 8);
        if (FSet.SliceSize == 0 || FSet.SliceSize % 4 != 0 || FSet.SliceSize > MaxSliceSize)
            return Refuse({.Kind = TFact::SetSliceSizeWrong,
                           .Found = static_cast<std::int64_t>(FSet.SliceSize),
                           .Expected = MaxSliceSize});
        const std::uint64_t count = Le(main->Body, 8, 4);
        const std::size_t listed = (main->Body.size() - 12) / 16;
        if (count > listed)
            return Refuse({.Kind = TFact::SetFilesUncounted});
        // Repeated IDs collapse in the set, so a size below listed shows a duplicate. The set also
        // tells this set's packets from strangers further down.
        std::set<TMd5Hash> ids;
        for (std::size_t i = 0; i < listed; ++i)
            ids.insert(HashAt(main->Body, 12 + 16 * i));
        if (ids.size() != listed)
            return Refuse({.Kind = TFact::SetFileListedTwice});

        // Both maps are keyed by file ID, and emplace keeps the first packet for an ID, so
        // repeated copies are passed over without a finding.
        std::map<TMd5Hash, const TPacket*> descs, checksums;
        for (const auto& found : FPackets) {
            const TPacket& packet = found.Packet;
            if (packet.Type != TPacketType::FileDesc && packet.Type != TPacketType::Ifsc)
                continue;
            if (packet.Body.size() < 16)
                continue;
            const TMd5Hash fileId = HashAt(packet.Body, 0);
            if (!ids.contains(fileId)) {
                Problem({.Kind = packet.Type == TPacketType::Ifsc ? TFact::SetChecksumsStranger
                                                                  : TFact::SetDescStranger});
                continue;
            }
            (packet.Type == TPacketType::Ifsc ? checksums : descs).emplace(fileId, &packet);
        }

        std::set<std::string> names;
        std::uint64_t slices = 0;
        // The main packet's order of files sets the numbering of input slices, so files must be
        // taken in this order and not in that of their descriptions.
        for (std::size_t i = 0; i < listed; ++i) {
            TSetFile file;
            file.Id = HashAt(main->Body, 12 + 16 * i);
            // The files after the counted ones are listed without slices, as empty files are.
            file.Protected = i < count;
            const auto desc = descs.find(file.Id);
            if (desc == descs.end() && !file.Protected) {
                Problem({.Kind = TFact::SetUnprotectedDescMissing, .Other = ShortId(file.Id)});
                continue;
            }
            // Without its length a protected file's slice count is unknown, and so is the number
            // of every slice after it: the whole set is refused, not just the file.
            if (desc == descs.end())
                return Refuse({.Kind = TFact::SetDescMissing, .Other = ShortId(file.Id)});
            const std::string& body = desc->second->Body;
            // The fixed part is the file ID, two MD5s and an 8-byte length, 56 bytes in all; the
            // name fills the rest, padded with NULs.
            if (body.size() < 56)
                return Refuse({.Kind = TFact::SetDescTooShort});
            file.Md5 = HashAt(body, 16);
            file.Md5First16k = HashAt(body, 32);
            file.Length = Le(body, 48, 8);
            file.Name = body.substr(56);
            while (!file.Name.empty() && file.Name.back() == '\0')
                file.Name.pop_back();
            // The file ID hashes the 16 KiB MD5, the length and the name without its padding.
            if (Md5Of(body.data() + 32, body.size() - 32 - (body.size() - 56 - file.Name.size())) !=
                file.Id)
                return Refuse({.Kind = TFact::SetDescWrongId});
            // Names carry no character set: the set's are read as the decoder reads a post's, so
            // that joyst\xE9ck.jpg names the joystéck.jpg a run wrote.
            file.Name = DesktopName(file.Name);
            // Checked on the converted name, as that is the one kept in the set; the ID above had
            // to be checked on the raw bytes first.
            if (!IsSafeName(file.Name))
                return Refuse({.Kind = TFact::SetNameLeaves, .Name = file.Name});
            if (!names.insert(file.Name).second)
                return Refuse({.Kind = TFact::SetNameTwice, .Name = file.Name});
            // Must come before the rounding up below, where a length near 2^64 would wrap round to
            // a small slice count.
            if (file.Length > std::uint64_t{MaxInputSlices} * MaxSliceSize)
                return Refuse({.Kind = TFact::SetLengthImpossible,
                               .Name = file.Name,
                               .Found = static_cast<std::int64_t>(file.Length)});
            // Rounds up, as a last partial slice counts as one: length 10 with slice size 4 gives
            // 13 / 4 = 3. An empty file gives 0.
            const std::uint64_t fileSlices =
                file.Protected ? (file.Length + FSet.SliceSize - 1) / FSet.SliceSize : 0;
            slices += fileSlices;
            if (slices > MaxInputSlices)
                return Refuse({.Kind = TFact::SetTooManySlices, .Expected = MaxInputSlices});
            // The running total already includes this file, so its own count is taken off again:
            // files of 3 and 2 slices start at 0 and 3.
            file.FirstSlice = static_cast<std::uint32_t>(slices - fileSlices);
            file.SliceCount = static_cast<std::uint32_t>(fileSlices);
            if (const auto sums = checksums.find(file.Id);
                file.Protected && sums != checksums.end()) {
                // After the file ID come 20 bytes a slice, an MD5 and a 4-byte number, so 3 slices
                // need exactly 76 bytes. A list of another length is reported and Slices stays
                // empty, but the file remains in the set.
                const std::string& list = sums->second->Body;
                if (list.size() != 16 + 20 * fileSlices)
                    Problem({.Kind = TFact::SetChecksumsUnfit, .Name = file.Name});
                else
                    for (std::size_t s = 0; s < fileSlices; ++s)
                        file.Slices.push_back(
                            {HashAt(list, 16 + 20 * s),
                             static_cast<std::uint32_t>(Le(list, 16 + 20 * s + 16, 4))});
            } else if (fileSlices > 0) {
                Problem({.Kind = TFact::SetChecksumsMissing, .Name = file.Name});
            }
            FSet.Files.push_back(std::move(file));
        }
        FSet.InputSlices = static_cast<std::uint32_t>(slices);

        std::set<std::uint32_t> exponents;
        for (const auto& found : FPackets) {
            const TPacket& packet = found.Packet;
            if (packet.Type != TPacketType::RecvSlic)
                continue;
            // Body holds just the exponent, so the slice's size is judged by the packet's whole
            // length: with slices of 1024 bytes it must be 64 + 4 + 1024 = 1092.
            if (packet.Body.size() < 4 || packet.Length != Par2HeaderSize + 4 + FSet.SliceSize) {
                Problem({.Kind = TFact::SetSliceWrongLength});
                continue;
            }
            const auto exponent = static_cast<std::uint32_t>(Le(packet.Body, 0, 4));
            if (exponent >= ExponentLimit) {
                Problem({.Kind = TFact::SetExponentOutOfRange, .Found = exponent});
                continue;
            }
            // The first slice with an exponent is kept; a second would repeat the same equation
            // and help to rebuild nothing more.
            if (!exponents.insert(exponent).second) {
                Problem({.Kind = TFact::SetExponentTwice, .Found = exponent});
                continue;
            }
            // The offset stored is that of the slice's data, past header and exponent;
            // RecoverySlicesSound subtracts the same amount to get back to the packet.
            FSet.Recovery.push_back(
                {exponent, found.Path, packet.Offset + Par2HeaderSize + 4, packet.Verified});
        }
        return true;
    }

    // Complete only once Build has returned true; after a refusal it is filled up to the point of
    // failure.
    TRecoverySet& Set() { return FSet; }

  private:
    // Gives false so that Build can report and leave in one statement.
    bool Refuse(TFinding why) {
        Problem(std::move(why));
        return false;
    }
    void Problem(TFinding what) {
        what.Text = ShortId(FSet.Id);
        FProblems.push_back(std::move(what));
    }

    std::vector<TFinding>& FProblems;
    TRecoverySet FSet;
    std::vector<TFoundPacket> FPackets;
};

} // namespace

// Uses lstat, so symbolic links are left out even when they lead to regular files, as are entries
// that cannot be examined. Sorting makes the result independent of directory order, which matters
// because the first of several equal packets wins.
std::vector<std::string> RegularFilesIn(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        throw ERepairError(
            TFinding{.Kind = TFact::RepairListFailed, .Name = folder, .Error = errno});
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        struct stat info {};
        if (lstat(PathIn(folder, name).c_str(), &info) == 0 && S_ISREG(info.st_mode))
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

TSetScan ReadRecoverySets(const std::string& folder) {
    return ReadRecoverySets(folder, RegularFilesIn(folder));
}

namespace {

// The sets of the named files, their recovery slices checked or not.
TSetScan ReadSets(const std::string& folder, const std::vector<std::string>& names,
                  bool checkRecovery);

} // namespace

TSetScan ReadRecoverySets(const std::string& folder, const std::vector<std::string>& names) {
    return ReadSets(folder, names, true);
}

TSetScan ReadRecoverySetsUnverified(const std::string& folder,
                                    const std::vector<std::string>& names) {
    return ReadSets(folder, names, false);
}

// All or nothing: one unsound slice gives false and leaves every flag as it was. With nothing left
// unverified the answer is true. The places point at the slices' own paths, so set.Recovery must
// not change during the check.
bool RecoverySlicesSound(TRecoverySet& set) {
    std::vector<TPacketPlace> places;
    for (const TRecoverySlice& slice : set.Recovery)
        if (!slice.Verified)
            places.push_back({&slice.Path, slice.Offset - Par2HeaderSize - 4,
                              Par2HeaderSize + 4 + set.SliceSize});
    const std::vector<bool> sound = PacketsSound(places);
    if (std::find(sound.begin(), sound.end(), false) != sound.end())
        return false;
    for (TRecoverySlice& slice : set.Recovery)
        slice.Verified = true;
    return true;
}

namespace {

TSetScan ReadSets(const std::string& folder, const std::vector<std::string>& names,
                  bool checkRecovery) {
    TSetScan scan;
    std::map<TMd5Hash, std::vector<TFoundPacket>> bySet;
    // A map iterates by ID, so the order in which sets first appear is kept apart.
    std::vector<TMd5Hash> order;
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::string& name : names) {
        const std::string path = PathIn(folder, name);
        if (!IsPar2File(path))
            continue;
        scan.Par2Files.push_back(name);
        files.emplace_back(path, name);
    }
    std::vector<TPacketScan> scanned = ScanPacketFiles(files, checkRecovery);
    for (std::size_t f = 0; f < files.size(); ++f) {
        const std::string& path = files[f].first;
        const std::string& name = files[f].second;
        TPacketScan& packets = scanned[f];
        scan.DamagedPackets += packets.Damaged;
        for (TFinding& problem : packets.Problems)
            scan.Problems.push_back(std::move(problem));
        // The findings of a file are capped, the count is not: 25 damaged packets give 20 findings
        // and this one with the total of 25.
        if (packets.Damaged > packets.Problems.size())
            scan.Problems.push_back({.Kind = TFact::PacketsDamaged,
                                     .Name = name,
                                     .Total = static_cast<std::int64_t>(packets.Damaged)});
        for (TPacket& packet : packets.Packets) {
            auto& list = bySet[packet.SetId];
            if (list.empty())
                order.push_back(packet.SetId);
            list.push_back({std::move(packet), path});
        }
    }
    // An unverified packet in a group without a main packet may be a damaged one of another set.
    if (!checkRecovery)
        for (const auto& entry : bySet) {
            // The set ID is among the bytes the MD5 covers, so an unchecked packet may carry a
            // wrong one and form a group of its own. Everything gathered so far is dropped and
            // read again with checks on, which cannot come back here.
            const auto& list = entry.second;
            const auto has = [&](auto test) { return std::any_of(list.begin(), list.end(), test); };
            if (!has([](const TFoundPacket& f) { return f.Packet.Type == TPacketType::Main; }) &&
                has([](const TFoundPacket& f) { return !f.Packet.Verified; }))
                return ReadSets(folder, names, true);
        }
    std::vector<TRecoverySet> sets;
    for (const TMd5Hash& id : order) {
        TSetBuilder builder(id, folder, scan.Problems);
        for (TFoundPacket& found : bySet[id])
            builder.Add(std::move(found));
        if (builder.Build())
            sets.push_back(std::move(builder.Set()));
    }
    if (sets.size() > 1) {
        scan.Problems.push_back(
            {.Kind = TFact::FolderSets, .Total = static_cast<std::int64_t>(sets.size())});
        // Two sets that name one file would each repair it their own way: neither is used.
        std::map<std::string, std::size_t> owners;
        // owners keeps the first set to claim a name, and each later claimant is marked along with
        // it: if sets 0, 1 and 2 all name one file, all three are marked.
        std::set<std::size_t> clashing;
        for (std::size_t s = 0; s < sets.size(); ++s)
            for (const TSetFile& file : sets[s].Files) {
                const auto [it, fresh] = owners.emplace(file.Name, s);
                if (!fresh && it->second != s) {
                    clashing.insert(s);
                    clashing.insert(it->second);
                }
            }
        for (const std::size_t s : clashing)
            scan.Problems.push_back({.Kind = TFact::SetNamesClash, .Text = ShortId(sets[s].Id)});
        for (std::size_t s = 0; s < sets.size(); ++s)
            if (!clashing.contains(s))
                scan.Sets.push_back(std::move(sets[s]));
    } else {
        // With one set or none there is nothing to clash.
        scan.Sets = std::move(sets);
    }
    return scan;
}

} // namespace
