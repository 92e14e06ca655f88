#pragma once

#include "decoding/DecodeFile.h"
#include "decoding/FileCalls.h"

#include <cstdint>
#include <functional>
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

// Deterministic pseudo-random bytes.
std::string RandomBytes(std::size_t n, std::uint32_t seed);

// yEnc encoding of data as data lines, each ended by CR LF: every byte plus 42, with NUL, LF, CR
// and
// "=" escaped (and a "." that opens a line), in lines of lineLength characters (one more when an
// escape falls at the end).
std::string YEncodeLines(std::string_view data, std::size_t lineLength = 128);

// The encoding of data as one single line, without a line break.
std::string YEncodeOneLine(std::string_view data);

// One whole section. part 0 gives a single-part section; otherwise begin is the one-based offset of
// data within a file of totalSize bytes.
std::string YEncodeSection(std::string_view name, std::string_view data, std::int64_t totalSize,
                           int part = 0, std::int64_t begin = 1);

// Every sequence of one to three bytes over those that mean something to a kernel: "=", CR, LF,
// the letters of the "=yend" mark, a data letter and ".".
std::vector<std::string> ShortRuns();

// Restores the real file calls when a test that replaced some of them ends, however it ends.
struct TFileCallsGuard {
    ~TFileCallsGuard() { FileCalls = SystemFileCalls; }
};

// Runs body in a forked child and returns the text it returned, so that a test can change
// process-wide limits without touching the rest of the suite.
std::string RunInChild(const std::function<std::string()>& body);

// Within a child: no file may grow past bytes; a write beyond fails with EFBIG instead of a signal.
void LimitFileSize(std::size_t bytes);

// The message DecodeFile raises for path, or "no error".
std::string DecodeErrorOf(const std::string& path, const TDecodeReports& reports = {});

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
