/*
 * Fills the table of system calls that the file layer goes through: a constant table holds the
 * real calls, and the changeable one starts as a copy of it.
 */
#include "decoding/files/FileCalls.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// open is variadic, so its address does not fit the table's three-parameter pointer.
int OpenFile(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}

int RenameFile(const char* from, const char* to, unsigned flags) {
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
}

} // namespace

const TFileCalls SystemFileCalls = {.Open = OpenFile,
                                    .Read = ::read,
                                    .Write = ::write,
                                    .Seek = ::lseek,
                                    .Truncate = ::ftruncate,
                                    .Allocate = ::fallocate,
                                    .Close = ::close,
                                    .GetAttribute = ::fgetxattr,
                                    .SetAttribute = ::fsetxattr,
                                    .RemoveAttribute = ::fremovexattr,
                                    .FileSystemStat = ::fstatvfs,
                                    .CopyRange = ::copy_file_range,
                                    .Sync = ::fsync,
                                    .Rename = RenameFile,
                                    .Unlink = ::unlink};

// Defined after the constant table, since it is copied from it; replacing an entry here leaves
// that table intact for restoring.
TFileCalls FileCalls = SystemFileCalls;
