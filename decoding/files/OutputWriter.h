#pragma once

#include "decoding/files/Handoff.h"
#include "decoding/files/Ranges.h"
#include "decoding/files/Writes.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

// A thread that writes the full buffers of one output file at a time while the caller fills the
// next, so that decoding and the system's copying into the page cache overlap. The first write that
// fails stops the writes of everything handed over after it, until Reset; the caller learns of it
// at its next hand-over or wait.
class TOutputWriter {
  public:
    // The buffers it has, each TOutputBuffers::BufferSize bytes: enough that the caller seldom
    // waits for one while the thread writes, and few enough to stay in the CPU's cache.
    static constexpr std::size_t Buffers = 6;

    TOutputWriter();
    ~TOutputWriter();
    TOutputWriter(const TOutputWriter&) = delete;
    TOutputWriter& operator=(const TOutputWriter&) = delete;

    // An empty buffer, waiting for the thread to give one back when all are taken.
    unsigned char* Take();
    // Gives an unused buffer back.
    void Give(unsigned char* buffer);
    // One buffer's write: Size bytes of Buffer to Handle at Position, adding what reaches the file
    // to Written when there is one. The thread moves the handle's position there first when Seek,
    // and else writes where the last write left it. With Crc, it first sets it to the bytes'
    // CRC-32, which Sum, that holds it, keeps for the caller to read once Wait has seen the buffer
    // written.
    struct TWrite {
        int Handle = -1;
        unsigned char* Buffer = nullptr;
        std::size_t Size = 0;
        std::int64_t Position = 0;
        TRanges* Written = nullptr;
        bool Seek = false;
        std::uint32_t* Crc = nullptr;
        std::shared_ptr<TDataCrc> Sum;
    };
    // Queues the write; its buffer is the thread's from here. Returns the error of an earlier
    // write that failed, or 0.
    int Hand(TWrite write);
    // Whether the thread has nothing waiting to be written: it may be writing one buffer still.
    bool Idle();
    // How many buffers have been handed over so far: a mark for Wait.
    std::uint64_t Handed();
    // Waits until everything handed over, or the first upTo buffers, has been written or passed
    // over; returns the first error among those, or 0.
    int Wait();
    int Wait(std::uint64_t upTo);
    // Whether Wait(upTo) would return at once.
    bool Done(std::uint64_t upTo);
    // Forgets the error, for the next file.
    void Reset();

  private:
    void Run();

    std::vector<std::unique_ptr<unsigned char[]>> FAll;
    THandoff FHandoff;
    std::vector<unsigned char*> FFree;
    std::deque<TWrite> FQueue;
    // Buffers handed over and buffers done with, counted from the first; which one failed.
    std::uint64_t FHanded = 0;
    std::uint64_t FDone = 0;
    std::uint64_t FFailedAt = 0;
    int FError = 0;
    bool FStopping = false;
    std::thread FThread; // last, so that it starts once the rest is there
};
