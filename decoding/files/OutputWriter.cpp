#include "decoding/files/OutputWriter.h"

#include "decoding/kernels/Crc32.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <pthread.h>

#include <cstdint>
#include <utility>

namespace {

// Takes a written buffer out of this core's caches. The caller soon fills it again, and its stores
// then need not fetch each line from here first: where the two threads' cores share no cache, that
// fetching made the decoding thread, the run's longer one, a third slower.
void Evict(const unsigned char* data, std::size_t size) {
#if defined(__x86_64__) || defined(__i386__)
    constexpr std::uintptr_t Line = 64;
    const auto end = reinterpret_cast<std::uintptr_t>(data) + size;
    for (auto at = reinterpret_cast<std::uintptr_t>(data) & ~(Line - 1); at < end; at += Line)
        _mm_clflush(reinterpret_cast<const void*>(at));
#else
    (void)data;
    (void)size;
#endif
}

} // namespace

TOutputWriter::TOutputWriter() {
    for (std::size_t i = 0; i < Buffers; ++i) {
        FAll.push_back(std::make_unique_for_overwrite<unsigned char[]>(TOutputBuffers::BufferSize));
        FFree.push_back(FAll.back().get());
    }
    FThread = std::thread([this] { Run(); });
    // Named, so that top, gdb and the tests can tell it from the window's own thread.
    pthread_setname_np(FThread.native_handle(), "quarlin-writer");
}

TOutputWriter::~TOutputWriter() {
    auto hold = FHandoff.Hold();
    FStopping = true;
    FHandoff.Changed(hold);
    FThread.join();
}

unsigned char* TOutputWriter::Take() {
    auto hold = FHandoff.Hold();
    FHandoff.Await(hold, [this] { return !FFree.empty(); });
    unsigned char* buffer = FFree.back();
    FFree.pop_back();
    return buffer;
}

void TOutputWriter::Give(unsigned char* buffer) {
    auto hold = FHandoff.Hold();
    FFree.push_back(buffer);
    FHandoff.Changed(hold);
}

int TOutputWriter::Hand(TWrite write) {
    auto hold = FHandoff.Hold();
    ++FHanded;
    const int error = FError;
    if (error != 0) {
        FFree.push_back(write.Buffer);
        ++FDone;
    } else {
        FQueue.push_back(std::move(write));
    }
    FHandoff.Changed(hold);
    return error;
}

bool TOutputWriter::Idle() {
    auto hold = FHandoff.Hold();
    return FQueue.empty();
}

std::uint64_t TOutputWriter::Handed() {
    auto hold = FHandoff.Hold();
    return FHanded;
}

int TOutputWriter::Wait() {
    return Wait(Handed());
}

int TOutputWriter::Wait(std::uint64_t upTo) {
    auto hold = FHandoff.Hold();
    FHandoff.Await(hold, [this, upTo] { return FDone >= upTo; });
    return FError != 0 && FFailedAt <= upTo ? FError : 0;
}

bool TOutputWriter::Done(std::uint64_t upTo) {
    auto hold = FHandoff.Hold();
    return FDone >= upTo;
}

void TOutputWriter::Reset() {
    auto hold = FHandoff.Hold();
    FError = 0;
}

void TOutputWriter::Run() {
    auto hold = FHandoff.Hold();
    for (;;) {
        FHandoff.Await(hold, [this] { return FStopping || !FQueue.empty(); });
        if (FQueue.empty())
            return;
        const TWrite job = std::move(FQueue.front());
        FQueue.pop_front();
        // What was handed over after a write failed is not written: the run ends with that error.
        if (FError == 0) {
            hold.unlock();
            if (job.Crc)
                *job.Crc = Crc32(0, job.Buffer, job.Size);
            const int error =
                WriteAll(job.Handle, job.Buffer, job.Size, job.Position, job.Written, job.Seek);
            Evict(job.Buffer, job.Size);
            hold.lock();
            // Still the first: nothing else sets the error, and no job runs while it is reset.
            if (error != 0) {
                FError = error;
                FFailedAt = FDone + 1;
            }
        }
        ++FDone;
        FFree.push_back(job.Buffer);
        FHandoff.Changed(hold);
        hold.lock();
    }
}
