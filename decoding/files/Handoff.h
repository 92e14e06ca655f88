#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

// The lock and the waiting of two threads that hand buffers to each other. A wait first watches
// for a change for a little while, since a buffer takes only some tens of microseconds and waking
// a sleeping thread costs about as much, and then sleeps.
class THandoff {
  public:
    std::unique_lock<std::mutex> Hold() { return std::unique_lock(FLock); }

    // Waits, holding hold, until ready() holds.
    template <class TReady> void Await(std::unique_lock<std::mutex>& hold, TReady ready) {
        constexpr int Looks = 4000;
        while (!ready()) {
            const unsigned seen = FChanges.load(std::memory_order_relaxed);
            hold.unlock();
            for (int look = 0; look < Looks && FChanges.load(std::memory_order_relaxed) == seen;
                 ++look)
                Relax();
            hold.lock();
            if (ready() || FChanges.load(std::memory_order_relaxed) != seen)
                continue;
            ++FSleepers;
            FChanged.wait(hold);
            --FSleepers;
        }
    }

    // Tells the other thread of a change made under hold, and lets go of it.
    void Changed(std::unique_lock<std::mutex>& hold) {
        FChanges.fetch_add(1, std::memory_order_relaxed);
        const bool asleep = FSleepers > 0;
        hold.unlock();
        if (asleep)
            FChanged.notify_all();
    }

  private:
    // A pause in a loop that waits for another thread, which spares the core's other thread.
    static void Relax() {
#if defined(__x86_64__) || defined(__i386__)
        _mm_pause();
#endif
    }

    std::mutex FLock;
    std::condition_variable FChanged;
    // Counts the changes, for a waiting thread to watch without the lock; and the threads asleep.
    std::atomic<unsigned> FChanges = 0;
    int FSleepers = 0;
};
