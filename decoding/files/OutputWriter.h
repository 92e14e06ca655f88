#pragma once

#include "decoding/files/Handoff.h"
#include "decoding/files/OutputFile.h"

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
    // The buffers it has, each TOutputFile::BufferSize bytes: enough that the caller seldom waits
    // for one while the thread writes, and few enough to stay in the CPU's cache.
    static constexpr std::size_t Buffers = 6;

    TOutputWriter();
    ~TOutputWriter();
    TOutputWriter(const TOutputWriter&) = delete;
    TOutputWriter& operator=(const TOutputWriter&) = delete;

    // An empty buffer, waiting for the thread to give one back when all are taken.
    unsigned char* Take();
    // Gives an unused buffer back.
    void Give(unsigned char* buffer);
    // Queues size bytes of buffer for the thread to write to handle at its current position,
    // which is position, adding what reaches the file to written when there is one; the buffer is
    // the thread's from here. Returns the error of an earlier write that failed, or 0.
    int Hand(int handle, unsigned char* buffer, std::size_t size, std::int64_t position,
             TRanges* written);
    // Waits until everything handed over has been written or passed over; returns the first
    // error, or 0.
    int Wait();
    // Forgets the error, for the next file.
    void Reset();

  private:
    struct TJob {
        int Handle;
        unsigned char* Buffer;
        std::size_t Size;
        std::int64_t Position;
        TRanges* Written;
    };

    void Run();

    std::vector<std::unique_ptr<unsigned char[]>> FAll;
    THandoff FHandoff;
    std::vector<unsigned char*> FFree;
    std::deque<TJob> FQueue;
    bool FBusy = false; // the thread is writing a job it took off the queue
    int FError = 0;
    bool FStopping = false;
    std::thread FThread; // last, so that it starts once the rest is there
};
