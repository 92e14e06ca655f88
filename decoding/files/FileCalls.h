#pragma once

#include <sys/statvfs.h>
#include <sys/types.h>

#include <cstddef>

// The operating-system calls the file layer makes, gathered in one table so that tests can make
// any of them fail (a full disk, an I/O error) without a real failing device.
struct TFileCalls {
    int (*Open)(const char* path, int flags, mode_t mode);
    ssize_t (*Read)(int fd, void* data, std::size_t size);
    ssize_t (*Write)(int fd, const void* data, std::size_t size);
    off_t (*Seek)(int fd, off_t offset, int whence);
    int (*Truncate)(int fd, off_t length);
    int (*Allocate)(int fd, int mode, off_t offset, off_t length);
    int (*Close)(int fd);
    // fgetxattr, fsetxattr and fremovexattr, for the record a run keeps on the files it writes.
    ssize_t (*GetAttribute)(int fd, const char* name, void* value, std::size_t size);
    int (*SetAttribute)(int fd, const char* name, const void* value, std::size_t size, int flags);
    int (*RemoveAttribute)(int fd, const char* name);
    // fstatvfs, for the room left where a file system cannot reserve any.
    int (*FileSystemStat)(int fd, struct statvfs* info);
    // What a repair needs to put its file in place of a damaged one: copy_file_range, fsync,
    // renameat2 relative to the current folder (flags 0 is a plain rename) and unlink.
    ssize_t (*CopyRange)(int in, loff_t* inOffset, int out, loff_t* outOffset, std::size_t size,
                         unsigned flags);
    int (*Sync)(int fd);
    int (*Rename)(const char* from, const char* to, unsigned flags);
    int (*Unlink)(const char* path);
};

extern TFileCalls FileCalls;

// The table as the operating system gives it; tests restore FileCalls from this.
extern const TFileCalls SystemFileCalls;
