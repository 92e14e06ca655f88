#include "decoding/files/FileCalls.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

int OpenFile(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}

} // namespace

const TFileCalls SystemFileCalls = {OpenFile,    ::read,         ::write,   ::lseek,
                                    ::ftruncate, ::fallocate,    ::close,   ::fgetxattr,
                                    ::fsetxattr, ::fremovexattr, ::fstatvfs};

TFileCalls FileCalls = SystemFileCalls;
