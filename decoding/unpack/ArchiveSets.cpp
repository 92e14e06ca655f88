#include "decoding/unpack/ArchiveSets.h"

#include "decoding/kernels/Crc32.h"

#include <algorithm>
#include <optional>
#include <span>
#include <tuple>

namespace {

// How a name places its file: in a numbered set, or (from SevenZip on) alone.
enum class TNaming : std::uint8_t {
    Part,
    OldRar,
    SevenZipSplit,
    ZipSplit,
    Split,
    SevenZip,
    Zip,
    Tar
};

struct TVolumeName {
    TNaming Naming = TNaming::Part;
    std::string_view Stem;
    // The digit count the set's numbers are written with, the volumes of one set sharing it.
    std::size_t Pad = 0;
    // The volume's place in its set: movie.rar 0, movie.r00 1; part and split numbers as written.
    std::uint32_t Number = 0;
    // Where the number is written in the name, and in how many digits.
    std::size_t DigitsAt = 0;
    std::size_t Digits = 0;
    const std::string* Name = nullptr;
};

// Past this, digits are no volume number; it keeps the numbers and the gaps between them small.
constexpr std::uint32_t MaxNumber = 999'999'999;

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether text ends with suffix, which is in lower case, in either case.
bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           std::equal(suffix.begin(), suffix.end(), text.end() - suffix.size(),
                      [](char lower, char c) { return lower == Lower(c); });
}

std::size_t TrailingDigits(std::string_view text) {
    const auto digits =
        std::find_if(text.rbegin(), text.rend(), [](char c) { return c < '0' || c > '9'; });
    return static_cast<std::size_t>(digits - text.rbegin());
}

std::optional<std::uint32_t> NumberOf(std::string_view digits) {
    std::uint64_t value = 0;
    for (const char c : digits) {
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > MaxNumber)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// What can name a set's folder.
bool IsStem(std::string_view stem) {
    return !stem.empty() && stem != "." && stem != "..";
}

std::string_view Without(std::string_view text, std::size_t tail) {
    return text.substr(0, text.size() - tail);
}

struct TSingleExtension {
    std::string_view Extension;
    TNaming Naming;
};

constexpr TSingleExtension SingleExtensions[] = {
    {".7z", TNaming::SevenZip}, {".zip", TNaming::Zip},     {".tar", TNaming::Tar},
    {".tar.gz", TNaming::Tar},  {".tgz", TNaming::Tar},     {".tar.xz", TNaming::Tar},
    {".txz", TNaming::Tar},     {".tar.bz2", TNaming::Tar}, {".tbz2", TNaming::Tar},
};

std::optional<TVolumeName> ReadName(const std::string& file) {
    const std::string_view name = file;
    if (EndsWithNoCase(name, ".rar")) {
        const std::string_view rest = Without(name, 4);
        const std::size_t digits = TrailingDigits(rest);
        const std::string_view beforeDigits = Without(rest, digits);
        const std::string_view stem = Without(beforeDigits, 5);
        if (digits > 0 && EndsWithNoCase(beforeDigits, ".part") && IsStem(stem))
            if (const auto number = NumberOf(rest.substr(beforeDigits.size())))
                return TVolumeName{.Naming = TNaming::Part,
                                   .Stem = stem,
                                   .Pad = digits,
                                   .Number = *number,
                                   .DigitsAt = beforeDigits.size(),
                                   .Digits = digits,
                                   .Name = &file};
        if (IsStem(rest))
            return TVolumeName{.Naming = TNaming::OldRar, .Stem = rest, .Pad = 2, .Name = &file};
        return std::nullopt;
    }
    const std::size_t digits = TrailingDigits(name);
    const std::string_view beforeDigits = Without(name, digits);
    const auto number = NumberOf(name.substr(beforeDigits.size()));
    const std::string_view oldStem = Without(beforeDigits, 2);
    if (digits == 2 && EndsWithNoCase(beforeDigits, ".r") && IsStem(oldStem))
        return TVolumeName{.Naming = TNaming::OldRar,
                           .Stem = oldStem,
                           .Pad = 2,
                           .Number = *number + 1,
                           .DigitsAt = beforeDigits.size(),
                           .Digits = 2,
                           .Name = &file};
    if (digits >= 3 && number && beforeDigits.ends_with('.')) {
        const std::string_view rest = Without(beforeDigits, 1);
        // 7-Zip writes .1000 after .999: those continue the set of three digits.
        TVolumeName volume{.Naming = TNaming::Split,
                           .Stem = rest,
                           .Pad = name[beforeDigits.size()] != '0' ? 3 : digits,
                           .Number = *number,
                           .DigitsAt = beforeDigits.size(),
                           .Digits = digits,
                           .Name = &file};
        if (EndsWithNoCase(rest, ".7z") && IsStem(Without(rest, 3))) {
            volume.Naming = TNaming::SevenZipSplit;
            volume.Stem = Without(rest, 3);
        } else if (EndsWithNoCase(rest, ".zip") && IsStem(Without(rest, 4))) {
            volume.Naming = TNaming::ZipSplit;
            volume.Stem = Without(rest, 4);
        }
        if (IsStem(volume.Stem))
            return volume;
    }
    for (const TSingleExtension& single : SingleExtensions) {
        const std::string_view stem = Without(name, single.Extension.size());
        if (EndsWithNoCase(name, single.Extension) && IsStem(stem))
            return TVolumeName{.Naming = single.Naming, .Stem = stem, .Name = &file};
    }
    return std::nullopt;
}

TArchiveKind KindOf(TNaming naming) {
    // In the order of TNaming.
    constexpr TArchiveKind kinds[] = {
        TArchiveKind::Rar,   TArchiveKind::Rar,      TArchiveKind::SevenZip, TArchiveKind::Zip,
        TArchiveKind::Split, TArchiveKind::SevenZip, TArchiveKind::Zip,      TArchiveKind::Tar};
    return kinds[static_cast<std::size_t>(naming)];
}

std::string Padded(std::uint32_t number, std::size_t width) {
    std::string digits = std::to_string(number);
    if (digits.size() < width)
        digits.insert(0, width - digits.size(), '0');
    return digits;
}

// The name of the set's volume number, written as the volume like is.
std::string MissingName(const TVolumeName& like, std::uint32_t number) {
    const std::string_view name = *like.Name;
    if (like.Naming == TNaming::OldRar) {
        // like is an .rNN volume: the one before .r00 is .rar, in the case of its "r".
        const std::string_view dot = name.substr(0, like.DigitsAt - 1);
        if (number == 0)
            return std::string(dot) + (name[like.DigitsAt - 1] == 'R' ? "RAR" : "rar");
        return std::string(name.substr(0, like.DigitsAt)) + Padded(number - 1, like.Pad);
    }
    return std::string(name.substr(0, like.DigitsAt)) + Padded(number, like.Pad) +
           std::string(name.substr(like.DigitsAt + like.Digits));
}

// One numbered set from its volumes, in the order of their numbers.
TArchiveSet NumberedSet(std::span<const TVolumeName> volumes) {
    const TVolumeName& first = volumes.front();
    TArchiveSet set{KindOf(first.Naming), std::string(first.Stem), {}, {}};
    // Every name to be made is made like a numbered volume: for the old naming, one past .rar,
    // which is there whenever a name is missing.
    const auto numbered = std::find_if(volumes.begin(), volumes.end(),
                                       [](const TVolumeName& volume) { return volume.Number > 0; });
    const TVolumeName& like = numbered != volumes.end() ? *numbered : first;
    std::uint32_t next = first.Naming == TNaming::OldRar ? 0 : 1;
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        if (i > 0 && volumes[i].Number == volumes[i - 1].Number)
            continue;
        for (; next < volumes[i].Number && set.Missing.size() < MaxMissingVolumes; ++next)
            set.Missing.push_back(MissingName(like, next));
        next = std::max(next, volumes[i].Number + 1);
        set.Volumes.push_back(*volumes[i].Name);
    }
    return set;
}

constexpr std::string_view Rar4Signature{"Rar!\x1A\x07\x00", 7};
constexpr std::string_view Rar5Signature{"Rar!\x1A\x07\x01\x00", 8};
constexpr std::string_view SevenZipSignature{"7z\xBC\xAF\x27\x1C", 6};

std::uint32_t Uint16(std::string_view bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
}

std::uint32_t Uint32(std::string_view bytes, std::size_t at) {
    return Uint16(bytes, at) | Uint16(bytes, at + 2) << 16;
}

// RAR 4's main header after the marker: HEAD_CRC(2) HEAD_TYPE(1)=0x73 HEAD_FLAGS(2)
// HEAD_SIZE(2) ..., HEAD_CRC the low half of the CRC-32 of the HEAD_SIZE - 2 bytes after it.
bool IsLaterRar4Volume(std::string_view header) {
    if (header.size() < 7 || header[2] != '\x73')
        return false;
    const std::uint32_t size = Uint16(header, 5);
    if (size < 7 || size > header.size() ||
        (Crc32(0, header.data() + 2, size - 2) & 0xFFFF) != Uint16(header, 0))
        return false;
    const std::uint32_t flags = Uint16(header, 3);
    // 0x0001 a volume, 0x0100 the first one.
    return (flags & 0x0001) != 0 && (flags & 0x0100) == 0;
}

// A RAR 5 variable-length integer at at, which it moves past it: 7 bits a byte, low ones first,
// in at most the 10 bytes that hold 64 bits.
std::optional<std::uint64_t> ReadVint(std::string_view bytes, std::size_t& at) {
    std::uint64_t value = 0;
    for (unsigned shift = 0; shift < 70 && at < bytes.size(); shift += 7) {
        const auto byte = static_cast<unsigned char>(bytes[at++]);
        value |= static_cast<std::uint64_t>(byte & 0x7F) << std::min(shift, 63u);
        if ((byte & 0x80) == 0)
            return value;
    }
    return std::nullopt;
}

// RAR 5's first header after the signature: CRC32(4), its size (vint) and then that many bytes,
// the CRC covering both. The main header (type 1) has its header flags, their extra and data
// sizes when flags 0x0001 and 0x0002 say so, and the archive flags: 0x0001 a volume, 0x0002 a
// volume number, which every volume but the first has. An encrypted archive's first header is
// its encryption (type 4), and says nothing.
bool IsLaterRar5Volume(std::string_view block) {
    std::size_t at = 4;
    const std::optional<std::uint64_t> size = ReadVint(block, at);
    if (!size || *size > block.size() - at ||
        Crc32(0, block.data() + 4, at - 4 + *size) != Uint32(block, 0))
        return false;
    const std::string_view header = block.substr(at, *size);
    at = 0;
    const std::optional<std::uint64_t> type = ReadVint(header, at);
    const std::optional<std::uint64_t> flags = ReadVint(header, at);
    if (type != 1u || !flags)
        return false;
    if ((*flags & 0x0001) != 0 && !ReadVint(header, at))
        return false;
    if ((*flags & 0x0002) != 0 && !ReadVint(header, at))
        return false;
    const std::optional<std::uint64_t> archive = ReadVint(header, at);
    return archive && (*archive & 0x0003) == 0x0003;
}

// The kind of archive a head starts, if it starts one that can be read from this file on.
std::optional<TArchiveKind> SignatureKind(std::string_view head) {
    if (head.starts_with(Rar5Signature)) {
        if (IsLaterRar5Volume(head.substr(Rar5Signature.size())))
            return std::nullopt;
        return TArchiveKind::Rar;
    }
    if (head.starts_with(Rar4Signature)) {
        if (IsLaterRar4Volume(head.substr(Rar4Signature.size())))
            return std::nullopt;
        return TArchiveKind::Rar;
    }
    if (head.starts_with(SevenZipSignature))
        return TArchiveKind::SevenZip;
    return std::nullopt;
}

std::string NameWithoutExtension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && IsStem(name.substr(0, dot)))
        return std::string(name.substr(0, dot));
    return std::string(name);
}

} // namespace

std::vector<TArchiveSet> FindArchiveSets(const std::vector<std::string>& names,
                                         const TFileHead& head) {
    std::vector<const std::string*> files;
    files.reserve(names.size());
    // "", "." and ".." are no files of the folder.
    for (const std::string& name : names)
        if (IsStem(name))
            files.push_back(&name);
    const auto byName = [](const std::string* a, const std::string* b) { return *a < *b; };
    std::sort(files.begin(), files.end(), byName);
    files.erase(std::unique(files.begin(), files.end(),
                            [](const std::string* a, const std::string* b) { return *a == *b; }),
                files.end());

    std::vector<TArchiveSet> sets;
    std::vector<TVolumeName> volumes;
    volumes.reserve(files.size());
    for (const std::string* file : files) {
        if (std::optional<TVolumeName> volume = ReadName(*file))
            volumes.push_back(*volume);
        else if (head)
            if (const std::optional<TArchiveKind> kind = SignatureKind(head(*file)))
                sets.push_back({*kind, NameWithoutExtension(*file), {*file}, {}});
    }
    const auto key = [](const TVolumeName& volume) {
        return std::tie(volume.Naming, volume.Stem, volume.Pad, volume.Number, *volume.Name);
    };
    std::sort(volumes.begin(), volumes.end(),
              [&key](const TVolumeName& a, const TVolumeName& b) { return key(a) < key(b); });
    for (auto begin = volumes.begin(); begin != volumes.end();) {
        const TVolumeName& first = *begin;
        if (first.Naming >= TNaming::SevenZip) {
            sets.push_back({KindOf(first.Naming), std::string(first.Stem), {*first.Name}, {}});
            ++begin;
            continue;
        }
        const auto end = std::find_if(begin, volumes.end(), [&first](const TVolumeName& volume) {
            return volume.Naming != first.Naming || volume.Stem != first.Stem ||
                   volume.Pad != first.Pad;
        });
        sets.push_back(NumberedSet(std::span<const TVolumeName>(begin, end)));
        begin = end;
    }
    std::sort(sets.begin(), sets.end(), [](const TArchiveSet& a, const TArchiveSet& b) {
        return a.Volumes.front() < b.Volumes.front();
    });
    return sets;
}
