/*
 * Keeps a crew of threads asleep between jobs and runs each job once on each thread. Start stores
 * the job and raises the generation under FMutex; Loop wakes on a generation it has not seen, runs
 * the job outside the lock and counts itself off, and the last one wakes Wait. As the threads
 * share the one FJob, Start must not come again before Wait has returned.
 */
#include "decoding/repair/Workers.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

TWorkers::TWorkers(unsigned count) {
    FThreads.reserve(std::max(count, 1u));
    // Where the system starts no more threads (a limit on processes or memory), those it started
    // share the work, and with none the caller's thread does it: slower, but the same.
    try {
        for (unsigned i = 0; i < std::max(count, 1u); ++i)
            FThreads.emplace_back([this, i] { Loop(i); });
    } catch (const std::exception&) {
    }
}

TWorkers::~TWorkers() {
    {
        std::lock_guard lock(FMutex);
        FStop = true;
    }
    FWake.notify_all();
    for (std::thread& thread : FThreads)
        thread.join();
}

void TWorkers::Start(std::function<void(unsigned)> job) {
    if (FThreads.empty()) {
        job(0);
        return;
    }
    {
        std::lock_guard lock(FMutex);
        FJob = std::move(job);
        FRunning = Count();
        ++FGeneration;
    }
    FWake.notify_all();
}

void TWorkers::Wait() {
    std::unique_lock lock(FMutex);
    FDone.wait(lock, [this] { return FRunning == 0; });
}

void TWorkers::Loop(unsigned number) {
    unsigned seen = 0;
    for (;;) {
        std::function<void(unsigned)>* job;
        {
            std::unique_lock lock(FMutex);
            FWake.wait(lock, [&] { return FStop || FGeneration != seen; });
            // Stopping goes before a new generation: a job that a thread has not yet taken up is
            // dropped at destruction.
            if (FStop)
                return;
            seen = FGeneration;
            job = &FJob;
        }
        (*job)(number);
        std::lock_guard lock(FMutex);
        if (--FRunning == 0)
            FDone.notify_all();
    }
}

unsigned ThreadsFor(unsigned asked) {
    return asked != 0 ? asked : std::max(1u, std::thread::hardware_concurrency());
}
