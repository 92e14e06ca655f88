#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Which file a descriptor refers to, so that an output can be told apart from the input it came
// from.
struct TFileId {
    dev_t Device = 0;
    ino_t Inode = 0;
    bool Valid = false;

    bool operator==(const TFileId&) const = default;
};

// An output file, open for writing and held under an exclusive lock until it is closed. What is
// written gathers in a buffer that goes to the file when full, before a seek and at close.
// Every failure throws EWriteError naming the path. The destructor, which runs only when an error
// is on its way out, writes what it holds and closes quietly.
class TOutputFile {
  public:
    static constexpr std::size_t BufferSize = 512 << 10;
    // The most that one Reserve may ask for.
    static constexpr std::size_t MaxReserve = BufferSize / 2;

    TOutputFile(int handle, std::string path);
    TOutputFile(TOutputFile&& other) noexcept;
    TOutputFile& operator=(TOutputFile&&) = delete;
    ~TOutputFile();

    // Writes data at the current position.
    void Write(const void* data, std::size_t size);
    // Room at the current position for up to size bytes (at most MaxReserve) and the overrun that
    // YDecode may write past them; Commit says how many of them became the file's.
    unsigned char* Reserve(std::size_t size);
    void Commit(std::size_t size) { FUsed += size; }
    // Writes count bytes of value in large blocks, for the pre-fill of a new file.
    void Fill(unsigned char value, std::int64_t count);
    // Sets the position from the start of the file.
    void Seek(std::int64_t offset);
    void Close();

    const std::string& Path() const { return FPath; }

  private:
    void Flush();
    void WriteOut(const unsigned char* data, std::size_t size);

    int FHandle = -1;
    std::string FPath;
    std::unique_ptr<unsigned char[]> FBuffer;
    std::size_t FUsed = 0;
    bool FFailed = false;
};

// Opens the existing file at name without truncating it, or else creates it and fills it with size
// bytes of 0xFF. Trailing spaces and dots of the file's name are not used on disk. Throws
// EFCreateError when the file is the one identified by input, is locked by another opener, is not a
// regular file, is reached through a symbolic link, or can be neither opened nor created.
TOutputFile OpenOutputFile(const std::string& name, std::int64_t size, TFileId input = {});

// Decodes one yEnc data line and writes the bytes at the file's position.
void DecodeLine(std::string_view line, TOutputFile& file);
