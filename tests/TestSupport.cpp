/*
 * Gives the tests what they compare the decoder with and what they disturb it with. Encoders build
 * posts from plain bytes, with a checksum computed here, and a plain decoder that fills each new
 * file first serves as the reference for the real one. Wrappers run the real decoder and turn its
 * exceptions and checks into text. Other helpers replace entries of the global FileCalls table to
 * make files slow, refused or limited, so their effect reaches all code in the process that calls
 * through it.
 */
#include "TestSupport.h"

#include "decoding/DataLines.h"
#include "decoding/Errors.h"
#include "decoding/Sections.h"
#include "decoding/fields/Fields.h"
#include "decoding/fields/StrToInt.h"
#include "decoding/files/LineReader.h"
#include "decoding/files/OutputFile.h"
#include "decoding/files/SectionOutput.h"
#include "decoding/report/Words.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>

TTempDir::TTempDir() {
    // mkdtemp writes the chosen name over the X's in this string, so the path is kept only after
    // the call.
    std::string pattern = (std::filesystem::temp_directory_path() / "quarlin-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    FPath = pattern;
}

TTempDir::~TTempDir() {
    // With an error code remove_all reports a failure instead of throwing, which a destructor must
    // not do.
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
}

void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // One check after the write also catches a file that could not be opened, as the stream stays
    // failed from then on.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    // An empty file marks text as failed, since nothing was inserted, but text.str() still gives
    // the empty string wanted.
    text << in.rdbuf();
    return text.str();
}

bool FileExists(const std::string& path) {
    struct stat info {};
    // lstat does not follow links, so a symbolic link whose target is gone still counts as
    // existing.
    return lstat(path.c_str(), &info) == 0;
}

// The bytes a pre-filled output file holds wherever nothing was decoded.
std::string Fill(std::size_t n) {
    return std::string(n, '\xFF');
}

// Puts numbers in angle brackets and texts in guillemets, so that 5 becomes <5> and a test can see
// which pieces of a line went through the face.
const TFace& Marking() {
    static const TFace face{
        [](std::int64_t n) { return "<" + std::to_string(n) + ">"; },
        [](const char* text) { return "\xc2\xab" + std::string(text) + "\xc2\xbb"; }};
    return face;
}

std::string RandomBytes(std::size_t n, std::uint32_t seed) {
    // The standard fixes the output of mt19937, so a seed gives the same bytes on every run.
    std::mt19937 random(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

// Each byte is raised by 42 modulo 256, and one that would then be special is sent as "=" and
// itself raised by 64 more. Byte 214 becomes 0 and is written "=@"; byte 19 becomes "=" and is
// written "=}".
std::string YEncodeLines(std::string_view data, std::size_t lineLength, std::string_view lineBreak,
                         bool escapeDot) {
    std::string out;
    std::size_t column = 0;
    for (const char byte : data) {
        const auto c = static_cast<unsigned char>(static_cast<unsigned char>(byte) + 42);
        // A "." opening a line is escaped too, as posting software does for NNTP's dot-stuffing.
        if (c == 0 || c == '\n' || c == '\r' || c == '=' ||
            (c == '.' && column == 0 && escapeDot)) {
            out += '=';
            out += static_cast<char>(c + 64);
            column += 2;
        } else {
            out += static_cast<char>(c);
            ++column;
        }
        // Checked only after a whole character or escape, so a pair is never split and a line may
        // be one character longer than lineLength.
        if (column >= lineLength) {
            out += lineBreak;
            column = 0;
        }
    }
    // Data that exactly fills its last line has had its break already; a second one would add an
    // empty line.
    if (column > 0)
        out += lineBreak;
    return out;
}

// Doubles a dot that opens a line, as NNTP sends it: ".a" becomes "..a". Either CR or LF starts a
// new line here.
std::string DotStuffed(std::string_view text) {
    std::string out;
    bool lineStart = true;
    for (const char c : text) {
        if (lineStart && c == '.')
            out += '.';
        out += c;
        lineStart = c == '\n' || c == '\r';
    }
    return out;
}

std::string YEncodeOneLine(std::string_view data) {
    // No column reaches npos, so the only break is the one at the end, and the cut below takes its
    // two bytes off. Empty data has no break, and cutting it would wrap the size around.
    std::string line = YEncodeLines(data, std::string::npos);
    if (!line.empty())
        line.resize(line.size() - 2);
    return line;
}

// Every run of one, two or three characters from the nine that matter to line and keyword parsing:
// 9 + 81 + 729 = 819 runs.
std::vector<std::string> ShortRuns() {
    const std::string alphabet = "=\r\nyenda.";
    std::vector<std::string> runs;
    for (const char a : alphabet) {
        runs.push_back({a});
        for (const char b : alphabet) {
            runs.push_back({a, b});
            for (const char c : alphabet)
                runs.push_back({a, b, c});
        }
    }
    return runs;
}

namespace {

// The CRC-32 that yEnc trailers carry (IEEE, reflected), bit by bit: the tests' own reference.
std::uint32_t Crc32(std::string_view data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        crc ^= static_cast<unsigned char>(byte);
        // The subtraction gives a mask of all ones when the lowest bit is set and zero otherwise,
        // so the polynomial is applied only for a set bit.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

} // namespace

std::string Crc32Hex(std::string_view data) {
    // Eight digits, padded with zeros, and the closing NUL.
    char text[9];
    std::snprintf(text, sizeof text, "%08x", Crc32(data));
    return text;
}

// Part 0 makes a single post, without a =ypart line and with its checksum named crc32; other parts
// name it pcrc32. The header gives totalSize, the trailer the size of this data alone.
std::string YEncodePost(std::string_view name, std::string_view data, std::int64_t totalSize,
                        const TPostStyle& style) {
    const std::string& eol = style.LineBreak;
    std::string text = "=ybegin";
    if (style.Part != 0)
        text += " part=" + std::to_string(style.Part);
    if (style.Total != 0)
        text += " total=" + std::to_string(style.Total);
    text += " line=128 size=" + std::to_string(totalSize) + " name=" + std::string(name) + eol;
    // Begin counts from 1 and end is included: 400 bytes from 601 end at 1000. Empty data gives an
    // end one below its begin.
    if (style.Part != 0)
        text += "=ypart begin=" + std::to_string(style.Begin) +
                " end=" + std::to_string(style.Begin + static_cast<std::int64_t>(data.size()) - 1) +
                eol;
    // A raw capture leaves opening dots unescaped and doubles them afterwards, as they look on the
    // wire. Stuffing must come after encoding, since only then is it known which characters open a
    // line.
    const std::string lines = YEncodeLines(data, 128, eol, !style.RawCapture);
    text += style.RawCapture ? DotStuffed(lines) : lines;
    text += "=yend size=" + std::to_string(data.size());
    if (style.Part != 0)
        text += " part=" + std::to_string(style.Part);
    // "-" leaves the checksum out, an empty string computes the right one, and other text is
    // written as it is, so a test can post a wrong one.
    if (style.Crc != "-")
        text += (style.Part != 0 ? " pcrc32=" : " crc32=") +
                (style.Crc.empty() ? Crc32Hex(data) : style.Crc);
    if (!style.FileCrc.empty())
        text += " crc32=" + style.FileCrc;
    return text + eol;
}

std::string YEncodeSection(std::string_view name, std::string_view data, std::int64_t totalSize,
                           int part, std::int64_t begin) {
    TPostStyle style;
    style.Part = part;
    style.Begin = begin;
    return YEncodePost(name, data, totalSize, style);
}

TWatchedFile::TWatchedFile(std::string name) {
    // The slash makes the name match whole: "out.bin" does not match a path ending in
    // "/about.bin".
    Suffix = "/" + std::move(name);
    Handle = -1;
    // The lambda captures nothing, so Suffix and Handle are shared by all objects and only one
    // name is watched at a time. Handle follows the latest matching open, and is -1 if that
    // failed.
    FileCalls.Open = [](const char* path, int flags, mode_t mode) {
        const int handle = SystemFileCalls.Open(path, flags, mode);
        if (std::string_view(path).ends_with(Suffix))
            Handle = handle;
        return handle;
    };
}

TSlowFiles::TSlowFiles(std::string name) : TWatchedFile(std::move(name)) {
    // Each read of the watched file takes at least 60 ms and gives at most 64 KiB, so a larger
    // request comes back short and the caller has to ask again.
    FileCalls.Read = [](int fd, void* data, std::size_t size) -> ssize_t {
        if (fd == Handle) {
            usleep(60'000);
            size = std::min<std::size_t>(size, 64 << 10);
        }
        return ::read(fd, data, size);
    };
    FileCalls.Write = [](int fd, const void* data, std::size_t size) -> ssize_t {
        // A write waits a sixteenth of that, 3.75 ms, and its size is not cut.
        if (fd == Handle)
            usleep(60'000 / 16);
        return ::write(fd, data, size);
    };
}

// Watches the thread that constructs the object, so build it there even if another thread is to
// ask Asleep.
TThreadWatch::TThreadWatch() : TThreadWatch(gettid()) {}

TThreadWatch::TThreadWatch(pid_t thread) {
    const std::string path = "/proc/self/task/" + std::to_string(thread) + "/stat";
    FStat = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (FStat < 0)
        throw std::runtime_error("cannot open " + path);
}

TThreadWatch::~TThreadWatch() {
    close(FStat);
}

bool TThreadWatch::Asleep() const {
    char stat[1024];
    // Reading from offset 0 each time gets the current state through the one open descriptor. A
    // failed or empty read counts as not asleep.
    const ssize_t size = pread(FStat, stat, sizeof stat, 0);
    if (size <= 0)
        return false;
    // The state follows the thread's name, which stands in parentheses and may hold any byte.
    const auto* end = static_cast<const char*>(memrchr(stat, ')', static_cast<std::size_t>(size)));
    // The last ")" ends the name even if the name holds one itself. In "12 (a) b) S 1" the state
    // stands two characters after it. Only "S", an interruptible sleep, counts.
    return end && end + 2 < stat + size && end[2] == 'S';
}

// Runs body in a forked process, so that limits, signal handlers and replaced file calls it sets
// end with that process. Its result, or the text of its exception, comes back through a pipe.
std::string RunInChild(const std::function<std::string()>& body) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        std::string result;
        try {
            result = body();
        } catch (const std::exception& error) {
            result = std::string("exception: ") + error.what();
        }
        const char* p = result.data();
        std::size_t left = result.size();
        // A pipe may take fewer bytes than offered, so the rest is sent in further rounds.
        while (left > 0) {
            const ssize_t n = write(pipeEnds[1], p, left);
            if (n <= 0)
                break;
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        // _exit skips the exit handlers and stream buffers copied from the parent, which would
        // otherwise run or be written twice.
        _exit(0);
    }
    // While the parent held its own write end open, the read loop below would never see the end of
    // the data.
    close(pipeEnds[1]);
    std::string result;
    char chunk[4096];
    for (ssize_t n; (n = read(pipeEnds[0], chunk, sizeof chunk)) > 0;)
        result.append(chunk, static_cast<std::size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    // Waiting comes after reading: a child with more to say than the pipe holds would block in its
    // write while the parent waited for it.
    waitpid(child, &status, 0);
    // The status is the raw one from waitpid, so an exit code of 3 shows as 768.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child died with status " + std::to_string(status);
    return result;
}

void LimitFileSize(std::size_t bytes) {
    // The default action of SIGXFSZ ends the process; ignored, it lets the write fail with EFBIG,
    // which the code under test can report.
    std::signal(SIGXFSZ, SIG_IGN);
    // Space reserved beyond a file's end does not count against the limit, so it is not reserved.
    FileCalls.Allocate = [](int, int, off_t, off_t) {
        errno = EOPNOTSUPP;
        return -1;
    };
    // The hard limit is lowered too, so an ordinary process cannot raise it again. Call this in a
    // process meant to end, such as the child of RunInChild.
    const rlimit limit{bytes, bytes};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        throw std::runtime_error("setrlimit failed");
}

// Only EDecodeError becomes text; other exceptions pass through and fail the test.
std::string DecodeErrorOf(const std::string& path, const TDecodeReports& reports) {
    try {
        DecodeFile(path, reports);
    } catch (const EDecodeError& error) {
        return error.what();
    }
    return "no error";
}

TOutputFile OpenPreFilledOutputFile(const std::string& name, std::int64_t size, TFileId input) {
    TOutputFile file = OpenOutputFile(name, size, input);
    // Only a file created by this call is filled, as filling an existing one would overwrite what
    // it holds.
    if (file.Created())
        file.Fill(0xFF, size);
    return file;
}

void WriteBytes(TOutputFile& file, std::string_view bytes) {
    while (!bytes.empty()) {
        // One Reserve may ask for MaxReserve bytes at most, so longer data goes in pieces, each
        // committed before the next is reserved.
        const std::size_t take = std::min(bytes.size(), TOutputFile::MaxReserve);
        std::memcpy(file.Reserve(take), bytes.data(), take);
        file.Commit(take);
        bytes.remove_prefix(take);
    }
}

std::string DecodePreFillFirst(const std::vector<std::string>& paths) {
    // The files this decoding created, which its later sections of the same name write into.
    std::set<std::pair<dev_t, ino_t>> created;
    try {
        for (const std::string& path : paths) {
            TLineReader lines(path);
            // Without a slash rfind gives npos, and adding 1 wraps it to 0: the directory is then
            // empty and InputName below is the whole path.
            const std::string directory = path.substr(0, path.rfind('/') + 1);
            std::string_view line;
            bool more = lines.Next(line);
            // At the top of each round, line holds a line not yet dealt with, so a header that cut
            // the previous section short is still there to start the next.
            while (more) {
                if (!IsHeader(line)) {
                    more = lines.Next(line);
                    continue;
                }
                const TSectionStart start = ReadSectionStart(line, lines, {});
                TOutputRequest request;
                request.Size = start.Size;
                request.Input = lines.Identity();
                request.InputName = path.substr(path.rfind('/') + 1);
                // The set outlives the loop over paths, so parts from several inputs can join in
                // one file. Device and inode identify it whatever its name.
                request.Ours = [&](const TFileId& id) {
                    return created.contains({id.Device, id.Inode});
                };
                TOutputFile output = OpenSectionOutput(directory, start.Header.Name, request);
                if (output.Created()) {
                    created.insert({output.Identity().Device, output.Identity().Inode});
                    output.Fill(0xFF, start.Size);
                }
                // Begin counts from 1 and offsets from 0: a part that begins at 601 is written
                // from 600.
                output.Seek(start.PartLine.Begin - 1);
                while ((more = lines.Next(line)) && !IsHeader(line) && !IsTrailer(line))
                    DecodeLine(line, output);
                // A single section that ends in its trailer is all of its file.
                if (more && !IsHeader(line) && !start.Header.IsPart) {
                    output.Length(); // sends the buffer, so that DataSize counts all
                    // Cuts off the fill left when the header promised more bytes than the section
                    // held.
                    output.Truncate(output.DataSize());
                }
                output.Close();
                // Only a trailer is stepped over; a header stays in line for the next round.
                if (more && !IsHeader(line))
                    more = lines.Next(line);
            }
        }
    } catch (const EDecodeError& error) {
        return error.what();
    }
    return "no error";
}

std::string DecodeRunErrorOf(const std::vector<std::string>& paths, const TDecodeReports& reports) {
    try {
        // One run takes all paths, so parts spread over them meet, and Finish comes after the
        // last. An error skips the remaining paths and Finish.
        TDecodeRun run(reports);
        for (const std::string& path : paths)
            run.Decode(path);
        run.Finish();
    } catch (const EDecodeError& error) {
        return error.what();
    }
    return "no error";
}

// Takes reports by value because it replaces Checked; the other callbacks stay the caller's. Lines
// gathered before an error are returned along with it.
TOutcome RunWith(const std::function<void(TDecodeRun&)>& body, TDecodeReports reports) {
    TOutcome outcome;
    reports.Checked = [&outcome](const TCheck& check) {
        outcome.Lines.push_back(DescribeCheck(check));
    };
    try {
        TDecodeRun run(reports);
        body(run);
        run.Finish();
    } catch (const EDecodeError& error) {
        outcome.Error = error.what();
    }
    return outcome;
}

std::string Filled(std::string text, const std::map<std::string, std::string>& values) {
    for (const auto& [key, value] : values)
        for (std::size_t at; (at = text.find("{" + key + "}")) != std::string::npos;)
            text.replace(at, key.size() + 2, value);
    return text;
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // The directory iterator promises no order, so sorting makes the names comparable with a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

TGuardedBytes::TGuardedBytes(std::size_t capacity) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages, as protection works by the page: with pages of 4096, a capacity of
    // 5000 gives 8192 usable bytes and a guard page behind them.
    const std::size_t usable = (capacity + page - 1) / page * page;
    FLength = usable + page;
    void* base = mmap(nullptr, FLength, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        throw std::runtime_error("mmap failed");
    FBase = static_cast<char*>(base);
    FGuard = FBase + usable;
    if (mprotect(FGuard, page, PROT_NONE) != 0)
        throw std::runtime_error("mprotect failed");
}

TGuardedBytes::~TGuardedBytes() {
    munmap(FBase, FLength);
}

const char* TGuardedBytes::Place(std::string_view bytes) {
    if (bytes.size() > static_cast<std::size_t>(FGuard - FBase))
        throw std::runtime_error("guarded bytes too small");
    // The bytes end right at the guard page, so reading one past them faults at once. Each call
    // reuses the same end and overwrites what was placed before. Empty input returns the guard's
    // own address, which must not be read.
    char* start = FGuard - bytes.size();
    if (!bytes.empty())
        std::memcpy(start, bytes.data(), bytes.size());
    return start;
}

// Gives writable space that ends at the guard page, so a write past it faults. It is not cleared
// and shares its bytes with Place.
unsigned char* TGuardedBytes::Last(std::size_t size) {
    if (size > static_cast<std::size_t>(FGuard - FBase))
        throw std::runtime_error("guarded bytes too small");
    return reinterpret_cast<unsigned char*>(FGuard - size);
}

TRefusingFolders::TRefusingFolders(std::vector<std::string> folders, int error) {
    Folders = std::move(folders);
    Error = error;
    FileCalls.Open = [](const char* path, int flags, mode_t mode) {
        const std::string_view name(path);
        // The folder keeps its closing slash, so entries in Folders need one too: "/tmp/a/f" is
        // matched by "/tmp/a/" only. Files in subfolders are not refused.
        const std::string folder(name.substr(0, name.rfind('/') + 1));
        const bool writes = (flags & O_ACCMODE) != O_RDONLY;
        // Opening a missing file without O_CREAT goes on to the system, so the caller still gets
        // the usual error for a missing file.
        if (writes && std::ranges::count(Folders, folder) > 0 &&
            ((flags & O_CREAT) != 0 || access(path, F_OK) == 0)) {
            errno = Error;
            return -1;
        }
        return SystemFileCalls.Open(path, flags, mode);
    };
}

TNoAttributes::TNoAttributes() {
    // All three attribute calls fail with ENOTSUP without reaching the system, as on a file system
    // that has no extended attributes.
    FileCalls.GetAttribute = [](int, const char*, void*, std::size_t) -> ssize_t {
        errno = ENOTSUP;
        return -1;
    };
    FileCalls.SetAttribute = [](int, const char*, const void*, std::size_t, int) {
        errno = ENOTSUP;
        return -1;
    };
    FileCalls.RemoveAttribute = [](int, const char*) {
        errno = ENOTSUP;
        return -1;
    };
}
