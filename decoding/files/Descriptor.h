#pragma once

#include "decoding/files/FileCalls.h"

#include <utility>

// Owns one open file descriptor and closes it once, when its owner is done with it or on the way
// out of an error. Moving it moves the descriptor; copying is not possible.
class TDescriptor {
  public:
    TDescriptor() = default;
    explicit TDescriptor(int fd) : FFd(fd) {}
    TDescriptor(TDescriptor&& other) noexcept : FFd(std::exchange(other.FFd, -1)) {}
    TDescriptor& operator=(TDescriptor&& other) noexcept {
        if (this != &other) {
            Close();
            FFd = std::exchange(other.FFd, -1);
        }
        return *this;
    }
    ~TDescriptor() { Close(); }

    int Get() const { return FFd; }
    bool IsOpen() const { return FFd >= 0; }
    // Closes the descriptor now and returns what close() returned, with errno set; 0 when none is
    // open. Never retried, even on EINTR: the descriptor is gone whatever close() returns.
    int Close() { return FFd >= 0 ? FileCalls.Close(std::exchange(FFd, -1)) : 0; }

  private:
    int FFd = -1;
};
