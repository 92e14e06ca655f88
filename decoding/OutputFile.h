#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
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

// An output file, open for writing and held under an exclusive lock until it is closed.
// Every failure throws EWriteError naming the path. The destructor closes quietly: it runs only
// when an error is already on its way out.
class TOutputFile {
  public:
    TOutputFile(int handle, std::string path) : FHandle(handle), FPath(std::move(path)) {}
    TOutputFile(TOutputFile&& other) noexcept;
    TOutputFile& operator=(TOutputFile&& other) noexcept;
    ~TOutputFile();

    // Writes all of data at the current position, whatever the system call does in pieces.
    void Write(const void* data, std::size_t size);
    // Sets the position from the start of the file.
    void Seek(std::int64_t offset);
    void Close();

    int Handle() const { return FHandle; }
    const std::string& Path() const { return FPath; }

  private:
    int FHandle = -1;
    std::string FPath;
};

// The scratch block shared by the pre-fill of new files and the decoding of lines.
extern std::array<unsigned char, 512> Buffer;

// Opens the existing file at name without truncating it, or else creates it and fills it with size
// bytes of 0xFF. Trailing spaces and dots of the file's name are not used on disk. Throws
// EFCreateError when the file is the one identified by input, is locked by another opener, is not a
// regular file, is reached through a symbolic link, or can be neither opened nor created.
TOutputFile OpenOutputFile(const std::string& name, std::int64_t size, TFileId input = {});

// Decodes one yEnc data line and writes the bytes at the file's position.
void DecodeLine(std::string_view line, TOutputFile& file);
