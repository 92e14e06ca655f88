#include "decoding/files/OutputWriter.h"

#include "decoding/files/FileCalls.h"

#include <cerrno>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

// A pause in a loop that waits for another thread, which spares the core's other thread.
void Relax() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

} // namespace

TOutputWriter::TOutputWriter() {
    for (std::size_t i = 0; i < Buffers; ++i) {
        FAll.push_back(std::make_unique_for_overwrite<unsigned char[]>(TOutputFile::BufferSize));
        FFree.push_back(FAll.back().get());
    }
    FThread = std::thread([this] { Run(); });
}

TOutputWriter::~TOutputWriter() {
    std::unique_lock hold(FLock);
    FStopping = true;
    Changed(hold);
    FThread.join();
}

template <class TReady>
void TOutputWriter::Await(std::unique_lock<std::mutex>& hold, TReady ready) {
    constexpr int Looks = 4000;
    while (!ready()) {
        const unsigned seen = FChanges.load(std::memory_order_relaxed);
        hold.unlock();
        for (int look = 0; look < Looks && FChanges.load(std::memory_order_relaxed) == seen; ++look)
            Relax();
        hold.lock();
        if (ready() || FChanges.load(std::memory_order_relaxed) != seen)
            continue;
        ++FSleepers;
        FChanged.wait(hold);
        --FSleepers;
    }
}

void TOutputWriter::Changed(std::unique_lock<std::mutex>& hold) {
    FChanges.fetch_add(1, std::memory_order_relaxed);
    const bool asleep = FSleepers > 0;
    hold.unlock();
    if (asleep)
        FChanged.notify_all();
}

unsigned char* TOutputWriter::Take() {
    std::unique_lock hold(FLock);
    Await(hold, [this] { return !FFree.empty(); });
    unsigned char* buffer = FFree.back();
    FFree.pop_back();
    return buffer;
}

void TOutputWriter::Give(unsigned char* buffer) {
    std::unique_lock hold(FLock);
    FFree.push_back(buffer);
    Changed(hold);
}

int TOutputWriter::Hand(int handle, unsigned char* buffer, std::size_t size, std::int64_t position,
                        TRanges* written) {
    std::unique_lock hold(FLock);
    const int error = FError;
    if (error != 0)
        FFree.push_back(buffer);
    else
        FQueue.push_back({handle, buffer, size, position, written});
    Changed(hold);
    return error;
}

int TOutputWriter::Wait() {
    std::unique_lock hold(FLock);
    Await(hold, [this] { return FQueue.empty() && !FBusy; });
    return FError;
}

void TOutputWriter::Reset() {
    const std::lock_guard hold(FLock);
    FError = 0;
}

int TOutputWriter::Write(const TJob& job) {
    const unsigned char* data = job.Buffer;
    std::size_t size = job.Size;
    std::int64_t position = job.Position;
    while (size > 0) {
        const ssize_t count = FileCalls.Write(job.Handle, data, size);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return count < 0 ? errno : EIO;
        data += count;
        size -= static_cast<std::size_t>(count);
        // Each piece as it reaches the file, so that a write that fails later keeps the earlier.
        if (job.Written)
            job.Written->Add(position, position + count);
        position += count;
    }
    return 0;
}

void TOutputWriter::Run() {
    std::unique_lock hold(FLock);
    for (;;) {
        Await(hold, [this] { return FStopping || !FQueue.empty(); });
        if (FQueue.empty())
            return;
        const TJob job = FQueue.front();
        FQueue.pop_front();
        // What was handed over after a write failed is not written: the run ends with that error.
        if (FError == 0) {
            FBusy = true;
            hold.unlock();
            const int error = Write(job);
            hold.lock();
            FBusy = false;
            if (FError == 0)
                FError = error;
        }
        FFree.push_back(job.Buffer);
        Changed(hold);
        hold.lock();
    }
}
