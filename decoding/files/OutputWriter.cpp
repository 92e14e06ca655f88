#include "decoding/files/OutputWriter.h"

TOutputWriter::TOutputWriter() {
    for (std::size_t i = 0; i < Buffers; ++i) {
        FAll.push_back(std::make_unique_for_overwrite<unsigned char[]>(TOutputFile::BufferSize));
        FFree.push_back(FAll.back().get());
    }
    FThread = std::thread([this] { Run(); });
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

int TOutputWriter::Hand(int handle, unsigned char* buffer, std::size_t size, std::int64_t position,
                        TRanges* written) {
    auto hold = FHandoff.Hold();
    const int error = FError;
    if (error != 0)
        FFree.push_back(buffer);
    else
        FQueue.push_back({handle, buffer, size, position, written});
    FHandoff.Changed(hold);
    return error;
}

int TOutputWriter::Wait() {
    auto hold = FHandoff.Hold();
    FHandoff.Await(hold, [this] { return FQueue.empty() && !FBusy; });
    return FError;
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
        const TJob job = FQueue.front();
        FQueue.pop_front();
        // What was handed over after a write failed is not written: the run ends with that error.
        if (FError == 0) {
            FBusy = true;
            hold.unlock();
            const int error = WriteAll(job.Handle, job.Buffer, job.Size, job.Position, job.Written);
            hold.lock();
            FBusy = false;
            if (FError == 0)
                FError = error;
        }
        FFree.push_back(job.Buffer);
        FHandoff.Changed(hold);
        hold.lock();
    }
}
