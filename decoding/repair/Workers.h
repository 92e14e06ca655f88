#pragma once

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A fixed crew of threads that each run the same job with their own number, while the thread
// that started them does something else, such as reading the next batch.
class TWorkers {
  public:
    explicit TWorkers(unsigned count);
    ~TWorkers();
    TWorkers(const TWorkers&) = delete;
    TWorkers& operator=(const TWorkers&) = delete;

    // As many as the system would start, at most the count asked; 1 when it started none.
    unsigned Count() const { return std::max(1u, static_cast<unsigned>(FThreads.size())); }
    // Starts job(0) ... job(Count() - 1), one on each thread; runs job(0) before it returns when
    // there are no threads. job must not throw.
    void Start(std::function<void(unsigned)> job);
    // Waits until every thread is done with the job last started.
    void Wait();

  private:
    void Loop(unsigned number);

    std::vector<std::thread> FThreads;
    std::mutex FMutex;
    std::condition_variable FWake, FDone;
    std::function<void(unsigned)> FJob;
    unsigned FGeneration = 0;
    unsigned FRunning = 0;
    bool FStop = false;
};

// The number of threads to use when the caller asks for 0: one per core.
unsigned ThreadsFor(unsigned asked);
