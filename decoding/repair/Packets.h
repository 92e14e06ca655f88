#pragma once

// The packets of a PAR2 file. A file is a string of packets, each opened by the magic
// "PAR2\0PKT", with anything between them skipped; a packet whose length or MD5 is wrong is
// damaged, counted and left out, and the scan goes on at the next magic.

#include "decoding/Report.h"
#include "decoding/repair/Md5.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

inline constexpr std::string_view Par2Magic{"PAR2\0PKT", 8};
inline constexpr std::size_t Par2HeaderSize = 64;
// The longest packet other than a recovery slice that is read into memory: room for the
// checksums of 32768 slices with margin, and names far longer than any file system allows.
inline constexpr std::uint64_t MaxHeldPacket = 4u << 20;

enum class TPacketType { Main, FileDesc, Ifsc, RecvSlic, Creator, Other };

struct TPacket {
    TMd5Hash SetId{};
    TPacketType Type = TPacketType::Other;
    // Where the packet starts in its file, and its whole length.
    std::uint64_t Offset = 0;
    std::uint64_t Length = 0;
    // The body after the 64-byte header; for a recovery slice only its exponent (4 bytes), as its
    // data is read from the file when it is used.
    std::string Body;
    // false for a recovery slice whose MD5 is left to be checked when it is needed.
    bool Verified = true;
};

struct TPacketScan {
    std::vector<TPacket> Packets;
    // Packets left out for a wrong length or MD5.
    std::size_t Damaged = 0;
    // What was wrong with them, one each, at most MaxScanProblems of them.
    std::vector<TFinding> Problems;
};

inline constexpr std::size_t MaxScanProblems = 20;

// Whether the file at path starts with the packet magic: how a PAR2 file is told from the others
// in a folder, whatever its name. A file this user may not read is not one.
bool IsPar2File(const std::string& path);

// Every sound packet of the file at path, in file order; its problems name the file name, as
// bytes. Throws ERepairError when the file cannot be read.
TPacketScan ScanPackets(const std::string& path, const std::string& name);

// The same for each (path, name) of files, in their order, with the MD5s of all their packets
// checked at once on every core. Without checkRecovery, a recovery slice's packet is taken as it
// is, unverified, as though its MD5 matched: the bulk of a set's bytes are not read until they
// are needed.
std::vector<TPacketScan>
ScanPacketFiles(const std::vector<std::pair<std::string, std::string>>& files,
                bool checkRecovery = true);

// Where a packet is.
struct TPacketPlace {
    const std::string* Path = nullptr;
    std::uint64_t Offset = 0, Length = 0;
};

// Whether each packet matches its MD5, checked on every core. Throws ERepairError when a file
// cannot be read.
std::vector<bool> PacketsSound(const std::vector<TPacketPlace>& places);
