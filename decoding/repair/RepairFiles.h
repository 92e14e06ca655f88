#pragma once

#include "decoding/Errors.h"
#include "decoding/files/Descriptor.h"
#include "decoding/repair/Md5.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// A recovery set could not be read, or a repaired file could not be written.
class ERepairError : public EDecodeError {
  public:
    using EDecodeError::EDecodeError;
};

// The file reads and writes of the repair, through FileCalls so that tests can make them fail.
// Each throws ERepairError naming path on a failure.

// Opens path for reading, without following a link at its end.
TDescriptor OpenForReading(const std::string& path);
// The same, but nothing when this user may not read it (EACCES, EPERM): a file of the folder
// that is none of theirs.
std::optional<TDescriptor> OpenIfReadable(const std::string& path);
// The size of the open file.
std::uint64_t SizeOf(int fd, const std::string& path);
// Reads up to size bytes at offset; fewer only at the file's end.
std::size_t ReadAt(int fd, const std::string& path, std::uint64_t offset, void* data,
                   std::size_t size);
void WriteAt(int fd, const std::string& path, std::uint64_t offset, const void* data,
             std::size_t size);

// The MD5 of the first length bytes of the open file (of all of it when shorter); read, when
// given, hears of each stretch read, by its size.
TMd5Hash Md5OfFile(int fd, const std::string& path, std::uint64_t length,
                   const std::function<void(std::uint64_t)>& read = {});

// The path of a file in folder.
std::string PathIn(const std::string& folder, const std::string& name);

// Renames from to to unless to exists; false when it does.
bool RenameNoReplace(const std::string& from, const std::string& to);
// Renames from to to, over the file there.
void RenameOver(const std::string& from, const std::string& to);

// Waits until what was written to the open file is on the disk.
void SyncFile(int fd, const std::string& path);
// Waits until the names in folder ("" for the current one) are on the disk, so that a rename
// into it outlives a power cut; the errno of the call that failed, or 0.
int SyncFolder(const std::string& folder);
