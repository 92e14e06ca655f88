#pragma once

// Internal to files/: what opening an output file builds on, shared by the output file itself and
// the choice of a section's file (SectionOutput).

#include "decoding/Errors.h"
#include "decoding/Report.h"
#include "decoding/files/FileId.h"

#include <fcntl.h>

#include <cstdint>
#include <string>

// O_NONBLOCK keeps a FIFO of that name from hanging the open; TakeOutput refuses it.
inline constexpr int OpenFlags = O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;

TFinding CreateFailed(const std::string& path, TWhy why, int error = 0);
EFCreateError CreateError(const std::string& path, TWhy why);
EFCreateError CreateError(const std::string& path, int error);

// Makes sure that an output's descriptor is a regular file, not the input, and ours alone; gives
// which file it is.
TFileId TakeOutput(int handle, const std::string& path, TFileId input);

// Reserving the blocks first spares the file system the work of finding them write by write, and
// a full disk shows before anything is written. Where it is not supported, writing does it.
void Allocate(int handle, const std::string& path, std::int64_t position, std::int64_t count);
