#pragma once

#include <sys/types.h>

// Which file a descriptor refers to, so that an output can be told apart from the input it came
// from.
struct TFileId {
    dev_t Device = 0;
    ino_t Inode = 0;
    bool Valid = false;

    bool operator==(const TFileId&) const = default;
};
