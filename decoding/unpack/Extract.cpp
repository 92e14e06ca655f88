#include "decoding/unpack/Extract.h"

#include "decoding/fields/Names.h"
#include "decoding/files/Descriptor.h"
#include "decoding/files/FileCalls.h"
#include "decoding/files/Writes.h"
#include "decoding/unpack/EntryPaths.h"

#include <archive.h>
#include <archive_entry.h>
#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <random>

namespace {

constexpr auto ReportEvery = std::chrono::milliseconds(50);
constexpr std::size_t ReadBlock = 64 * 1024;
// Every folder of the tree is entered so: a symbolic link in its place is refused, never followed.
constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::string PathIn(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.ends_with('/') ? folder + name : folder + "/" + name;
}

std::string Joined(const std::vector<std::string>& parts) {
    std::string path;
    for (const std::string& part : parts)
        path += (path.empty() ? "" : "/") + part;
    return path;
}

// libarchive gives names in the locale's character set and drops those it cannot convert, as the
// C locale of quarlin-decode or of a test cannot hold é. In a UTF-8 one every name keeps its
// bytes: names stored as UTF-16 or UTF-8 come as UTF-8, others as they are.
class TNamesAsBytes {
  public:
    TNamesAsBytes() {
        const locale_t base = duplocale(uselocale(static_cast<locale_t>(0)));
        if (base == static_cast<locale_t>(0))
            return;
        FOwn = newlocale(LC_CTYPE_MASK, "C.UTF-8", base);
        if (FOwn == static_cast<locale_t>(0)) {
            freelocale(base);
            return;
        }
        FBefore = uselocale(FOwn);
    }
    ~TNamesAsBytes() {
        if (FOwn != static_cast<locale_t>(0)) {
            uselocale(FBefore);
            freelocale(FOwn);
        }
    }
    TNamesAsBytes(const TNamesAsBytes&) = delete;
    TNamesAsBytes& operator=(const TNamesAsBytes&) = delete;

  private:
    locale_t FOwn = static_cast<locale_t>(0);
    locale_t FBefore = static_cast<locale_t>(0);
};

// The volumes of a split set (x.7z.001, x.002, ...) as the one stream they were cut from. This
// libarchive's own reading of several files crashes in its gzip filter once a second file
// follows, so only RAR volumes, each an archive of its own, are handed to it as files.
class TJoinedVolumes {
  public:
    explicit TJoinedVolumes(const std::vector<std::string>& paths) {
        for (const std::string& path : paths) {
            TDescriptor volume(open(path.c_str(), O_RDONLY | O_CLOEXEC));
            struct stat info {};
            if (!volume.IsOpen() || fstat(volume.Get(), &info) != 0) {
                FError = errno;
                return;
            }
            FStarts.push_back(FSize);
            FSize += static_cast<std::uint64_t>(info.st_size);
            FVolumes.push_back(std::move(volume));
        }
    }
    // The error of a volume that could not be opened, or read once the archive was open.
    int Error() const { return FError; }

    static la_ssize_t Read(archive* reader, void* self, const void** block) {
        auto& joined = *static_cast<TJoinedVolumes*>(self);
        *block = joined.FBuffer.data();
        if (joined.FAt >= joined.FSize)
            return 0;
        // The volume that holds the position: the last that starts at or before it.
        const std::size_t k = static_cast<std::size_t>(
            std::upper_bound(joined.FStarts.begin(), joined.FStarts.end(), joined.FAt) -
            joined.FStarts.begin() - 1);
        const ssize_t got =
            pread(joined.FVolumes[k].Get(), joined.FBuffer.data(), joined.FBuffer.size(),
                  static_cast<off_t>(joined.FAt - joined.FStarts[k]));
        if (got < 0) {
            joined.FError = errno;
            archive_set_error(reader, errno, "%s", std::strerror(errno));
            return -1;
        }
        // A volume that shrank under us ends the stream there (got is 0) rather than loop on it.
        joined.FAt += static_cast<std::uint64_t>(got);
        return got;
    }
    static la_int64_t Skip(archive*, void* self, la_int64_t request) {
        auto& joined = *static_cast<TJoinedVolumes*>(self);
        const std::uint64_t step =
            std::min(static_cast<std::uint64_t>(std::max<la_int64_t>(request, 0)),
                     joined.FSize - joined.FAt);
        joined.FAt += step;
        return static_cast<la_int64_t>(step);
    }
    static la_int64_t Seek(archive*, void* self, la_int64_t offset, int whence) {
        auto& joined = *static_cast<TJoinedVolumes*>(self);
        const la_int64_t base = whence == SEEK_SET   ? 0
                                : whence == SEEK_CUR ? static_cast<la_int64_t>(joined.FAt)
                                                     : static_cast<la_int64_t>(joined.FSize);
        const la_int64_t to = base + offset;
        if (to < 0 || static_cast<std::uint64_t>(to) > joined.FSize)
            return ARCHIVE_FATAL;
        joined.FAt = static_cast<std::uint64_t>(to);
        return to;
    }

  private:
    std::vector<TDescriptor> FVolumes;
    std::vector<std::uint64_t> FStarts;
    std::uint64_t FSize = 0, FAt = 0;
    std::vector<unsigned char> FBuffer = std::vector<unsigned char>(ReadBlock);
    int FError = 0;
};

// Whether the file at path starts as a RAR archive, whose volumes libarchive reads one by one.
bool RarVolume(const std::string& path) {
    char head[6] = {};
    const TDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    return file.IsOpen() && read(file.Get(), head, sizeof head) == sizeof head &&
           std::memcmp(head, "Rar!\x1a\x07", sizeof head) == 0;
}

using TSupport = int (*)(archive*);

// The filters this libarchive decodes itself. For one it lacks a library for (lzop, lrzip) it
// would run an outside program of that name from the PATH on the archive's bytes, so those are
// left out: such an archive is not recognised.
const std::vector<TSupport>& OwnFilters() {
    static const std::vector<TSupport> filters = [] {
        std::vector<TSupport> own;
        for (const TSupport support :
             {archive_read_support_filter_bzip2, archive_read_support_filter_compress,
              archive_read_support_filter_gzip, archive_read_support_filter_grzip,
              archive_read_support_filter_lrzip, archive_read_support_filter_lz4,
              archive_read_support_filter_lzip, archive_read_support_filter_lzma,
              archive_read_support_filter_lzop, archive_read_support_filter_rpm,
              archive_read_support_filter_uu, archive_read_support_filter_xz,
              archive_read_support_filter_zstd}) {
            archive* probe = archive_read_new();
            if (probe && support(probe) == ARCHIVE_OK)
                own.push_back(support);
            archive_read_free(probe);
        }
        return own;
    }();
    return filters;
}

bool ReadVint(const unsigned char*& at, const unsigned char* end, std::uint64_t& value) {
    value = 0;
    for (unsigned shift = 0; shift < 64 && at < end; shift += 7) {
        const unsigned char byte = *at++;
        value |= std::uint64_t{byte & 0x7Fu} << shift;
        if ((byte & 0x80) == 0)
            return true;
    }
    return false;
}

// Whether a RAR 5 volume has encrypted headers or an encrypted file. libarchive reads neither and
// says so of neither (it fails on the data as on damage), so the headers are walked here: each is
// a CRC, its size, its type and flags, then its extra area's records at its end, then its data.
bool Rar5VolumeEncrypted(int fd) {
    constexpr char Signature[] = "Rar!\x1A\x07\x01";
    constexpr std::size_t SignatureSize = sizeof Signature; // with its NUL, the signature's last
    constexpr std::uint64_t MaxHeader = 2 << 20;
    constexpr std::uint64_t ArchiveEncryption = 4, File = 2, Service = 3, End = 5;
    constexpr std::uint64_t FileEncryption = 1;
    char signature[SignatureSize];
    if (pread(fd, signature, SignatureSize, 0) != static_cast<ssize_t>(SignatureSize) ||
        std::memcmp(signature, Signature, SignatureSize) != 0)
        return false;
    std::vector<unsigned char> header;
    for (std::uint64_t at = SignatureSize;;) {
        unsigned char prefix[4 + 10];
        const ssize_t got = pread(fd, prefix, sizeof prefix, static_cast<off_t>(at));
        if (got <= 4)
            return false;
        const unsigned char* field = prefix + 4;
        std::uint64_t size = 0;
        if (!ReadVint(field, prefix + got, size) || size == 0 || size > MaxHeader)
            return false;
        const std::uint64_t start = at + static_cast<std::uint64_t>(field - prefix);
        header.resize(size);
        if (pread(fd, header.data(), size, static_cast<off_t>(start)) != static_cast<ssize_t>(size))
            return false;
        const unsigned char* next = header.data();
        const unsigned char* end = next + size;
        std::uint64_t type = 0, flags = 0, extra = 0, data = 0;
        if (!ReadVint(next, end, type) || !ReadVint(next, end, flags) ||
            ((flags & 1) && !ReadVint(next, end, extra)) ||
            ((flags & 2) && !ReadVint(next, end, data)))
            return false;
        if (type == ArchiveEncryption)
            return true;
        if ((type == File || type == Service) && extra <= static_cast<std::uint64_t>(end - next)) {
            for (const unsigned char* record = end - extra; record < end;) {
                std::uint64_t length = 0, kind = 0;
                if (!ReadVint(record, end, length) ||
                    length > static_cast<std::uint64_t>(end - record))
                    break;
                const unsigned char* after = record + length;
                if (length > 0 && ReadVint(record, after, kind) && kind == FileEncryption)
                    return true;
                record = after;
            }
        }
        if (type == End || data > std::numeric_limits<std::uint64_t>::max() - start - size)
            return false;
        at = start + size + data;
    }
}

bool Rar5Encrypted(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        const TDescriptor volume(open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (volume.IsOpen() && Rar5VolumeEncrypted(volume.Get()))
            return true;
    }
    return false;
}

struct TListed {
    std::string Name;
    bool Folder = false;
};

std::vector<TListed> ListFolder(int folder) {
    std::vector<TListed> listed;
    const int copy = fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return listed;
    DIR* stream = fdopendir(copy);
    if (!stream) {
        close(copy);
        return listed;
    }
    rewinddir(stream);
    while (const dirent* entry = readdir(stream)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        struct stat info {};
        if (entry->d_type == DT_UNKNOWN)
            isFolder = fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                       S_ISDIR(info.st_mode);
        listed.push_back({std::string(name), isFolder});
    }
    closedir(stream);
    return listed;
}

// Removes name in parent with all it holds, going down by descriptors and never following a link.
// Only two descriptors are open at a time however deep the tree: the way up is "..", which in a
// tree that only this process writes leads back where it came from.
void RemoveTree(int parent, const std::string& name) {
    TDescriptor folder(openat(parent, name.c_str(), FolderFlags));
    if (!folder.IsOpen())
        return;
    struct TLevel {
        std::string Name;
        std::vector<TListed> Rest;
    };
    std::vector<TLevel> levels{{name, ListFolder(folder.Get())}};
    while (!levels.empty()) {
        if (levels.back().Rest.empty()) {
            const std::string emptied = levels.back().Name;
            levels.pop_back();
            if (levels.empty()) {
                folder.Close();
                unlinkat(parent, emptied.c_str(), AT_REMOVEDIR);
                return;
            }
            TDescriptor up(openat(folder.Get(), "..", FolderFlags));
            if (!up.IsOpen())
                return;
            unlinkat(up.Get(), emptied.c_str(), AT_REMOVEDIR);
            folder = std::move(up);
            continue;
        }
        const TListed entry = std::move(levels.back().Rest.back());
        levels.back().Rest.pop_back();
        if (entry.Folder) {
            TDescriptor down(openat(folder.Get(), entry.Name.c_str(), FolderFlags));
            if (down.IsOpen()) {
                levels.push_back({entry.Name, ListFolder(down.Get())});
                folder = std::move(down);
                continue;
            }
        }
        unlinkat(folder.Get(), entry.Name.c_str(), 0);
    }
}

// The set's name as one folder's name, as an entry's last component would be.
std::string SetFolderName(std::string name) {
    std::replace(name.begin(), name.end(), '/', '-');
    TFact reason{};
    const auto parts = EntryComponents(name, reason);
    return parts ? parts->front() : "archive";
}

// name, or "name (n)", cut to fit a file name.
std::string Numbered(const std::string& name, int n) {
    if (n == 1)
        return name;
    const std::string suffix = " (" + std::to_string(n) + ")";
    return FitFileName(name, "", NAME_MAX - suffix.size()) + suffix;
}

std::string RandomLetters(std::size_t count) {
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof Letters - 2);
    std::string letters;
    for (std::size_t i = 0; i < count; ++i)
        letters += Letters[pick(random)];
    return letters;
}

// A count of bytes as a finding holds it; past what it holds, the most it can.
std::int64_t Count(std::uint64_t bytes) {
    return static_cast<std::int64_t>(
        std::min<std::uint64_t>(bytes, std::numeric_limits<std::int64_t>::max()));
}

// a times b, or the largest number where that is larger.
std::uint64_t Times(std::uint64_t a, std::uint64_t b) {
    std::uint64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? std::numeric_limits<std::uint64_t>::max()
                                                  : product;
}

enum class TStep { Done, NeedPassword, Encrypted, Failed, Stopped };

// Ends an attempt from anywhere within it; its lines say why.
struct TEnded {
    TStep Step;
};

struct TArchiveFree {
    void operator()(archive* reader) const { archive_read_free(reader); }
};

// One reading of the set into a temporary folder of its own, which goes again when it ends unless
// it was put in place.
class TAttempt {
  public:
    TAttempt(const TExtractRequest& request, const std::string& label, int parent,
             std::vector<std::string> paths, std::uint64_t packed,
             const std::vector<std::string>& passwords)
        : FRequest(request), FLabel(label), FParent(parent), FPaths(std::move(paths)),
          FPacked(packed), FPasswords(passwords),
          FLimit(std::max(Times(request.MaxRatio, packed), request.BombFloor)) {}
    ~TAttempt() {
        if (!FTemporary.empty()) {
            FRoot.Close();
            RemoveTree(FParent, FTemporary);
        }
    }
    TAttempt(const TAttempt&) = delete;
    TAttempt& operator=(const TAttempt&) = delete;

    std::vector<TFinding> Findings;

    // Makes the temporary folder; false, with errno set, when Parent takes none.
    bool MakeFolder(const std::string& name);
    TStep Run();
    // Renames the temporary folder to the first free name like name; false, with errno set, when
    // it cannot be.
    bool Place(const std::string& name, std::string& placed);
    void Fill(TExtractResult& result) const;
    std::uint64_t Done() const { return FDone; }

  private:
    struct TMade {
        bool Folder = false;
        bool File = false;
        std::uint64_t Bytes = 0;
    };

    const TExtractRequest& FRequest;
    const std::string& FLabel;
    const int FParent;
    const std::vector<std::string> FPaths;
    // A split set's volumes, read as one stream; it outlives the reader, which is freed first.
    std::optional<TJoinedVolumes> FJoined;
    const std::uint64_t FPacked;
    const std::vector<std::string>& FPasswords;
    const std::uint64_t FLimit;
    std::string FTemporary;
    TDescriptor FRoot;
    std::unique_ptr<archive, TArchiveFree> FArchive;
    bool FZip = false;
    std::uint64_t FDone = 0;
    std::chrono::steady_clock::time_point FReported = std::chrono::steady_clock::now();
    std::map<std::string, TMade> FMade;
    std::vector<std::string> FOrder;

    // Every finding is about the set's first volume.
    void Tell(TFinding finding) {
        finding.Name = FLabel;
        Findings.push_back(std::move(finding));
    }
    // One about text, an entry's path or libarchive's message, with the rest of what it holds.
    void Tell(TFact kind, const std::string& text, TFinding finding = {}) {
        finding.Kind = kind;
        finding.Text = text;
        Tell(std::move(finding));
    }
    [[noreturn]] void Fail(TFact kind, const std::string& text, TFinding finding = {}) {
        Tell(kind, text, std::move(finding));
        throw TEnded{TStep::Failed};
    }
    [[noreturn]] void CannotWrite(const std::string& name, int error) {
        Fail(TFact::CannotWriteEntry, name, {.Found = error});
    }
    [[noreturn]] void Damaged();
    [[noreturn]] void Unreadable(archive_entry* entry);
    void Report();
    void Poll();
    void Made(const std::string& path, TMade made) {
        if (FMade.insert_or_assign(path, made).second)
            FOrder.push_back(path);
    }

    void Entry(archive_entry* entry);
    std::optional<TDescriptor> FolderOf(const std::string& name,
                                        const std::vector<std::string>& parts);
    template <class TMake>
    bool Create(int folder, const std::string& leaf, const std::string& name, TMake make);
    void File(archive_entry* entry, const std::string& name, const std::vector<std::string>& parts);
    void Reserve(int handle, const std::string& name, std::uint64_t size);
    void Folder(const std::string& name, const std::vector<std::string>& parts);
    void Symlink(archive_entry* entry, const std::string& name,
                 const std::vector<std::string>& parts);
    void HardLink(const std::string& target, const std::string& name,
                  const std::vector<std::string>& parts);
};

bool TAttempt::MakeFolder(const std::string& name) {
    const std::string stem = "." + FitFileName(name, "", NAME_MAX - 13) + ".";
    for (int tries = 0; tries < 100; ++tries) {
        std::string temporary = stem + RandomLetters(6) + ".part";
        if (mkdirat(FParent, temporary.c_str(), 0755) != 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        FTemporary = std::move(temporary);
        FRoot = TDescriptor(openat(FParent, FTemporary.c_str(), FolderFlags));
        return FRoot.IsOpen();
    }
    errno = EEXIST;
    return false;
}

void TAttempt::Report() {
    if (!FRequest.Progress)
        return;
    // The total bytes to come, guessed from the share of the volumes read so far, so that the
    // bar moves with the volumes; the volumes' size until a byte is extracted.
    std::uint64_t total = std::max(FDone, FPacked);
    const la_int64_t read = FArchive ? archive_filter_bytes(FArchive.get(), -1) : 0;
    if (FDone > 0 && read > 0 && FPacked > 0) {
        const double share =
            std::min(1.0, static_cast<double>(read) / static_cast<double>(FPacked));
        total = std::max(FDone, static_cast<std::uint64_t>(static_cast<double>(FDone) / share));
    }
    FRequest.Progress(FDone, total);
}

void TAttempt::Poll() {
    const auto now = std::chrono::steady_clock::now();
    if (now - FReported >= ReportEvery) {
        FReported = now;
        Report();
    }
    if (FRequest.Stopped && FRequest.Stopped())
        throw TEnded{TStep::Stopped};
}

void TAttempt::Damaged() {
    // A 7z archive whose headers are encrypted fails to open, but says why in this; which is
    // asked only of an archive whose format is known, as libarchive crashes on another.
    archive* reader = FArchive.get();
    if (archive_format(reader) != 0 && !FZip && archive_read_has_encrypted_entries(reader) == 1)
        throw TEnded{TStep::Encrypted};
    if (FJoined && FJoined->Error() != 0)
        Fail(TFact::VolumeReadFailed, "", {.Found = FJoined->Error()});
    const char* given = archive_error_string(reader);
    std::string message = given ? given : "";
    // Some of its messages end in a line break.
    while (!message.empty() && std::isspace(static_cast<unsigned char>(message.back())))
        message.pop_back();
    Fail(TFact::ArchiveUnreadable, message);
}

void TAttempt::Unreadable(archive_entry* entry) {
    // A password that passes a zip entry's check and still gives wrong data is as wrong.
    if (FZip && archive_entry_is_encrypted(entry))
        throw TEnded{TStep::NeedPassword};
    Damaged();
}

TStep TAttempt::Run() {
    FArchive.reset(archive_read_new());
    archive* reader = FArchive.get();
    if (!reader)
        throw std::bad_alloc();
    archive_read_support_format_all(reader);
    for (const TSupport support : OwnFilters())
        support(reader);
    // The last one given first: one that passed a zip entry's check and gave wrong data before it
    // must not stand in front of the one that opens it.
    for (auto password = FPasswords.rbegin(); password != FPasswords.rend(); ++password)
        archive_read_add_passphrase(reader, password->c_str());
    std::vector<const char*> names;
    for (const std::string& path : FPaths)
        names.push_back(path.c_str());
    names.push_back(nullptr);
    try {
        if (FPaths.size() > 1 && !RarVolume(FPaths.front())) {
            FJoined.emplace(FPaths);
            if (FJoined->Error() != 0)
                Fail(TFact::VolumesUnreadable, "", {.Found = FJoined->Error()});
            archive_read_set_callback_data(reader, &*FJoined);
            archive_read_set_read_callback(reader, TJoinedVolumes::Read);
            archive_read_set_skip_callback(reader, TJoinedVolumes::Skip);
            archive_read_set_seek_callback(reader, TJoinedVolumes::Seek);
            if (archive_read_open1(reader) != ARCHIVE_OK)
                Damaged();
        } else if (archive_read_open_filenames(reader, names.data(), ReadBlock) != ARCHIVE_OK)
            Damaged();
        for (;;) {
            Poll();
            archive_entry* entry = nullptr;
            const int read = archive_read_next_header(reader, &entry);
            if (read == ARCHIVE_EOF)
                break;
            if (read < ARCHIVE_WARN)
                Damaged();
            FZip = (archive_format(reader) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_ZIP;
            Entry(entry);
        }
    } catch (const TEnded& ended) {
        return ended.Step;
    }
    return TStep::Done;
}

void TAttempt::Entry(archive_entry* entry) {
    const char* path = archive_entry_pathname(entry);
    if (!path)
        path = archive_entry_pathname_utf8(entry);
    if (!path) {
        Tell({.Kind = TFact::EntryNameUnreadable});
        return;
    }
    const std::string name = path;
    if (archive_entry_is_encrypted(entry)) {
        if (!FZip)
            throw TEnded{TStep::Encrypted};
        if (FPasswords.empty())
            throw TEnded{TStep::NeedPassword};
    }
    TFact reason{};
    std::vector<TFinding> notes;
    const auto parts = EntryComponents(name, reason, &notes);
    const char* hardlink = archive_entry_hardlink(entry);
    const mode_t type = archive_entry_filetype(entry);
    // "./", as tar -C folder . begins, is the folder itself.
    if (!parts && !hardlink && type == AE_IFDIR && reason == TFact::EntryNoName)
        return;
    if (!parts) {
        Tell(reason, name);
        return;
    }
    if (!hardlink && type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK) {
        Tell(type == AE_IFCHR || type == AE_IFBLK ? TFact::EntryDevice
             : type == AE_IFIFO                   ? TFact::EntryFifo
             : type == AE_IFSOCK                  ? TFact::EntrySocket
                                                  : TFact::EntryUnknownType,
             name);
        return;
    }
    for (TFinding& note : notes)
        Tell(std::move(note));
    if (hardlink)
        HardLink(hardlink, name, *parts);
    else if (type == AE_IFREG)
        File(entry, name, *parts);
    else if (type == AE_IFDIR)
        Folder(name, *parts);
    else
        Symlink(entry, name, *parts);
}

std::optional<TDescriptor> TAttempt::FolderOf(const std::string& name,
                                              const std::vector<std::string>& parts) {
    TDescriptor at(fcntl(FRoot.Get(), F_DUPFD_CLOEXEC, 0));
    if (!at.IsOpen())
        CannotWrite(name, errno);
    std::string walked;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const char* part = parts[i].c_str();
        walked += (i == 0 ? "" : "/") + parts[i];
        if (mkdirat(at.Get(), part, 0755) != 0 && errno != EEXIST)
            CannotWrite(name, errno);
        TDescriptor next(openat(at.Get(), part, FolderFlags));
        if (!next.IsOpen()) {
            if (errno != ELOOP && errno != ENOTDIR)
                CannotWrite(name, errno);
            struct stat info {};
            const bool link =
                fstatat(at.Get(), part, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
            Tell(link ? TFact::EntryThroughLink : TFact::EntryThroughFile, name, {.Other = walked});
            return std::nullopt;
        }
        at = std::move(next);
    }
    return at;
}

// Makes the last component with make (0, or -1 with errno set). What an earlier entry of that name
// left is replaced, as a later copy in a tar replaces the first, unless it is a folder.
template <class TMake>
bool TAttempt::Create(int folder, const std::string& leaf, const std::string& name, TMake make) {
    for (bool again = false;; again = true) {
        if (make() == 0)
            return true;
        if (errno != EEXIST || again)
            CannotWrite(name, errno);
        struct stat info {};
        if (fstatat(folder, leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISDIR(info.st_mode)) {
            Tell(TFact::EntryOverFolder, name);
            return false;
        }
        if (unlinkat(folder, leaf.c_str(), 0) != 0 && errno != ENOENT)
            CannotWrite(name, errno);
    }
}

void TAttempt::Reserve(int handle, const std::string& name, std::uint64_t size) {
    if (FileCalls.Allocate(handle, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0)
        return;
    const int error = errno;
    const bool unsupported = error == EOPNOTSUPP || error == ENOSYS;
    if (!unsupported && error != ENOSPC && error != EDQUOT && error != EFBIG)
        CannotWrite(name, error);
    struct statvfs room {};
    if (FileCalls.FileSystemStat(handle, &room) != 0)
        CannotWrite(name, errno);
    const std::uint64_t free = static_cast<std::uint64_t>(room.f_bavail) * room.f_frsize;
    if (unsupported && size <= free)
        return;
    if (error == EFBIG)
        Fail(TFact::FileTooLarge, name, {.Found = Count(size)});
    Fail(TFact::DiskTooSmall, name, {.Found = Count(size), .Expected = Count(free)});
}

void TAttempt::File(archive_entry* entry, const std::string& name,
                    const std::vector<std::string>& parts) {
    std::optional<TDescriptor> folder = FolderOf(name, parts);
    if (!folder)
        return;
    const mode_t permissions = archive_entry_perm(entry);
    int handle = -1;
    if (!Create(folder->Get(), parts.back(), name, [&] {
            handle = openat(folder->Get(), parts.back().c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            (permissions & 0777) | 0600);
            return handle < 0 ? -1 : 0;
        }))
        return;
    TDescriptor file(handle);
    const bool setuid = (permissions & S_ISUID) != 0, setgid = (permissions & S_ISGID) != 0;
    if (setuid || setgid)
        Tell(setuid && setgid ? TFact::EntrySetuidSetgid
             : setuid         ? TFact::EntrySetuid
                              : TFact::EntrySetgid,
             name);
    std::uint64_t declared = 0;
    if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0) {
        declared = static_cast<std::uint64_t>(archive_entry_size(entry));
        if (declared > FLimit - FDone)
            Fail(TFact::BombDeclared, name,
                 {.Found = Count(FDone + declared), .Expected = Count(FRequest.MaxRatio)});
        Reserve(file.Get(), name, declared);
    }
    std::uint64_t written = 0;
    std::int64_t position = 0, reach = 0, end = 0;
    for (;;) {
        const void* data = nullptr;
        std::size_t size = 0;
        la_int64_t offset = 0;
        const int read = archive_read_data_block(FArchive.get(), &data, &size, &offset);
        if (read == ARCHIVE_EOF)
            break;
        // A warning here is damage: a zip entry's data that fails its CRC only warns.
        if (read != ARCHIVE_OK)
            Unreadable(entry);
        if (size > FLimit - FDone)
            Fail(TFact::BombData, name,
                 {.Found = Count(FLimit), .Expected = Count(FRequest.MaxRatio)});
        if (size > 0) {
            if (const int error = WriteAll(file.Get(), static_cast<const unsigned char*>(data),
                                           size, offset, nullptr, offset != position))
                CannotWrite(name, error);
            position = offset + static_cast<std::int64_t>(size);
            reach = std::max(reach, position);
            FDone += size;
            written += size;
        }
        end = std::max(end, offset + static_cast<std::int64_t>(size));
        Poll();
    }
    // A sparse file may end in a hole, and data shorter than declared leaves room reserved past it.
    if ((end > reach || declared > static_cast<std::uint64_t>(end)) &&
        FileCalls.Truncate(file.Get(), static_cast<off_t>(end)) != 0)
        CannotWrite(name, errno);
    // The file keeps the date the archive gives it, as every unpacker does; a file system that
    // cannot set it still has the bytes.
    if (archive_entry_mtime_is_set(entry)) {
        const timespec times[2] = {{0, UTIME_OMIT},
                                   {archive_entry_mtime(entry), archive_entry_mtime_nsec(entry)}};
        futimens(file.Get(), times);
    }
    if (file.Close() != 0 && errno != EINTR)
        CannotWrite(name, errno);
    Made(Joined(parts), {false, true, written});
}

void TAttempt::Folder(const std::string& name, const std::vector<std::string>& parts) {
    std::optional<TDescriptor> folder = FolderOf(name, parts);
    if (!folder)
        return;
    const char* leaf = parts.back().c_str();
    if (mkdirat(folder->Get(), leaf, 0755) != 0) {
        struct stat info {};
        if (errno != EEXIST || fstatat(folder->Get(), leaf, &info, AT_SYMLINK_NOFOLLOW) != 0)
            CannotWrite(name, errno);
        if (!S_ISDIR(info.st_mode)) {
            Tell(TFact::EntryOverFile, name);
            return;
        }
    }
    Made(Joined(parts), {true, false, 0});
}

void TAttempt::Symlink(archive_entry* entry, const std::string& name,
                       const std::vector<std::string>& parts) {
    const char* pointed = archive_entry_symlink(entry);
    const std::string target = pointed ? pointed : "";
    if (!LinkStaysInside(target)) {
        Tell(TFact::EntryLinkLeadsOut, name, {.Other = target});
        return;
    }
    std::optional<TDescriptor> folder = FolderOf(name, parts);
    if (!folder || !Create(folder->Get(), parts.back(), name, [&] {
            return symlinkat(target.c_str(), folder->Get(), parts.back().c_str());
        }))
        return;
    Made(Joined(parts), {false, false, 0});
}

void TAttempt::HardLink(const std::string& target, const std::string& name,
                        const std::vector<std::string>& parts) {
    TFact reason{};
    const auto linked = EntryComponents(target, reason);
    const auto made = linked ? FMade.find(Joined(*linked)) : FMade.end();
    if (made == FMade.end() || made->second.Folder) {
        Tell(TFact::EntryHardLinkMissing, name, {.Other = target});
        return;
    }
    if (made->first == Joined(parts))
        return;
    std::optional<TDescriptor> from = FolderOf(name, *linked);
    std::optional<TDescriptor> folder = from ? FolderOf(name, parts) : std::nullopt;
    // Flags 0: a link to a symbolic link of the archive's is to the link, not what it points to.
    if (!folder || !Create(folder->Get(), parts.back(), name, [&] {
            return linkat(from->Get(), linked->back().c_str(), folder->Get(), parts.back().c_str(),
                          0);
        }))
        return;
    Made(Joined(parts), {false, made->second.File, 0});
}

bool TAttempt::Place(const std::string& name, std::string& placed) {
    const std::string from = PathIn(FRequest.Parent, FTemporary);
    constexpr int Tries = 1000;
    bool noReplace = true;
    for (int n = 1; n <= Tries; ++n) {
        const std::string candidate = Numbered(name, n);
        const std::string to = PathIn(FRequest.Parent, candidate);
        if (noReplace) {
            if (FileCalls.Rename(from.c_str(), to.c_str(), RENAME_NOREPLACE) == 0) {
                placed = candidate;
                FTemporary.clear();
                return true;
            }
            if (errno == EEXIST)
                continue;
            if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
                return false;
            noReplace = false;
        }
        // Where the file system cannot rename without replacing, an empty folder made first holds
        // the name, and the rename replaces only that.
        if (mkdirat(FParent, candidate.c_str(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        if (FileCalls.Rename(from.c_str(), to.c_str(), 0) != 0) {
            const int error = errno;
            unlinkat(FParent, candidate.c_str(), AT_REMOVEDIR);
            errno = error;
            return false;
        }
        placed = candidate;
        FTemporary.clear();
        return true;
    }
    errno = EEXIST;
    return false;
}

void TAttempt::Fill(TExtractResult& result) const {
    result.Written = FOrder;
    for (const auto& [path, made] : FMade) {
        result.Files += made.File ? 1 : 0;
        result.Bytes += made.Bytes;
    }
}

} // namespace

TExtractResult ExtractSet(const TExtractRequest& request) {
    TExtractResult result;
    const TNamesAsBytes names;
    const std::string name = SetFolderName(request.Name);
    const std::string label = request.Volumes.empty() ? name : request.Volumes.front();
    const auto tell = [&](TFinding finding) {
        finding.Name = label;
        result.Findings.push_back(std::move(finding));
    };
    const auto noFolder = [&] {
        result.Findings.push_back({.Kind = TFact::CannotMakeFolder,
                                   .Name = name,
                                   .Other = request.Parent.empty() ? "." : request.Parent,
                                   .Found = errno});
        return result;
    };
    std::vector<std::string> paths;
    std::uint64_t packed = 0;
    for (const std::string& volume : request.Volumes) {
        paths.push_back(PathIn(request.Folder, volume));
        struct stat info {};
        const bool found = stat(paths.back().c_str(), &info) == 0;
        // A FIFO would hold the read, or the scan of RAR 5 headers, for ever.
        if (!found || !S_ISREG(info.st_mode)) {
            tell({.Kind = found ? TFact::VolumeNotRegular : TFact::VolumeUnreadable,
                  .Other = volume,
                  .Found = found ? 0 : errno});
            return result;
        }
        packed += static_cast<std::uint64_t>(info.st_size);
    }
    if (paths.empty()) {
        tell({.Kind = TFact::NoVolume});
        return result;
    }
    if (Rar5Encrypted(paths)) {
        tell({.Kind = TFact::EncryptedUnsupported});
        result.Outcome = TExtractOutcome::Encrypted;
        return result;
    }
    const TDescriptor parent(open(request.Parent.empty() ? "." : request.Parent.c_str(),
                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.IsOpen())
        return noFolder();
    std::vector<std::string> passwords;
    for (;;) {
        std::optional<TAttempt> attempt;
        attempt.emplace(request, label, parent.Get(), paths, packed, passwords);
        if (!attempt->MakeFolder(name))
            return noFolder();
        const TStep step = attempt->Run();
        result.Findings = attempt->Findings;
        const std::uint64_t done = attempt->Done();
        if (step == TStep::Done) {
            std::string placed;
            if (!attempt->Place(name, placed))
                return noFolder();
            result.Outcome = TExtractOutcome::Extracted;
            result.Target = PathIn(request.Parent, placed);
            attempt->Fill(result);
        }
        // Nothing of this attempt stays while the user is asked.
        attempt.reset();
        if (step == TStep::NeedPassword && request.Password) {
            if (std::optional<std::string> password = request.Password(!passwords.empty())) {
                passwords.push_back(*password);
                continue;
            }
        }
        if (step == TStep::NeedPassword)
            tell({.Kind = TFact::NoPasswordOpens});
        if (step == TStep::Encrypted)
            tell({.Kind = TFact::EncryptedUnsupported});
        if (step == TStep::NeedPassword || step == TStep::Encrypted)
            result.Outcome = TExtractOutcome::Encrypted;
        if (step == TStep::Stopped)
            result.Outcome = TExtractOutcome::Stopped;
        if (request.Progress)
            request.Progress(done, done);
        return result;
    }
}
