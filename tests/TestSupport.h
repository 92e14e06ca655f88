#pragma once

#include "decoding/DecodeFile.h"
#include "decoding/files/FileCalls.h"
#include "decoding/files/OutputFile.h"
#include "decoding/report/Words.h"

#include <sched.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// A fresh directory under the system's temporary folder, removed with everything in it.
class TTempDir {
  public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::string& Path() const { return FPath; }
    std::string operator/(std::string_view name) const { return FPath + "/" + std::string(name); }

  private:
    std::string FPath;
};

void WriteFile(const std::string& path, std::string_view bytes);
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

// n bytes of 0xFF, the content of a newly created output before any data reaches it.
std::string Fill(std::size_t n);

// A face for the report's words that shows what went through it: each text in «», each count in <>.
const TFace& Marking();

// Deterministic pseudo-random bytes.
std::string RandomBytes(std::size_t n, std::uint32_t seed);

// yEnc encoding of data as data lines, each ended by lineBreak: every byte plus 42, with NUL, LF,
// CR and "=" escaped (and a "." that opens a line, unless escapeDot is false), in lines of
// lineLength characters (one more when an escape falls at the end).
std::string YEncodeLines(std::string_view data, std::size_t lineLength = 128,
                         std::string_view lineBreak = "\r\n", bool escapeDot = true);

// The text as NNTP carries it: every line that begins with "." gets another "." before it.
std::string DotStuffed(std::string_view text);

// The encoding of data as one single line, without a line break.
std::string YEncodeOneLine(std::string_view data);

// The CRC-32 of data as a trailer gives it, in 8 lower-case hexadecimal digits.
std::string Crc32Hex(std::string_view data);

// How a poster wrote a section around its data.
struct TPostStyle {
    int Part = 0; // 0: a single-part section
    std::int64_t Begin = 1;
    int Total = 0; // total= in the header; 0 leaves it out
    std::string LineBreak = "\r\n";
    // The trailer's own checksum, pcrc32= for a part and crc32= for a single section, as written;
    // "" gives the right one, "-" leaves it out.
    std::string Crc;
    // crc32= of the whole file in a part's trailer, as written; empty leaves it out.
    std::string FileCrc;
    // The data lines as a raw NNTP capture keeps them from a poster that does not escape a "."
    // that opens a line: with NNTP's "." before each such line.
    bool RawCapture = false;
};

// One whole section: header, part line for a part, data lines and trailer with size= and the
// checksums.
std::string YEncodePost(std::string_view name, std::string_view data, std::int64_t totalSize,
                        const TPostStyle& style);

// One whole section as most posters write it. part 0 gives a single-part section; otherwise begin
// is the one-based offset of data within a file of totalSize bytes.
std::string YEncodeSection(std::string_view name, std::string_view data, std::int64_t totalSize,
                           int part = 0, std::int64_t begin = 1);

// Every sequence of one to three bytes over those that mean something to a kernel: "=", CR, LF,
// the letters of the "=yend" mark, a data letter and ".".
std::vector<std::string> ShortRuns();

// Restores the real file calls when a test that replaced some of them ends, however it ends.
struct TFileCallsGuard {
    ~TFileCallsGuard() { FileCalls = SystemFileCalls; }
};

// A file system without user attributes, for as long as it lives: every attribute call fails
// with ENOTSUP.
struct TNoAttributes {
    TFileCallsGuard Restore;
    TNoAttributes();
};

// While it lives, a file in one of the folders (each ending in "/") cannot be created or opened for
// writing there: it fails with error, as a folder that may not be written in, or a read-only file
// system, refuses it, whoever runs the tests.
struct TRefusingFolders {
    static inline std::vector<std::string> Folders;
    static inline int Error = 0;
    TFileCallsGuard Restore;

    TRefusingFolders(std::vector<std::string> folders, int error);
};

// While it lives, Handle is the descriptor of the file last opened whose path ends in "/" + name,
// so that a test can make the calls on that one file fail or wait.
struct TWatchedFile {
    static inline std::string Suffix;
    static inline int Handle = -1;
    TFileCallsGuard Restore;
    explicit TWatchedFile(std::string name);
};

// While it lives, each read of the named file takes 60 ms and gives at most 64 KiB, and each write
// to it takes 60 / 16 ms (a fill piece of 16 writes, 60 ms), as on a slow network share.
struct TSlowFiles : TWatchedFile {
    explicit TSlowFiles(std::string name);
};

// Tells another thread whether one thread of this process is asleep: waiting on a lock, for a
// condition or for another thread, rather than running or ready to run. It asks the system, so it
// sees a wait that the code waiting tells nobody of.
class TThreadWatch {
  public:
    // The thread that makes it.
    TThreadWatch();
    explicit TThreadWatch(pid_t thread);
    ~TThreadWatch();
    TThreadWatch(const TThreadWatch&) = delete;
    TThreadWatch& operator=(const TThreadWatch&) = delete;

    // Takes neither a lock nor memory, so that the watched thread never waits on the watcher.
    bool Asleep() const;

  private:
    int FStat = -1;
};

// Polls ready() until it holds, and gives true; or gives false once so long has passed that only a
// run that hangs would still be without it, for the test to fail.
template <class TReady> bool PollUntil(TReady ready) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        sched_yield();
    }
    return true;
}

// Runs body in a forked child and returns the text it returned, so that a test can change
// process-wide limits without touching the rest of the suite.
std::string RunInChild(const std::function<std::string()>& body);

// Within a child: no file may grow past bytes; a write beyond fails with EFBIG instead of a signal,
// and no space is reserved ahead.
void LimitFileSize(std::size_t bytes);

// Opens an output as the decoder did when it filled a new file with 0xFF at once: the file holds
// size bytes of 0xFF, and the position is past them.
TOutputFile OpenPreFilledOutputFile(const std::string& name, std::int64_t size, TFileId input = {});

// Writes bytes at the file's position through its buffer, as decoded data goes.
void WriteBytes(TOutputFile& file, std::string_view bytes);

// The message DecodeFile raises for path, or "no error".
std::string DecodeErrorOf(const std::string& path, const TDecodeReports& reports = {});

// Decodes the files at paths one after another in the order that fills a new file with 0xFF before
// any data reaches it, one line at a time: the reference for what a run leaves on disk. Returns the
// error that ended it, or "no error".
std::string DecodePreFillFirst(const std::vector<std::string>& paths);

// Decodes the files at paths as one run; returns the error that ended it, or "no error".
std::string DecodeRunErrorOf(const std::vector<std::string>& paths,
                             const TDecodeReports& reports = {});

// How a run ended: its error, or "no error", and its lines.
struct TOutcome {
    std::string Error = "no error";
    // Every check and note, as the user reads them.
    std::vector<std::string> Lines;
};

// Runs body on a new run with reports, and Finish.
TOutcome RunWith(const std::function<void(TDecodeRun&)>& body, TDecodeReports reports = {});

// text with each "{key}" replaced by its value.
std::string Filled(std::string text, const std::map<std::string, std::string>& values);

// The names in a folder, sorted.
std::vector<std::string> FilesIn(const std::string& folder);

// Memory followed by a page that faults when touched, so that a kernel reading or writing one byte
// too far crashes the test in every build, not only under the address sanitizer.
class TGuardedBytes {
  public:
    explicit TGuardedBytes(std::size_t capacity);
    ~TGuardedBytes();
    TGuardedBytes(const TGuardedBytes&) = delete;
    TGuardedBytes& operator=(const TGuardedBytes&) = delete;

    // Copies bytes so that they end right at the guard, and returns where they start.
    const char* Place(std::string_view bytes);
    // The last size bytes before the guard.
    unsigned char* Last(std::size_t size);

  private:
    char* FBase = nullptr;
    std::size_t FLength = 0;
    char* FGuard = nullptr;
};
