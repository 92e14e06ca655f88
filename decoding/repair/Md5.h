#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// An MD5 digest, the identity of everything in a recovery set: sets, files, packets and slices.
using TMd5Hash = std::array<std::uint8_t, 16>;

// MD5 computed in pieces. The library behind it stays out of this header.
class TMd5 {
  public:
    TMd5();
    ~TMd5();
    TMd5(const TMd5&) = delete;
    TMd5& operator=(const TMd5&) = delete;

    void Update(const void* data, std::size_t size);
    // The digest of everything given so far; the object starts over afterwards.
    TMd5Hash Finish();

  private:
    struct TState;
    std::unique_ptr<TState> FState;
};

TMd5Hash Md5Of(const void* data, std::size_t size);

// The digest in 32 lower-case hexadecimal digits, as messages name sets and files.
std::string HexOf(const TMd5Hash& hash);
