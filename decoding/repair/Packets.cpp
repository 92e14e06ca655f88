#include "decoding/repair/Packets.h"
#include "decoding/fields/Names.h"
#include "decoding/repair/RepairFiles.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr std::size_t ScanChunk = 1 << 20;

TPacketType TypeOf(std::string_view type) {
    static const std::pair<std::string_view, TPacketType> types[] = {
        {{"PAR 2.0\0Main\0\0\0\0", 16}, TPacketType::Main},
        {{"PAR 2.0\0FileDesc", 16}, TPacketType::FileDesc},
        {{"PAR 2.0\0IFSC\0\0\0\0", 16}, TPacketType::Ifsc},
        {{"PAR 2.0\0RecvSlic", 16}, TPacketType::RecvSlic},
        {{"PAR 2.0\0Creator\0", 16}, TPacketType::Creator},
    };
    for (const auto& [name, value] : types)
        if (type == name)
            return value;
    return TPacketType::Other;
}

std::uint64_t Le64(const char* p) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(p[i]);
    return value;
}

// Finds the packet magic in a file from offset on, reading it a chunk at a time.
class TMagicFinder {
  public:
    TMagicFinder(int fd, const std::string& path, std::uint64_t size)
        : FFd(fd), FPath(path), FSize(size), FBuffer(ScanChunk) {}

    // The offset of the next magic at or after from, or the file's size.
    std::uint64_t Next(std::uint64_t from) {
        while (from + Par2Magic.size() <= FSize) {
            if (from < FStart || from + Par2Magic.size() > FStart + FFilled)
                Load(from);
            const char* begin = FBuffer.data() + (from - FStart);
            const char* end = FBuffer.data() + FFilled;
            const auto* found = std::search(begin, end, Par2Magic.begin(), Par2Magic.end());
            if (found != end)
                return FStart + static_cast<std::uint64_t>(found - FBuffer.data());
            // The last bytes may open a magic that the next chunk completes.
            from = FStart + FFilled - (Par2Magic.size() - 1);
            if (FStart + FFilled >= FSize)
                break;
        }
        return FSize;
    }

  private:
    void Load(std::uint64_t from) {
        FStart = from;
        FFilled = ReadAt(FFd, FPath, from, FBuffer.data(), FBuffer.size());
    }

    int FFd;
    const std::string& FPath;
    std::uint64_t FSize;
    std::vector<char> FBuffer;
    std::uint64_t FStart = 0;
    std::size_t FFilled = 0;
};

} // namespace

bool IsPar2File(const std::string& path) {
    const TDescriptor file = OpenForReading(path);
    char start[8];
    return ReadAt(file.Get(), path, 0, start, sizeof start) == sizeof start &&
           std::string_view(start, sizeof start) == Par2Magic;
}

TPacketScan ScanPackets(const std::string& path, const std::string& name) {
    const TDescriptor file = OpenForReading(path);
    const std::uint64_t size = SizeOf(file.Get(), path);
    TPacketScan scan;
    const auto damaged = [&](std::uint64_t offset, const std::string& why) {
        ++scan.Damaged;
        if (scan.Problems.size() < MaxScanProblems)
            scan.Problems.push_back(name + ": the packet at offset " + std::to_string(offset) +
                                    " " + why + "; it is not used");
    };
    TMagicFinder finder(file.Get(), path, size);
    std::vector<char> chunk(ScanChunk);
    for (std::uint64_t at = finder.Next(0); at < size; at = finder.Next(at)) {
        char header[Par2HeaderSize];
        if (ReadAt(file.Get(), path, at, header, sizeof header) < sizeof header) {
            damaged(at, "is cut off by the end of the file");
            break;
        }
        const std::uint64_t length = Le64(header + 8);
        if (length < Par2HeaderSize || length % 4 != 0 || length > size - at) {
            damaged(at, length > size - at ? "is longer than the rest of the file"
                                           : "has a length that is not a multiple of 4 of at "
                                             "least 64 bytes");
            at += Par2Magic.size();
            continue;
        }
        const TPacketType type = TypeOf(std::string_view(header + 48, 16));
        const bool held = type != TPacketType::RecvSlic && type != TPacketType::Other;
        if (held && length > MaxHeldPacket) {
            damaged(at, "is longer than any such packet can be");
            at += Par2Magic.size();
            continue;
        }
        // The MD5 covers the set ID, the type and the body.
        TMd5 md5;
        md5.Update(header + 32, 32);
        std::string body;
        for (std::uint64_t done = Par2HeaderSize; done < length;) {
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), length - done));
            if (ReadAt(file.Get(), path, at + done, chunk.data(), want) < want)
                throw ERepairError("Could not read " + QuoteInput(path) +
                                   ": it changed while it was read");
            md5.Update(chunk.data(), want);
            if (held || (type == TPacketType::RecvSlic && done == Par2HeaderSize))
                body.append(chunk.data(), held ? want : std::min<std::size_t>(want, 4));
            done += want;
        }
        TMd5Hash stated;
        std::memcpy(stated.data(), header + 16, stated.size());
        if (md5.Finish() != stated) {
            damaged(at, "does not match its MD5");
            at += Par2Magic.size();
            continue;
        }
        TPacket packet;
        std::memcpy(packet.SetId.data(), header + 32, 16);
        packet.Type = type;
        packet.Offset = at;
        packet.Length = length;
        packet.Body = std::move(body);
        if (type != TPacketType::Other)
            scan.Packets.push_back(std::move(packet));
        at += length;
    }
    return scan;
}
