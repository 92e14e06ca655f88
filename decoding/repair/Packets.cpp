#include "decoding/repair/Packets.h"
#include "decoding/fields/Names.h"
#include "decoding/repair/RepairFiles.h"
#include "decoding/repair/Workers.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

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
        : FFd(fd), FPath(path), FSize(size) {}

    // The offset of the next magic at or after from, or the file's size.
    std::uint64_t Next(std::uint64_t from) {
        // Packets mostly follow each other: one right there is found without reading a chunk.
        if (from + Par2Magic.size() <= FSize &&
            (from < FStart || from + Par2Magic.size() > FStart + FFilled)) {
            char start[Par2Magic.size()];
            if (ReadAt(FFd, FPath, from, start, sizeof start) == sizeof start &&
                std::string_view(start, sizeof start) == Par2Magic)
                return from;
        }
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
        FBuffer.resize(ScanChunk);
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
    const std::optional<TDescriptor> file = OpenIfReadable(path);
    char start[8];
    return file && ReadAt(file->Get(), path, 0, start, sizeof start) == sizeof start &&
           std::string_view(start, sizeof start) == Par2Magic;
}

namespace {

// A packet whose header holds up, before its MD5 is known.
struct TCandidate {
    std::uint64_t At = 0, Length = 0;
    TPacketType Type = TPacketType::Other;
    bool Held = false;
    char Header[Par2HeaderSize];
    bool Sound = false;
    // Taken as it is, its MD5 left for later.
    bool Unverified = false;
    std::string Body;
};

// Reads the candidate's packet with its own descriptor, checks its MD5 and keeps its body.
void Hash(const std::string& path, int fd, std::vector<char>& chunk, TCandidate& c) {
    // The MD5 covers the set ID, the type and the body.
    TMd5 md5;
    md5.Update(c.Header + 32, 32);
    for (std::uint64_t done = Par2HeaderSize; done < c.Length;) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), c.Length - done));
        if (ReadAt(fd, path, c.At + done, chunk.data(), want) < want)
            throw ERepairError(
                TFinding{.Kind = TFact::RepairReadFailed, .Name = path, .Why = TWhy::Changed});
        md5.Update(chunk.data(), want);
        if (c.Held || (c.Type == TPacketType::RecvSlic && done == Par2HeaderSize))
            c.Body.append(chunk.data(), c.Held ? want : std::min<std::size_t>(want, 4));
        done += want;
    }
    TMd5Hash stated;
    std::memcpy(stated.data(), c.Header + 16, stated.size());
    c.Sound = md5.Finish() == stated;
}

// Checks the candidates' MD5s, on every core when there is much to read: each job is a file's
// path and a candidate of it.
void HashAll(std::vector<std::pair<const std::string*, TCandidate*>>& jobs) {
    std::uint64_t bytes = 0, longest = 0;
    for (const auto& [path, c] : jobs) {
        bytes += c->Length;
        longest = std::max(longest, c->Length);
    }
    const std::size_t chunkSize =
        static_cast<std::size_t>(std::min<std::uint64_t>(ScanChunk, longest));
    // A thread for each half MiB or so: starting one costs more than hashing less.
    const unsigned threads = static_cast<unsigned>(
        std::min<std::uint64_t>({ThreadsFor(0), jobs.size(), bytes / (ScanChunk / 2)}));
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureMutex;
    const auto job = [&](unsigned) {
        try {
            // Each thread reads with descriptors of its own, one file at a time.
            const std::string* openPath = nullptr;
            TDescriptor own;
            std::vector<char> chunk(chunkSize);
            for (std::size_t k = next++; k < jobs.size(); k = next++) {
                if (jobs[k].first != openPath) {
                    own = OpenForReading(*jobs[k].first);
                    openPath = jobs[k].first;
                }
                Hash(*openPath, own.Get(), chunk, *jobs[k].second);
            }
        } catch (...) {
            const std::lock_guard lock(failureMutex);
            if (!failure)
                failure = std::current_exception();
            next = jobs.size();
        }
    };
    if (threads < 2) {
        job(0);
    } else {
        TWorkers workers(threads);
        workers.Start(job);
        workers.Wait();
    }
    if (failure)
        std::rethrow_exception(failure);
}

// One file's scan while it goes on.
struct TFileScan {
    TFileScan(std::string path, std::string name, bool checkRecovery)
        : Path(std::move(path)), Name(std::move(name)), CheckRecovery(checkRecovery),
          File(OpenForReading(Path)), Size(SizeOf(File.Get(), Path)),
          Finder(File.Get(), Path, Size) {}

    struct TEvent {
        std::size_t Candidate;
        std::uint64_t At;
        std::optional<TFact> Why; // none for a candidate
    };

    const std::string Path, Name;
    const bool CheckRecovery;
    const TDescriptor File;
    const std::uint64_t Size;
    TMagicFinder Finder;
    TPacketScan Scan;
    // Where the next walk starts, and whether one is due.
    std::uint64_t From = 0;
    bool Due = true;
    std::vector<TEvent> Events;
    std::vector<TCandidate> Candidates;

    void Damaged(std::uint64_t offset, TFact why) {
        ++Scan.Damaged;
        if (Scan.Problems.size() < MaxScanProblems)
            Scan.Problems.push_back(
                {.Kind = why, .Name = Name, .Found = static_cast<std::int64_t>(offset)});
    }

    // Takes every packet from From on to be sound, to be skipped whole.
    void Walk() {
        Events.clear();
        Candidates.clear();
        for (std::uint64_t at = Finder.Next(From); at < Size; at = Finder.Next(at)) {
            TCandidate c;
            if (ReadAt(File.Get(), Path, at, c.Header, sizeof c.Header) < sizeof c.Header) {
                Events.push_back({0, at, TFact::PacketCutOff});
                break;
            }
            const std::uint64_t length = Le64(c.Header + 8);
            if (length < Par2HeaderSize || length % 4 != 0 || length > Size - at) {
                Events.push_back(
                    {0, at, length > Size - at ? TFact::PacketPastEnd : TFact::PacketLengthWrong});
                at += Par2Magic.size();
                continue;
            }
            c.At = at;
            c.Length = length;
            c.Type = TypeOf(std::string_view(c.Header + 48, 16));
            c.Held = c.Type != TPacketType::RecvSlic && c.Type != TPacketType::Other;
            if (c.Held && length > MaxHeldPacket) {
                Events.push_back({0, at, TFact::PacketTooLong});
                at += Par2Magic.size();
                continue;
            }
            if (c.Type == TPacketType::RecvSlic && !CheckRecovery && length >= Par2HeaderSize + 4) {
                // Only its exponent is read.
                char exponent[4];
                if (ReadAt(File.Get(), Path, at + Par2HeaderSize, exponent, 4) < 4)
                    throw ERepairError(TFinding{
                        .Kind = TFact::RepairReadFailed, .Name = Path, .Why = TWhy::Changed});
                c.Body.assign(exponent, 4);
                c.Sound = c.Unverified = true;
            }
            Events.push_back({Candidates.size(), at, std::nullopt});
            Candidates.push_back(std::move(c));
            at += length;
        }
    }

    // Takes the walk's packets up to the first whose MD5 fails, which sends the scan back to look
    // for the next magic within it.
    void Settle() {
        Due = false;
        for (const TEvent& event : Events) {
            if (event.Why) {
                Damaged(event.At, *event.Why);
                continue;
            }
            TCandidate& c = Candidates[event.Candidate];
            if (!c.Sound) {
                Damaged(c.At, TFact::PacketMd5Mismatch);
                From = c.At + Par2Magic.size();
                Due = true;
                return;
            }
            TPacket packet;
            std::memcpy(packet.SetId.data(), c.Header + 32, 16);
            packet.Type = c.Type;
            packet.Offset = c.At;
            packet.Length = c.Length;
            packet.Body = std::move(c.Body);
            packet.Verified = !c.Unverified;
            if (c.Type != TPacketType::Other)
                Scan.Packets.push_back(std::move(packet));
        }
    }
};

// Scans the files of a group to their ends.
void ScanGroup(std::vector<std::unique_ptr<TFileScan>>& scans);

} // namespace

std::vector<TPacketScan>
ScanPacketFiles(const std::vector<std::pair<std::string, std::string>>& files, bool checkRecovery) {
    // The files' packets are hashed a group of files at a time, so that small files keep the
    // cores busy too; the group bounds the descriptors and buffers held.
    constexpr std::size_t Group = 16;
    std::vector<TPacketScan> result;
    for (std::size_t first = 0; first < files.size(); first += Group) {
        std::vector<std::unique_ptr<TFileScan>> scans;
        for (std::size_t f = first; f < std::min(files.size(), first + Group); ++f)
            scans.push_back(
                std::make_unique<TFileScan>(files[f].first, files[f].second, checkRecovery));
        ScanGroup(scans);
        for (const auto& scan : scans)
            result.push_back(std::move(scan->Scan));
    }
    return result;
}

namespace {

void ScanGroup(std::vector<std::unique_ptr<TFileScan>>& scans) {
    for (bool due = true; due;) {
        std::vector<std::pair<const std::string*, TCandidate*>> jobs;
        for (const auto& scan : scans)
            if (scan->Due) {
                scan->Walk();
                for (TCandidate& c : scan->Candidates)
                    if (!c.Unverified)
                        jobs.emplace_back(&scan->Path, &c);
            }
        HashAll(jobs);
        due = false;
        for (const auto& scan : scans)
            if (scan->Due) {
                scan->Settle();
                due = due || scan->Due;
            }
    }
}

} // namespace

std::vector<bool> PacketsSound(const std::vector<TPacketPlace>& places) {
    std::vector<TCandidate> candidates(places.size());
    std::vector<std::pair<const std::string*, TCandidate*>> jobs;
    for (std::size_t k = 0; k < places.size(); ++k) {
        const TPacketPlace& place = places[k];
        TCandidate& c = candidates[k];
        c.At = place.Offset;
        c.Length = place.Length;
        c.Type = TPacketType::RecvSlic;
        const TDescriptor file = OpenForReading(*place.Path);
        if (place.Length < Par2HeaderSize || ReadAt(file.Get(), *place.Path, place.Offset, c.Header,
                                                    sizeof c.Header) < sizeof c.Header)
            throw ERepairError(TFinding{
                .Kind = TFact::RepairReadFailed, .Name = *place.Path, .Why = TWhy::Changed});
        jobs.emplace_back(place.Path, &c);
    }
    HashAll(jobs);
    std::vector<bool> sound;
    for (const TCandidate& c : candidates)
        sound.push_back(c.Sound);
    return sound;
}

TPacketScan ScanPackets(const std::string& path, const std::string& name) {
    return std::move(ScanPacketFiles({{path, name}}).front());
}
